// The signed-in user's monitoring rules: list (all, or one instrument's by exact code), save (a new
// rule without id, a replacement with one) and delete. Rules are checked against the
// configuration's reminder schema. Each rule is a document of its own in the store. The demo
// account starts with a few rules.
#include "tools/devserver/config_documents.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>

namespace tavo::dev {

namespace {

const QString kReminderKind = QStringLiteral("reminder");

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

QString valueText(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

DevReply listRules(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString code = req.query(QStringLiteral("code"));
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
    const QString type = textField(body, "type");
    const std::optional<DevReminderType> def = devReminderType(type);
    if (!def)
        return DevReply::refuse(400, QStringLiteral("未知的提醒类型: ") + type);
    const QString klt = textField(body, "klt").trimmed();
    if (klt != QLatin1String("101") && klt != QLatin1String("102") && klt != QLatin1String("103"))
        return DevReply::refuse(400, QStringLiteral("不支持的K线周期: ") + klt);
    const auto value = body.find("value");
    if (value != body.end() && !value->is_null()) {
        if (!value->is_number())
            return DevReply::refuse(400, QStringLiteral("提醒数值应为数字"));
        const double v = value->get<double>();
        if ((def->minValue && v < *def->minValue) || (def->maxValue && v > *def->maxValue))
            return DevReply::refuse(400, QStringLiteral("「%1」数值需在 %2 ~ %3 范围内")
                                             .arg(def->label, def->minValue ? valueText(*def->minValue) : QStringLiteral("-∞"),
                                                  def->maxValue ? valueText(*def->maxValue) : QStringLiteral("+∞")));
    }
    Json rule = body;
    const auto id = body.find("id");
    qint64 ruleId = 0;
    if (id != body.end() && !id->is_null()) {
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
    Json kept = Json::object();
    kept["id"] = ruleId;
    for (auto it = rule.begin(); it != rule.end(); ++it)
        if (it.key() != "id")
            kept[it.key()] = it.value();
    kept["code"] = code.toStdString();
    kept["klt"] = klt.toStdString();
    if (!kept.contains("isOn"))
        kept["isOn"] = true;
    server.store().putDocument(req.user->id, kReminderKind, QString::number(ruleId), kept);
    return DevReply::ok(kept);
}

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

} // namespace

void seedDemoReminders(DevServer& server)
{
    const DevUser& demo = server.users().ensureDemo();
    const QString fired = QDateTime::fromMSecsSinceEpoch(server.nowMs()).addDays(-1).toString(QStringLiteral("yyyy-MM-dd 10:12:00"));
    const Json rules[] = {
        Json{{"code", "600519"}, {"name", "贵州茅台"}, {"type", "priceHigh"}, {"klt", "101"}, {"value", 1800}, {"isOn", true}},
        Json{{"code", "600519"}, {"name", "贵州茅台"}, {"type", "kdjUp"}, {"klt", "102"}, {"value", 80}, {"isOn", true}},
        Json{{"code", "000001"}, {"name", "上证指数"}, {"type", "sentimentSNI"}, {"klt", "101"}, {"value", 20}, {"isOn", true},
             {"triggerPrice", 3245.67}, {"triggerTime", fired.toStdString()}, {"triggerInc", -1.23}},
        Json{{"code", "000001"}, {"name", "平安银行"}, {"type", "priceLow"}, {"klt", "101"}, {"value", 10.5}, {"isOn", true}},
        Json{{"code", "510300"}, {"name", "沪深300ETF"}, {"type", "incEvery"}, {"klt", "101"}, {"value", 3}, {"isOn", false}},
    };
    server.store().transaction([&] {
        for (const Json& r : rules) {
            const qint64 id = server.store().nextId(kReminderKind);
            Json kept = Json::object();
            kept["id"] = id;
            for (auto it = r.begin(); it != r.end(); ++it)
                kept[it.key()] = it.value();
            server.store().putDocument(demo.id, kReminderKind, QString::number(id), kept);
        }
    });
}

void registerReminderRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/reminder"), listRules);
    server.addRoute("POST", QStringLiteral("app/reminder"), saveRule);
    server.addRoute("DELETE", QStringLiteral("app/reminder"), deleteRule);
}

} // namespace tavo::dev
