/*
 * Keeps the local picture of the user's favourites, a published set of stock codes and an ordered
 * list of group names, in step with the server. Requests change that picture in their answer
 * handlers, apart from a new group's name, which is listed before sending and taken back on
 * failure. Two counters protect it from late answers: the epoch discards list loads begun before a
 * reset, and the local change count keeps an older list from overwriting a newer add or remove.
 * Group operations report through a callback that is dropped once its receiver is gone.
 */
#include "watchlist/favorites_service.h"

#include "base/json_reader.h"
#include "base/toast.h"
#include "net/api_client.h"
#include "net/api_error.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "platform/logger.h"

#include <QHash>
#include <QPointer>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

QString groupOrDefault(const QString& group)
{
    const QString trimmed = group.trimmed();
    // The view of all favourites is not a group a stock can be put in, so its name falls back to
    // the default group just like a blank one.
    return trimmed.isEmpty() || trimmed == kAllFavoritesView ? kDefaultFavoriteGroup : trimmed;
}

Json textList(const QStringList& texts)
{
    // Starting from an explicit array makes an empty list serialise as [] and not as null.
    Json list = Json::array();
    for (const QString& t : texts)
        list.push_back(json::ss(t));
    return list;
}

} // namespace

FavoritesService& FavoritesService::instance()
{
    // Never destroyed, so the answer handlers below can capture this without checking its
    // lifetime.
    static FavoritesService* service = new FavoritesService(); // lives for the whole run
    return *service;
}

void FavoritesService::resetForTests()
{
    m_codes.setValue({});
    m_knownGroups.clear();
    m_loaded = false;
    m_loading = false;
    // List loads still in flight hold the old epoch and will ignore their answers, so they cannot
    // refill the state just cleared.
    ++m_epoch;
}

// The usual way into m_knownGroups. It keeps the list trimmed, free of duplicates and without the
// default group or the all-favourites view, which groupsFromRows relies on when it puts the
// default group first itself.
void FavoritesService::rememberGroupName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == kDefaultFavoriteGroup || trimmed == kAllFavoritesView
        || m_knownGroups.contains(trimmed))
        return;
    m_knownGroups.append(trimmed);
}

void FavoritesService::addCode(const QString& code)
{
    if (code.isEmpty() || m_codes.value().contains(code))
        return;
    QSet<QString> codes = m_codes.value();
    codes.insert(code);
    // Counted before the set is published: a load that a listener starts during setValue then
    // captures the new number, and its answer is not mistaken for an outdated one.
    ++m_localChanges;
    m_codes.setValue(std::move(codes));
}

