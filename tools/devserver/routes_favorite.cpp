// The watchlist of the signed-in user: list, add, remove, and its named groups (list with counts,
// move, create, rename, delete). Each user's group names are kept in the order they were made;
// an entry with an empty group belongs to "默认". Every change is kept in the store. The demo
// account starts with a small watchlist.
#include "tools/devserver/dev_kline.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <cmath>

namespace tavo::dev {

namespace {

// Codes given to DevReply::refuse. Invalid input shares the plain 400, while the others tell a
// client exactly which conflict it met.
constexpr qint64 kAlreadyFavorite = 60008;
constexpr qint64 kBadRequest = 400;
constexpr qint64 kGroupExists = 60021;
constexpr qint64 kGroupMissing = 60022;
constexpr int kMaxGroupNameLength = 16; // code points

// Neither name is ever stored as a made group. moveToGroup still accepts "默认" as a target, but
// refuses "全部".
const QString kDefaultGroup = QStringLiteral("默认");
const QString kAllView = QStringLiteral("全部");

// A missing key and a value that is not a text both give an empty string, so callers need only one
// check.
QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Returns a reference into the server's own data: changes through it count at once, but the caller
// must call saveWatchlist to keep them.
Json& listOf(DevServer& server, const DevUser& user)
{
    Json& list = server.favorites()[user.id];
    // The lookup creates a null value for a user without a watchlist. Making it an array lets
    // callers loop over it and append without a check.
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Goes by the server's clock, not the system's, so dates and market caps follow a clock that was
// set ahead.
QDate todayOf(const DevServer& server)
{
    return QDateTime::fromMSecsSinceEpoch(server.nowMs()).date();
}

// The market cap in 亿 of a universe code on its latest bar; 0 for an unknown code or an index.
double marketCapOf(const QString& code, const QDate& today)
{
    const auto series = devKline().series(code, today);
    if (!series || series->bars.isEmpty() || series->kind == DevSecurityKind::Index)
        return 0;
    // Rounds to two decimals of 亿 (1e8): 123456789000 / 1e6 is 123456.789, rounded 123457, which
    // gives 1234.57.
    return std::round(series->bars.last().marketCap / 1e6) / 100.0;
}

// Comparisons by group go through here, so a missing, empty or blank group name counts as "默认" in
// all of them.
QString groupOfEntry(const Json& entry)
{
    const QString group = textOf(entry, "groupName").trimmed();
    return group.isEmpty() ? kDefaultGroup : group;
}

// Compares exactly, so callers pass names that are already trimmed.
bool isReserved(const QString& name)
{
    return name == kDefaultGroup || name == kAllView;
}

// The user's groups other than "默认": those made, in that order, then names only entries carry.
QStringList groupNames(DevServer& server, const DevUser& user)
{
    // Works on a copy, so listing the names does not make them. With made groups A, B and entries
    // in C, A and "默认", the result is A, B, C.
    QStringList names = server.favoriteGroups().value(user.id);
    for (const Json& entry : listOf(server, user)) {
        const QString group = groupOfEntry(entry);
        if (!isReserved(group) && !names.contains(group))
            names.append(group);
    }
    return names;
}

// Does nothing for a reserved or known name, so callers need not check first. It does not save;
// the caller does that once all its changes are done.
void rememberGroup(DevServer& server, const DevUser& user, const QString& name)
{
    QStringList& names = server.favoriteGroups()[user.id];
    if (!isReserved(name) && !names.contains(name))
        names.append(name);
}

// The codes of a body's `codes` list; nothing when it is not a list of texts.
std::optional<QStringList> codesOf(const DevRequest& req)
{
    if (!req.body.is_object())
        return std::nullopt;
    const auto it = req.body.find("codes");
    if (it == req.body.end() || !it->is_array())
        return std::nullopt;
    QStringList codes;
    // One element that is not a text rejects the whole list. An empty list is valid and comes back
    // as an empty list, not as nothing.
    for (const Json& code : *it) {
        if (!code.is_string())
            return std::nullopt;
        codes.append(QString::fromStdString(code.get<std::string>()).trimmed());
    }
    return codes;
}

// Loops over the entries, not the codes, so a code given twice counts once and an unknown code is
// ignored. An entry already in the target group still counts as moved.
int moveEntries(DevServer& server, const DevUser& user, const QStringList& codes, const QString& group)
{
    int moved = 0;
    for (Json& entry : listOf(server, user)) {
        if (codes.contains(textOf(entry, "code"))) {
            entry["groupName"] = group.toStdString();
            ++moved;
        }
    }
    return moved;
}

DevReply listFavorites(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    // The server supplies each entry's market cap from its quotes.
    const QDate today = todayOf(server);
    // A copy, so the fresh market caps go into the answer and leave the stored entries as they
    // are.
    Json list = listOf(server, *req.user);
    for (Json& entry : list)
        entry["mcap"] = marketCapOf(textOf(entry, "code"), today);
    return DevReply::ok(std::move(list));
}

DevReply addFavorite(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString code = req.field("code").trimmed();
    if (code.isEmpty())
        return DevReply::refuse(kBadRequest, QStringLiteral("股票代码不能为空"));
    Json& list = listOf(server, *req.user);
    // The whole list is searched, whatever the group, so a code can stand in only one group at a
    // time.
    for (const Json& entry : list)
        if (textOf(entry, "code") == code)
            return DevReply::refuse(kAlreadyFavorite, QStringLiteral("该股票已在自选中"));
    Json entry = Json::object();
    for (const char* key : {"code", "name", "shape", "industry", "created", "groupName"})
        entry[key] = req.field(key).toStdString();
    // Replaces the text the loop copied with the trimmed code, because the searches for duplicates
    // and for entries to move compare codes exactly.
    entry["code"] = code.toStdString();
    entry["mcap"] = marketCapOf(code, todayOf(server));
    list.push_back(entry);
    // Remembering the name keeps the group in the list even after its last entry is removed.
    rememberGroup(server, *req.user, groupOfEntry(entry));
    server.saveWatchlist(req.user->id);
    server.log(QStringLiteral("favorite added: %1").arg(code));
    return DevReply::ok(entry);
}

DevReply removeFavorite(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString code = req.query(QStringLiteral("code")).trimmed();
    Json& list = listOf(server, *req.user);
    // The entries to keep go into a new array, as erasing from the list inside the loop would
    // break the iteration. A code that is not in the list changes nothing and is still answered
    // with success.
    Json kept = Json::array();
    for (const Json& entry : list)
        if (textOf(entry, "code") != code)
            kept.push_back(entry);
    list = std::move(kept);
    server.saveWatchlist(req.user->id);
    return DevReply::ok();
}

DevReply listGroups(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QStringList names = groupNames(server, *req.user);
    QHash<QString, int> counts;
    for (const Json& entry : listOf(server, *req.user))
        ++counts[groupOfEntry(entry)];
    Json groups = Json::array();
    // "默认" comes first even with no entries. groupNames leaves it out, so it is not listed twice.
    groups.push_back(Json{{"name", kDefaultGroup.toStdString()}, {"count", counts.value(kDefaultGroup)}});
    for (const QString& name : names)
        groups.push_back(Json{{"name", name.toStdString()}, {"count", counts.value(name)}});
    // A made group without entries has no key in counts, and value() then gives 0.
    return DevReply::ok(std::move(groups));
}

DevReply moveToGroup(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const std::optional<QStringList> codes = codesOf(req);
    // Checked before anything changes, so a refused request makes no group. An empty list passes
    // and moves 0 entries, but a new target group is still made.
    if (!codes)
        return DevReply::refuse(kBadRequest, QStringLiteral("请选择要移动的股票"));
    QString target = req.field("targetGroup").trimmed();
    if (target.isEmpty())
        target = kDefaultGroup;
    if (target == kAllView)
        return DevReply::refuse(kBadRequest, QStringLiteral("不能使用系统保留分组名称"));
    rememberGroup(server, *req.user, target); // a new name makes the group
    const int moved = moveEntries(server, *req.user, *codes, target);
    server.saveWatchlist(req.user->id);
    return DevReply::ok(Json{{"moved", moved}});
}

DevReply createGroup(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString name = req.field("name").trimmed();
    if (name.isEmpty() || isReserved(name))
        return DevReply::refuse(kBadRequest, QStringLiteral("分组名称无效或为系统保留名称"));
    // Counts code points, not UTF-16 units: an emoji outside the basic plane counts as 1, where
    // QString::size() would give 2. Sixteen pass, seventeen are refused.
    if (name.toUcs4().size() > kMaxGroupNameLength)
        return DevReply::refuse(kBadRequest, QStringLiteral("分组名称不能超过16个字符"));
    // Also finds names that only entries carry, so a new group cannot take over entries it was not
    // asked to move.
    if (groupNames(server, *req.user).contains(name))
        return DevReply::refuse(kGroupExists, QStringLiteral("分组已存在"));
    // Three cases: no "codes" key makes an empty group, a valid list also moves entries, and a
    // malformed list is refused before the group is made.
    std::optional<QStringList> codes;
    if (req.body.is_object() && req.body.contains("codes")) {
        codes = codesOf(req);
        if (!codes)
            return DevReply::refuse(kBadRequest, QStringLiteral("请选择要移动的股票"));
    }
    rememberGroup(server, *req.user, name);
    const int moved = codes ? moveEntries(server, *req.user, *codes, name) : 0;
    server.saveWatchlist(req.user->id);
    return DevReply::ok(Json{{"name", name.toStdString()}, {"moved", moved}});
}

DevReply renameGroup(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString from = req.field("oldName").trimmed();
    const QString to = req.field("newName").trimmed();
    if (from.isEmpty() || isReserved(from))
        return DevReply::refuse(kBadRequest, QStringLiteral("系统分组不能重命名"));
    if (to.isEmpty() || isReserved(to))
        return DevReply::refuse(kBadRequest, QStringLiteral("分组名称无效或为系统保留名称"));
    const QStringList names = groupNames(server, *req.user);
    if (!names.contains(from))
        return DevReply::refuse(kGroupMissing, QStringLiteral("分组不存在"));
    // Comes after the check that the group exists, so an unknown name is still reported. Without
    // this return the merge branch below would find the name and remove the group itself.
    if (from == to)
        return DevReply::ok();
    // A reference to the stored names. Taking over the full list also guarantees that indexOf
    // below finds the old name, even when only entries carried it.
    QStringList& made = server.favoriteGroups()[req.user->id];
    made = names; // the names only entries carried become made ones, in place
    // With A, B, C, renaming A to B leaves B, C, while renaming A to D gives D, B, C: a renamed
    // group keeps its place.
    if (made.contains(to))
        made.removeAll(from); // merged into the existing group
    else
        made[made.indexOf(from)] = to;
    // The entries must follow, or groupNames would bring the old name back from them.
    for (Json& entry : listOf(server, *req.user))
        if (groupOfEntry(entry) == from)
            entry["groupName"] = to.toStdString();
    server.saveWatchlist(req.user->id);
    return DevReply::ok();
}

DevReply deleteGroup(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString name = req.query(QStringLiteral("name")).trimmed();
    if (name.isEmpty() || isReserved(name))
        return DevReply::refuse(kBadRequest, QStringLiteral("系统分组不能删除"));
    // Both steps are needed: entries that still carried the name would make groupNames list it
    // again. The entries themselves stay and move to "默认". A name that does not exist is answered
    // with success too.
    server.favoriteGroups()[req.user->id].removeAll(name);
    for (Json& entry : listOf(server, *req.user))
        if (groupOfEntry(entry) == name)
            entry["groupName"] = kDefaultGroup.toStdString();
    server.saveWatchlist(req.user->id);
    return DevReply::ok();
}

} // namespace

// Stocks, an ETF and an index in three groups, added over the last weeks.
void seedDemoWatchlist(DevServer& server)
{
    // The order of the rows is the order of the entries in the list.
    const struct {
        const char* code;
        const char* name;
        const char* shape;
        const char* industry;
        int daysAgo;
        const char* group;
    } rows[] = {
        {"000858", "五粮液", "yd", "白酒", 41, "默认"},
        {"601318", "中国平安", "b1", "保险", 38, "默认"},
        {"510300", "沪深300ETF", "bl", "ETF", 33, "默认"},
        {"000300.SH", "沪深300", "zxt", "指数", 30, "默认"},
        {"300750", "宁德时代", "超短连板", "电气设备", 12, "短线观察"},
        {"002594", "比亚迪", "yd", "汽车整车", 9, "短线观察"},
        {"688981", "中芯国际", "龙虎榜", "半导体", 6, "短线观察"},
        {"002415", "海康威视", "bl", "IT设备", 3, "短线观察"},
        {"600036", "招商银行", "zxt", "银行", 60, "长线底仓"},
        {"600900", "长江电力", "b1", "水力发电", 55, "长线底仓"},
        {"000333", "美的集团", "模拟跟踪", "家用电器", 50, "长线底仓"},
    };
    const DevUser& demo = server.users().ensureDemo();
    const QDate today = todayOf(server);
    Json list = Json::array();
    for (const auto& r : rows) {
        // The dates count back from the server's today: on the 20th, a row with daysAgo 6 is dated
        // the 14th. No market cap is stored here, since listFavorites works it out for each
        // answer.
        list.push_back(Json{{"code", r.code},
                            {"name", r.name},
                            {"shape", r.shape},
                            {"industry", r.industry},
                            {"created", today.addDays(-r.daysAgo).toString(Qt::ISODate).toStdString()},
                            {"groupName", r.group}});
    }
    // Replaces the demo account's list and group names as a whole, so calling this again resets
    // them and does not add duplicates.
    server.favorites()[demo.id] = std::move(list);
    // This order is the one listGroups shows after "默认", which is reserved and so not stored here.
    server.favoriteGroups()[demo.id] = {QStringLiteral("短线观察"), QStringLiteral("长线底仓")};
    server.saveWatchlist(demo.id);
}

// Two paths serve two methods each, told apart by POST and DELETE. The DELETE handlers read their
// argument from the query, the POST handlers that take arguments read them from the body.
void registerFavoriteRoutes(DevServer& server)
{
    server.addRoute("POST", QStringLiteral("app/favorite/list"), listFavorites);
    server.addRoute("POST", QStringLiteral("app/favorite"), addFavorite);
    server.addRoute("DELETE", QStringLiteral("app/favorite"), removeFavorite);
    server.addRoute("GET", QStringLiteral("app/favorite/groups"), listGroups);
    server.addRoute("POST", QStringLiteral("app/favorite/move"), moveToGroup);
    server.addRoute("POST", QStringLiteral("app/favorite/group"), createGroup);
    server.addRoute("POST", QStringLiteral("app/favorite/group/rename"), renameGroup);
    server.addRoute("DELETE", QStringLiteral("app/favorite/group"), deleteGroup);
}

} // namespace tavo::dev
