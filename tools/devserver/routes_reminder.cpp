// The signed-in user's monitoring rules: list (all, or one instrument's by exact code), save (a new
// rule without id, a replacement with one) and delete. Rules are checked against the
// configuration's reminder schema. Each rule is a document of its own in the store, as is each
// trigger record (listed for the last 30 days, newest first; deleted one by one or all at once).
// The demo account starts with a few rules and records.
#include "tools/devserver/config_documents.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <algorithm>

namespace tavo::dev {

namespace {

// Rules and trigger records are kept under separate kinds, each with its own id sequence, so
// clearing the records cannot touch the rules.
const QString kReminderKind = QStringLiteral("reminder");
const QString kReminderLogKind = QStringLiteral("reminder_log");
// Sets the cutoff of the record list. The demo seed also counts from it to place one record
// outside the range.
constexpr int kLogDays = 30;

// Integers are accepted as text, so a code sent as 600519 or a period sent as 101 still matches.
// Codes with leading zeros must come as text, since a number cannot hold them. Fractions, booleans
// and nested values give an empty text.
QString textField(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<std::int64_t>());
    return {};
}

// Writes the shortest digits without an exponent, so a limit reads as 80 or 10.5 in the refusal
// message.
QString valueText(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

DevReply listRules(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString code = req.query(QStringLiteral("code"));
    // Presence is tested apart from the value: without the parameter all rules are listed, while
    // an empty one is still a filter and matches only rules with no code. The comparison is exact,
    // so 60051 does not find 600519.
    const bool filtered = req.http.query.hasQueryItem(QStringLiteral("code"));
    Json list = Json::array();
    for (const DevDocument& doc : server.store().documents(req.user->id, kReminderKind)) {
        if (filtered && textField(doc.body, "code") != code)
            continue;
        list.push_back(doc.body);
    }
    if (req.dataFault == DevDataFault::WrongType && !list.empty())
        list[0]["id"] = std::to_string(list[0].value("id", 0));
    return DevReply::ok(list);
}

// All checks come before the write, so a refused rule changes nothing. The body is stored as a
// whole, including fields this code does not know. A replacement therefore drops whatever the
// client left out, except the trigger fields carried over below.
DevReply saveRule(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    if (!req.body.is_object())
        return DevReply::refuse(400, QStringLiteral("请求格式不正确"));
    const Json& body = req.body;
    const QString code = textField(body, "code").trimmed();
    if (code.isEmpty())
        return DevReply::refuse(400, QStringLiteral("缺少标的代码"));
    // The type must be one the configuration knows; its definition supplies the label and the
    // limits used for the value check. Unlike the code and the period, it is not trimmed.
    const QString type = textField(body, "type");
    const std::optional<DevReminderType> def = devReminderType(type);
    if (!def)
        return DevReply::refuse(400, QStringLiteral("未知的提醒类型: ") + type);
    const QString klt = textField(body, "klt").trimmed();
    if (klt != QLatin1String("101") && klt != QLatin1String("102") && klt != QLatin1String("103"))
        return DevReply::refuse(400, QStringLiteral("不支持的K线周期: ") + klt);
    const auto value = body.find("value");
    // A missing or null value passes without a range check, since not every request has to carry
    // one.
    if (value != body.end() && !value->is_null()) {
        if (!value->is_number())
            return DevReply::refuse(400, QStringLiteral("提醒数值应为数字"));
        const double v = value->get<double>();
        // Either limit may be missing, and then that side is open and shown as infinite in the
        // message. The limits themselves are allowed: with a range of 0 to 100, both 0 and 100
        // pass.
        if ((def->minValue && v < *def->minValue) || (def->maxValue && v > *def->maxValue))
            return DevReply::refuse(400, QStringLiteral("「%1」数值需在 %2 ~ %3 范围内")
                                             .arg(def->label, def->minValue ? valueText(*def->minValue) : QStringLiteral("-∞"),
                                                  def->maxValue ? valueText(*def->maxValue) : QStringLiteral("+∞")));
    }
    Json rule = body;
    const auto id = body.find("id");
    qint64 ruleId = 0;
    if (id != body.end() && !id->is_null()) {
        // An id in the body asks for a replacement and has to name a rule this user already has. A
        // client cannot pick the id of a new rule, because an unknown one gets 404.
        if (!id->is_number_integer())
            return DevReply::refuse(400, QStringLiteral("提醒 id 应为整数"));
        ruleId = id->get<qint64>();
        const std::optional<Json> stored = server.store().document(req.user->id, kReminderKind, QString::number(ruleId));
        if (!stored)
            return DevReply::refuse(404, QStringLiteral("提醒不存在或已删除"));
        // What fired stays the server's: the client's copy of it is carried along unchanged.
        for (const char* key : {"triggerPrice", "triggerTime", "triggerInc"})
            if (!rule.contains(key) && stored->contains(key))
                rule[key] = (*stored)[key];
    } else {
        ruleId = server.store().nextId(kReminderKind);
    }
    // The rule is rebuilt around the settled id, and the body's own id is skipped. Otherwise a
    // null id sent with a new rule would overwrite the one just drawn.
    Json kept = Json::object();
    kept["id"] = ruleId;
    for (auto it = rule.begin(); it != rule.end(); ++it)
        if (it.key() != "id")
            kept[it.key()] = it.value();
    // The cleaned texts replace what came in the body, so a period sent as the number 101 is
    // stored as "101" and the code has no surrounding spaces for the exact filter of listRules to
    // trip over.
    kept["code"] = code.toStdString();
    kept["klt"] = klt.toStdString();
    // A rule is on unless the body says otherwise. This holds for replacements too: leaving the
    // field out turns a switched-off rule on again.
    if (!kept.contains("isOn"))
        kept["isOn"] = true;
    server.store().putDocument(req.user->id, kReminderKind, QString::number(ruleId), kept);
    return DevReply::ok(kept);
}

// The id is read from the query. A missing or non-numeric one fails the conversion and gets 400,
// while a valid number with no rule of this user behind it gets 404.
DevReply deleteRule(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    bool ok = false;
    const qint64 id = req.query(QStringLiteral("id")).toLongLong(&ok);
    if (!ok)
        return DevReply::refuse(400, QStringLiteral("缺少提醒 id"));
    if (!server.store().removeDocument(req.user->id, kReminderKind, QString::number(id)))
        return DevReply::refuse(404, QStringLiteral("提醒不存在或已删除"));
    return DevReply::ok();
}

DevReply listLogs(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    // The cutoff is written in the same fixed-width layout as the records' times, so comparing
    // texts compares times. At 2024-05-31 10:00:00 it is 2024-05-01 10:00:00, and a record of
    // exactly that second is still listed. One without a time reads as empty and is left out.
    const QString since = QDateTime::fromMSecsSinceEpoch(server.nowMs()).addDays(-kLogDays).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Collected in a plain list first so that it can be sorted before the reply is built. The sort
    // is stable, so records of the same second keep the order the store gave them.
    QList<Json> kept;
    for (const DevDocument& doc : server.store().documents(req.user->id, kReminderLogKind))
        if (textField(doc.body, "createdAt") >= since)
            kept.append(doc.body);
    // Newest first; the texts sort as the times they hold.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Json& a, const Json& b) { return textField(a, "createdAt") > textField(b, "createdAt"); });
    Json list = Json::array();
    for (const Json& j : kept)
        list.push_back(j);
    return DevReply::ok(list);
}

DevReply deleteLogs(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    // Tested before the id, so an id sent along is ignored. Only the exact text "true" clears
    // everything; any other value falls through to deletion by id.
    if (req.query(QStringLiteral("all")) == QLatin1String("true")) {
        server.store().replaceDocuments(req.user->id, kReminderLogKind, {});
        return DevReply::ok();
    }
    bool ok = false;
    const qint64 id = req.query(QStringLiteral("id")).toLongLong(&ok);
    if (!ok)
        return DevReply::refuse(400, QStringLiteral("缺少记录 id"));
    if (!server.store().removeDocument(req.user->id, kReminderLogKind, QString::number(id)))
        return DevReply::refuse(404, QStringLiteral("记录不存在或已删除"));
    return DevReply::ok();
}

// The demo account's trigger records: every kind, the radar's and the auction digest's decorated
// titles, a monitoring record with the "点击直达" tail, an index record, and one record beyond the
// 30 days that the list leaves out.
void seedDemoReminderLogs(DevServer& server, qint64 userId)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(server.nowMs());
    // Builds a time some days before the server's today, in the layout listLogs compares and sorts
    // by. When today is 2024-05-31, one day ago at 14:30:00 gives 2024-05-30 14:30:00.
    auto at = [&](int daysAgo, const char* time) {
        return (now.date().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(time)).toStdString();
    };
    // The same two days back as the digest record's own time, so the date in its title matches the
    // day it was created.
    const std::string digestDay = now.date().addDays(-2).toString(QStringLiteral("MM-dd")).toStdString();
    // The fields differ from kind to kind: only the stock alerts have a subType, and the digest
    // names no security at all. Code reading the records has to cope with the absent ones.
    const Json logs[] = {
        Json{{"pushType", "stock_alert"}, {"subType", "priceHigh"}, {"code", "600519"}, {"name", "贵州茅台"}, {"klt", "101"},
             {"title", "[日线] 价格上涨到: 1700"}, {"content", "贵州茅台 (600519) 价格上涨到 1700，点击直达详情。"},
             {"triggerPrice", 1702.3}, {"triggerInc", 1.85}, {"createdAt", at(0, "10:12:08")}},
        Json{{"pushType", "strategy_radar"}, {"code", "600519"}, {"name", "贵州茅台"}, {"klt", "101"},
             {"title", "📡 [量化雷达] 突破买点"}, {"content", "策略「B1 突破」贵州茅台 放量站上前高，出现突破买点，点击直达详情。"},
             {"triggerPrice", 1688.5}, {"triggerInc", 2.31}, {"canOpenKline", true}, {"createdAt", at(0, "09:45:30")}},
        Json{{"pushType", "stock_alert"}, {"subType", "sentimentSNI"}, {"code", "000001"}, {"name", "上证指数"}, {"klt", "101"},
             {"title", "[日线] 指数净情绪(SNI)临界值: 20"}, {"content", "上证指数 (000001) 净情绪 SNI 升至 21.3%，多头情绪占优。"},
             {"triggerPrice", 3245.67}, {"triggerInc", -1.23}, {"createdAt", at(1, "14:30:00")}},
        Json{{"pushType", "stock_alert"}, {"subType", "kdjUp"}, {"code", "600519"}, {"name", "贵州茅台"}, {"klt", "102"},
             {"title", "[周线] KDJ J值上穿: 80"}, {"content", "贵州茅台 (600519) 周线 J 值上穿 80。"}, {"createdAt", at(1, "15:00:02")}},
        Json{{"pushType", "auction_digest"}, {"title", "⚡️竞价速报 [" + digestDay + "]"},
             {"content", "今日竞价高开 5% 以上 23 只，平均封单 1.8 亿，点击直达详情。"}, {"createdAt", at(2, "09:26:00")}},
        Json{{"pushType", "stock_alert"}, {"subType", "priceLow"}, {"code", "000001"}, {"name", "平安银行"}, {"klt", "101"},
             {"title", "[日线] 价格下跌到: 10.5"}, {"content", "平安银行 (000001) 价格下跌到 10.5，点击直达详情。"},
             {"triggerPrice", 10.48}, {"triggerInc", -2.14}, {"createdAt", at(3, "13:05:41")}},
        Json{{"pushType", "portfolio_alert"}, {"code", "300750"}, {"name", "宁德时代"}, {"klt", "101"},
             {"title", "模拟持仓 [止盈提醒]: 宁德时代"}, {"content", "宁德时代 (300750) 累计上涨 12.5%，已达止盈线。"},
             {"triggerPrice", 210.5}, {"triggerInc", 12.5}, {"displayTime", "昨天"}, {"createdAt", at(1, "11:20:00")}},
        Json{{"pushType", "strategy_radar"}, {"code", "601318"}, {"name", "中国平安"}, {"klt", "101"}, {"title", "📡 [量化雷达]"},
             {"content", "策略「均线金叉」中国平安 5 日线上穿 20 日线。"}, {"displaySubtitle", "5 日线上穿 20 日线，关注放量确认"},
             {"createdAt", at(4, "10:01:00")}},
        Json{{"pushType", "stock_alert"}, {"subType", "priceHigh"}, {"code", "600036"}, {"name", "招商银行"}, {"klt", "101"},
             {"title", "[日线] 价格上涨到: 40"}, {"content", "招商银行 (600036) 价格上涨到 40，点击直达详情。"},
             {"triggerPrice", 40.02}, {"triggerInc", 0.8}, {"createdAt", at(kLogDays + 10, "10:00:00")}},
    };
    // Each record gets its id and owner here and is written directly. The caller runs this within
    // its own transaction, together with the rules.
    for (const Json& l : logs) {
        const qint64 id = server.store().nextId(kReminderLogKind);
        Json kept = Json::object();
        kept["id"] = id;
        kept["userId"] = userId;
        for (auto it = l.begin(); it != l.end(); ++it)
            kept[it.key()] = it.value();
        server.store().putDocument(userId, kReminderLogKind, QString::number(id), kept);
    }
}

} // namespace