// Every answer of the current epoch reaches one of the callbacks; after a reset neither is called.
// The callbacks run before the service updates its own state, so onSuccess still sees the previous
// set of codes.
void FavoritesService::loadFavorites(std::function<void(const ApiError&)> onError,
                                     std::function<void(const QList<WatchItem>&)> onSuccess)
{
    ApiRequestOptions options;
    options.showError = false;
    options.quiet = true;
    options.expect = ApiExpect::List;
    options.context = this;
    // Both counters are copied when the request is made and compared when it is answered. If the
    // load leaves at change 3 and a stock is added meanwhile, the count is 4 on arrival: onSuccess
    // still gets the items and the service counts as loaded, but the codes are not replaced.
    options.onSuccess = [this, onSuccess, epoch = m_epoch, changes = m_localChanges](const Json& data) {
        if (epoch != m_epoch)
            return;
        QList<WatchItem> items;
        items.reserve(qsizetype(data.size()));
        for (const Json& element : data) {
            // One malformed entry costs only itself; the rest of the list is still used.
            if (auto item = WatchItem::fromJson(element))
                items.append(std::move(*item));
            else
                Log::warning(QStringLiteral("Favorites"), QStringLiteral("自选条目格式错误，已跳过"));
        }
        QSet<QString> codes;
        for (const WatchItem& item : items) {
            rememberGroupName(item.groupName);
            codes.insert(item.code);
        }
        if (onSuccess)
            onSuccess(items);
        // Set before the codes are published, so a listener that calls ensureLoaded from the
        // notification does not start another load.
        m_loaded = true;
        // An answer sent before a stock was added or removed here would take that change back:
        // the newer set stays, and the listeners' next load brings the server's.
        if (changes == m_localChanges)
            m_codes.setValue(std::move(codes)); // wakes listeners only when the set differs
    };
    options.onError = [this, onError, epoch = m_epoch](const ApiError& error) {
        if (epoch != m_epoch)
            return;
        if (onError)
            onError(error);
        showInfoToast(error.message);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/favorite/list"), std::move(options));
}

// m_loading is raised only here, so calling loadFavorites directly neither blocks this method nor
// is blocked by it. After a failure m_loaded stays false, and the next call tries again.
void FavoritesService::ensureLoaded()
{
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    const int epoch = m_epoch;
    // The epoch test keeps an answer from before a reset from clearing the flag of a load begun
    // after it.
    loadFavorites([this, epoch](const ApiError&) { if (epoch == m_epoch) m_loading = false; },
                  [this, epoch](const QList<WatchItem>&) { if (epoch == m_epoch) m_loading = false; });
}

void FavoritesService::addFavorite(const QString& code, const QString& industry, const QString& name,
                                   const QString& shape, AddOptions options)
{
    // Without a date the stock is filed under today according to the application's clock.
    const QDate date = options.date.value_or(Clock::instance().now().date());
    const QString group = groupOrDefault(options.group);
    ApiRequestOptions request;
    request.body = Json{{"code", json::ss(code)},
                        {"name", json::ss(name)},
                        {"shape", json::ss(shape)},
                        {"created", json::ss(date.toString(QStringLiteral("yyyy-MM-dd")))},
                        {"industry", json::ss(industry)},
                        {"groupName", json::ss(group)}};
    request.showError = false;
    if (options.showLoading)
        request.loadingText = QStringLiteral("正在添加...");
    request.context = this;
    // The local set and the group list are updated before onSuccess runs, so the caller's callback
    // already finds the stock in them.
    request.onSuccess = [this, code, group, onSuccess = std::move(options.onSuccess)](const Json& answer) {
        hapticMediumImpact();
        addCode(code);
        rememberGroupName(group);
        showInfoToast(QStringLiteral("自选成功"));
        if (onSuccess)
            onSuccess(answer);
    };
    request.onError = [this, code](const ApiError& error) {
        // The server already has the stock, so the local set is brought into line. The group is
        // not remembered, since the stock may sit in another one, and onSuccess is not called.
        if (error.code == kAlreadyFavoriteCode) {
            addCode(code);
            showInfoToast(QStringLiteral("已在自选"));
            return;
        }
        showInfoToast(error.message);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/favorite"), std::move(request));
}

void FavoritesService::removeFavorite(const QString& code, bool showLoading, std::function<void()> onSuccess)
{
    ApiRequestOptions request;
    request.query = Json{{"code", json::ss(code)}};
    request.showError = false;
    if (showLoading)
        request.loadingText = QStringLiteral("正在移除...");
    request.context = this;
    request.onSuccess = [this, code, onSuccess = std::move(onSuccess)](const Json&) {
        hapticMediumImpact();
        // Only a real removal counts as a local change; an unknown code would otherwise make a
        // load in flight discard its set for nothing. The success message and callback follow in
        // either case.
        if (!code.isEmpty() && m_codes.value().contains(code)) {
            QSet<QString> codes = m_codes.value();
            codes.remove(code);
            ++m_localChanges;
            m_codes.setValue(std::move(codes));
        }
        showInfoToast(QStringLiteral("移除成功"));
        if (onSuccess)
            onSuccess();
    };
    request.onError = [](const ApiError& error) { showInfoToast(error.message); };
    ApiClient::instance().request(NWMethod::DELETE, QStringLiteral("app/favorite"), std::move(request));
}

// Wraps a callback so that it can be called unconditionally: an empty one does nothing, and one
// with a receiver is skipped once that object is destroyed. A QPointer is null both for a dead
// receiver and for none at all, so hasReceiver is stored to tell them apart.
FavoritesService::Done FavoritesService::guarded(Done done, QObject* receiver)
{
    return [done = std::move(done), guard = QPointer<QObject>(receiver), hasReceiver = receiver != nullptr](bool ok) {
        if (done && (!hasReceiver || guard))
            done(ok);
    };
}

// Mirrors a rename the server has accepted. With A, B, C listed, A to D gives D, B, C, while A to
// B gives B, C because the two groups have merged. A name that was not listed is simply added
// under its new name.
void FavoritesService::renameKnownGroup(const QString& from, const QString& to)
{
    const qsizetype at = m_knownGroups.indexOf(from);
    // Without this exit an unchanged name would be found in the list, taken for a merge and
    // removed.
    if (from == to)
        return;
    if (at < 0)
        rememberGroupName(to);
    else if (m_knownGroups.contains(to) || to.isEmpty() || isReservedGroupName(to))
        m_knownGroups.removeAt(at); // merged into a listed group; the list never holds those names
    else
        m_knownGroups[at] = to; // the group keeps its place
}

// Merges the server's rows into the known names and returns the default group first, then the
// others in the order they were first remembered. With B known and rows A 2 and A 5, the result is
// the default group 0, B 0, A 5.
QList<FavoriteGroup> FavoritesService::groupsFromRows(const QList<FavoriteGroup>& rows)
{
    QHash<QString, int> counts{{kDefaultFavoriteGroup, 0}};
    for (const FavoriteGroup& row : rows) {
        const QString name = row.name.trimmed();
        if (name.isEmpty() || name == kAllFavoritesView)
            continue;
        counts.insert(name, row.count); // a later row of a name wins
        rememberGroupName(name);
    }
    QList<FavoriteGroup> groups{{kDefaultFavoriteGroup, counts.value(kDefaultFavoriteGroup)}};
    // A known group the server did not report is still shown, with a count of 0.
    for (const QString& name : m_knownGroups)
        groups.append({name, counts.value(name, 0)});
    return groups;
}

// The callback gets a list on failure too, so a group picker can still be filled.
void FavoritesService::fetchGroups(GroupsDone done, QObject* receiver)
{
    // Same receiver rule as guarded, for a callback that takes groups instead of a flag.
    auto finish = [done = std::move(done), guard = QPointer<QObject>(receiver), hasReceiver = receiver != nullptr](
                      const QList<FavoriteGroup>& groups) {
        if (done && (!hasReceiver || guard))
            done(groups);
    };
    ApiRequestOptions options;
    options.showError = false;
    options.quiet = true;
    options.expect = ApiExpect::List;
    options.context = this;
    options.onSuccess = [this, finish](const Json& data) {
        QList<FavoriteGroup> rows;
        for (const Json& element : data) {
            if (auto row = FavoriteGroup::fromJson(element))
                rows.append(std::move(*row));
            else
                Log::warning(QStringLiteral("Favorites"), QStringLiteral("分组条目格式错误，已跳过"));
        }
        finish(groupsFromRows(rows));
    };
    options.onError = [this, finish](const ApiError& error) {
        showInfoToast(error.message);
        // With no rows, every known group comes back with a count of 0; a caller cannot tell these
        // from real zeros.
        finish(groupsFromRows({}));
    };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/favorite/groups"), std::move(options));
}

// Leaves m_codes alone, since a stock that changes group is still a favourite.
void FavoritesService::moveToGroup(const QStringList& codes, const QString& targetGroup, Done done, QObject* receiver)
{
    QString target = targetGroup.trimmed();
    if (target.isEmpty())
        target = kDefaultFavoriteGroup;
    // Wrapped once and then copied into both handlers, of which each ends by calling it with its
    // outcome.
    Done finish = guarded(std::move(done), receiver);
    ApiRequestOptions request;
    request.body = Json{{"codes", textList(codes)}, {"targetGroup", json::ss(target)}};
    request.loadingText = QStringLiteral("正在移动分组...");
    request.context = this;
    request.onSuccess = [this, target, finish](const Json&) {
        // The target may be a group not listed so far; the default group is ignored by this call.
        rememberGroupName(target);
        hapticLightImpact();
        showInfoToast(QStringLiteral("移动分组成功"));
        finish(true);
    };
    request.onError = [finish](const ApiError& error) {
        showInfoToast(error.message);
        finish(false);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/favorite/move"), std::move(request));
}

void FavoritesService::renameGroup(const QString& oldName, const QString& newName, Done done, QObject* receiver)
{
    // Trimmed because the known names are stored trimmed; a padded old name would not be found in
    // the list and would leave the old entry standing.
    const QString from = oldName.trimmed();
    const QString to = newName.trimmed();
    Done finish = guarded(std::move(done), receiver);
    ApiRequestOptions request;
    request.body = Json{{"oldName", json::ss(from)}, {"newName", json::ss(to)}};
    request.loadingText = QStringLiteral("正在重命名...");
    request.context = this;
    request.onSuccess = [this, from, to, finish](const Json&) {
        renameKnownGroup(from, to);
        hapticLightImpact();
        showInfoToast(QStringLiteral("重命名成功"));
        finish(true);
    };
    request.onError = [finish](const ApiError& error) {
        showInfoToast(error.message);
        finish(false);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/favorite/group/rename"), std::move(request));
}

// Checks the name locally, lists it at once, then asks the server. If creation fails and there are
// stocks to place, it tries to move them into the name instead, and done reports the outcome of
// that move.
void FavoritesService::createGroup(const QStringList& codes, const QString& name, Done done, QObject* receiver)
{
    Done finish = guarded(std::move(done), receiver);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || isReservedGroupName(trimmed)) {
        showInfoToast(QStringLiteral("分组名称无效或为系统保留名称"));
        // A refused name reports false before this method returns, so done must cope with being
        // called synchronously.
        finish(false);
        return;
    }
    // Counts code points, not UTF-16 units: an emoji stored as a surrogate pair counts as one
    // character.
    if (trimmed.toUcs4().size() > kMaxGroupNameLength) {
        showInfoToast(QStringLiteral("分组名称不能超过16个字符"));
        finish(false);
        return;
    }
    // Listed from now on, even if the server never reports the group.
    const bool knownBefore = m_knownGroups.contains(trimmed);
    // knownBefore has to be read ahead of this call, which would make it true for every name; the
    // failure paths need it so as not to drop a group that was already listed.
    rememberGroupName(trimmed);
    // Blank codes are dropped and the rest trimmed, so " 1 " and "" send just "1". If nothing is
    // left, the request has no "codes" key and a failure has no move to fall back on.
    QStringList sent;
    for (const QString& code : codes)
        if (const QString c = code.trimmed(); !c.isEmpty())
            sent.append(c);
    ApiRequestOptions request;
    request.body = Json{{"name", json::ss(trimmed)}};
    if (!sent.isEmpty())
        (*request.body)["codes"] = textList(sent);
    request.showError = false;
    request.loadingText = QStringLiteral("正在创建分组...");
    request.context = this;
    request.onSuccess = [withCodes = !sent.isEmpty(), finish](const Json&) {
        hapticLightImpact();
        showInfoToast(withCodes ? QStringLiteral("分组已创建并移入股票") : QStringLiteral("分组创建成功"));
        finish(true);
    };
    // The creation error is not shown when the move is tried, because moveToGroup shows a message
    // of its own. The epoch is checked so that a late failure does not alter a list that was reset
    // in between.
    request.onError = [this, sent, trimmed, knownBefore, finish, epoch = m_epoch](const ApiError& error) {
        if (!sent.isEmpty()) {
            // Moving the stocks into the name creates the group on the server; when that fails
            // too there is no such group, and the name is listed only if it was before.
            moveToGroup(sent, trimmed, [this, trimmed, knownBefore, finish, epoch](bool ok) {
                if (!ok && !knownBefore && epoch == m_epoch)
                    m_knownGroups.removeOne(trimmed);
                // finish already carries the receiver check, so no receiver is passed to the move;
                // the clean-up above must run even when the receiver is gone.
                finish(ok);
            });
            return;
        }
        // Nothing was created: say why, and list the name only if it was listed before.
        if (!knownBefore && epoch == m_epoch)
            m_knownGroups.removeOne(trimmed);
        showInfoToast(error.message);
        finish(false);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/favorite/group"), std::move(request));
}

void FavoritesService::deleteGroup(const QString& name, Done done, QObject* receiver)
{
    const QString trimmed = name.trimmed();
    Done finish = guarded(std::move(done), receiver);
    ApiRequestOptions request;
    request.query = Json{{"name", json::ss(trimmed)}};
    request.loadingText = QStringLiteral("正在删除分组...");
    request.context = this;
    request.onSuccess = [this, trimmed, finish](const Json&) {
        // Done only after the server agrees, so a failed delete leaves the list intact. One
        // removal is enough as names are unique, and a name that is not listed changes nothing.
        // Counts are not kept here, so a caller showing them has to fetch the groups again.
        m_knownGroups.removeOne(trimmed);
        hapticLightImpact();
        showInfoToast(QStringLiteral("分组已删除，标的已移至默认分组"));
        finish(true);
    };
    request.onError = [finish](const ApiError& error) {
        showInfoToast(error.message);
        finish(false);
    };
    ApiClient::instance().request(NWMethod::DELETE, QStringLiteral("app/favorite/group"), std::move(request));
}

} // namespace tavo
