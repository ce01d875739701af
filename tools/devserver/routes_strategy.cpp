// Strategy endpoints: the schema, each user's strategies (list, get, create, update, delete),
// presets, validation and the market scan.
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_strategies.h"
#include "tools/devserver/strategy_schema_document.h"

namespace tavo::dev {

namespace {

qint64 sidFromPath(const QString& path)
{
    bool ok = false;
    const qint64 sid = path.section(QLatin1Char('/'), -1).toLongLong(&ok);
    return ok ? sid : 0;
}

bool isDemo(const DevUser& user)
{
    return user.phone == DevUsers::demoPhone();
}

std::optional<DevReply> badRecord(const DevRequest& r)
{
    if (!r.bodyIsJson || !r.body.is_object())
        return DevReply::refuse(400, QStringLiteral("请求体应为策略对象"));
    if (jsonText(r.body, "name").trimmed().isEmpty())
        return DevReply::refuse(400, QStringLiteral("策略名称不能为空"));
    return std::nullopt;
}

} // namespace

void registerStrategyRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("strategy/schema"),
                    [](DevServer& s, const DevRequest&) { return DevReply::ok(strategySchemaDocument(s.variants().extraSchemaCategory)); });

    server.addRoute("GET", QStringLiteral("strategy/list"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        Json list = Json::array();
        for (const Json& record : s.strategies().list(r.user->id, isDemo(*r.user)))
            list.push_back(record);
        // One record the client cannot read: its sid as text.
        if (r.dataFault == DevDataFault::WrongType && !list.empty())
            list[0]["sid"] = std::to_string(jsonInteger(list[0], "sid", 0));
        return DevReply::ok(std::move(list));
    });

    server.addRoute("GET", QStringLiteral("strategy/*"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        s.strategies().list(r.user->id, isDemo(*r.user));
        const auto record = s.strategies().get(r.user->id, sidFromPath(r.path));
        return record ? DevReply::ok(*record) : DevReply::refuse(404, QStringLiteral("策略不存在"));
    });

    server.addRoute("POST", QStringLiteral("strategy"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        if (auto bad = badRecord(r))
            return *bad;
        s.strategies().list(r.user->id, isDemo(*r.user));
        return DevReply::ok(s.strategies().create(r.user->id, r.body));
    });

    server.addRoute("PUT", QStringLiteral("strategy"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        if (auto bad = badRecord(r))
            return *bad;
        s.strategies().list(r.user->id, isDemo(*r.user));
        const auto stored = s.strategies().update(r.user->id, r.body);
        return stored ? DevReply::ok(*stored) : DevReply::refuse(404, QStringLiteral("策略不存在"));
    });

    server.addRoute("DELETE", QStringLiteral("strategy/*"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        s.strategies().list(r.user->id, isDemo(*r.user));
        return s.strategies().remove(r.user->id, sidFromPath(r.path)) ? DevReply::ok()
                                                                       : DevReply::refuse(404, QStringLiteral("策略不存在"));
    });

    server.addRoute("GET", QStringLiteral("strategy/presets"), [](DevServer&, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        Json list = Json::array();
        for (const Json& p : DevStrategies::starterStrategies())
            list.push_back(p);
        return DevReply::ok(std::move(list));
    });

    server.addRoute("POST", QStringLiteral("strategy/validate"), [](DevServer&, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        const auto meta = r.body.is_object() ? r.body.find("uiMeta") : r.body.end();
        if (!r.body.is_object() || meta == r.body.end() || !meta->is_object())
            return DevReply::refuse(400, QStringLiteral("缺少 uiMeta"));
        Json warnings = Json::array();
        for (const QString& w : strategyWarnings(*meta))
            warnings.push_back(w.toStdString());
        return DevReply::ok(Json{{"semanticWarnings", std::move(warnings)}});
    });

    server.addRoute("POST", QStringLiteral("strategy/scan"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        const qint64 sid = r.body.is_object() ? jsonInteger(r.body, "sid", 0) : 0;
        s.strategies().list(r.user->id, isDemo(*r.user));
        if (!s.strategies().get(r.user->id, sid))
            return DevReply::refuse(404, QStringLiteral("策略不存在"));
        return DevReply::ok(scanAnswer(sid, r.field("date"), r.field("klt")));
    });
}

} // namespace tavo::dev