void seedDemoReminders(DevServer& server)
{
    const DevUser& demo = server.users().ensureDemo();
    // The digits in the pattern are literal, so the result is yesterday's date with a fixed time
    // of 10:12:00, whatever the time is now.
    const QString fired = QDateTime::fromMSecsSinceEpoch(server.nowMs()).addDays(-1).toString(QStringLiteral("yyyy-MM-dd 10:12:00"));
    // These are stored without passing through saveRule, so its checks do not apply and a type,
    // period or value changed here has to be valid by itself. Code 000001 appears for both an
    // index and a stock; a list filtered by that code returns both rules.
    const Json rules[] = {
        Json{{"code", "600519"}, {"name", "贵州茅台"}, {"type", "priceHigh"}, {"klt", "101"}, {"value", 1800}, {"isOn", true}},
        Json{{"code", "600519"}, {"name", "贵州茅台"}, {"type", "kdjUp"}, {"klt", "102"}, {"value", 80}, {"isOn", true}},
        Json{{"code", "000001"}, {"name", "上证指数"}, {"type", "sentimentSNI"}, {"klt", "101"}, {"value", 20}, {"isOn", true},
             {"triggerPrice", 3245.67}, {"triggerTime", fired.toStdString()}, {"triggerInc", -1.23}},
        Json{{"code", "000001"}, {"name", "平安银行"}, {"type", "priceLow"}, {"klt", "101"}, {"value", 10.5}, {"isOn", true}},
        Json{{"code", "510300"}, {"name", "沪深300ETF"}, {"type", "incEvery"}, {"klt", "101"}, {"value", 3}, {"isOn", false}},
    };
    // The rules and the trigger records are written within one transaction.
    server.store().transaction([&] {
        for (const Json& r : rules) {
            const qint64 id = server.store().nextId(kReminderKind);
            Json kept = Json::object();
            kept["id"] = id;
            for (auto it = r.begin(); it != r.end(); ++it)
                kept[it.key()] = it.value();
            server.store().putDocument(demo.id, kReminderKind, QString::number(id), kept);
        }
        seedDemoReminderLogs(server, demo.id);
    });
}

void registerReminderRoutes(DevServer& server)
{
    // One path serves listing, saving and deleting rules, told apart by the method alone. The
    // trigger records have a path of their own and can be listed and deleted but not created
    // through a request.
    server.addRoute("GET", QStringLiteral("app/reminder"), listRules);
    server.addRoute("POST", QStringLiteral("app/reminder"), saveRule);
    server.addRoute("DELETE", QStringLiteral("app/reminder"), deleteRule);
    server.addRoute("GET", QStringLiteral("app/reminder/logs"), listLogs);
    server.addRoute("DELETE", QStringLiteral("app/reminder/logs"), deleteLogs);
}

} // namespace tavo::dev
