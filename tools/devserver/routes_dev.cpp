// Control paths for end-to-end runs (not part of the API; not signed).
#include "tools/devserver/dev_server.h"

namespace tavo::dev {

namespace {
// POST dev/fault {"mode": "401" | "403-timestamp" | "429" | "slow" | "new-token" | "error-envelope" | "non-object"
// | "wrong-type" | "thin" | "malformed-kline", "count": 1, "delayMs": 3000, "path": "app/market/",
// "message": what an error-envelope says, "" too}
DevReply fault(DevServer& server, const DevRequest& req)
{
    const QString mode = req.field("mode");
    const auto f = DevServer::faultFromName(mode);
    if (!f)
        return DevReply::refuse(400, QStringLiteral("unknown mode"));
    const QString path = req.field("path");
    std::optional<QString> message;
    if (req.body.is_object() && req.body.contains("message") && req.body["message"].is_string())
        message = req.field("message");
    server.addFault(*f, int(jsonInteger(req.body, "count", 1)), int(jsonInteger(req.body, "delayMs", 3000)),
                    path.isEmpty() ? DevServer::faultPathFromName(mode) : path, message);
    return DevReply::ok();
}

DevReply clearFaults(DevServer& server, const DevRequest&)
{
    server.clearFaults();
    return DevReply::ok();
}

// POST dev/clock {"skewSeconds": N}: the server's clock runs N seconds ahead.
DevReply clock(DevServer& server, const DevRequest& req)
{
    server.setClockSkewSeconds(jsonInteger(req.body, "skewSeconds", 0));
    return DevReply::ok();
}

// GET dev/email-code?email=...: the last code mailed to that address.
DevReply emailCode(DevServer& server, const DevRequest& req)
{
    Json data = Json::object();
    data["code"] = server.users().lastEmailCode(req.query(QStringLiteral("email"))).toStdString();
    return DevReply::ok(data);
}

// POST dev/strategies/seed {"phone": the demo account by default, "set": "none" | "one" | "starter"
// | "varied" | "editor" | "many"}: replaces that user's strategies.
DevReply seedStrategies(DevServer& server, const DevRequest& req)
{
    const QString phone = req.field("phone").isEmpty() ? DevUsers::demoPhone() : req.field("phone");
    DevUser* user = phone == DevUsers::demoPhone() ? &server.users().ensureDemo() : server.users().findByAccount(phone);
    if (!user)
        return DevReply::refuse(404, QStringLiteral("unknown account"));
    const QString set = req.field("set").isEmpty() ? QStringLiteral("starter") : req.field("set");
    if (!server.strategies().seed(user->id, set))
        return DevReply::refuse(400, QStringLiteral("unknown set"));
    return DevReply::ok(Json{{"count", server.strategies().list(user->id, false).size()}});
}
} // namespace

void registerDevRoutes(DevServer& server)
{
    server.addRoute("POST", QStringLiteral("dev/fault"), fault);
    server.addRoute("POST", QStringLiteral("dev/fault/clear"), clearFaults);
    server.addRoute("POST", QStringLiteral("dev/clock"), clock);
    server.addRoute("GET", QStringLiteral("dev/email-code"), emailCode);
    server.addRoute("POST", QStringLiteral("dev/strategies/seed"), seedStrategies);
}

} // namespace tavo::dev
