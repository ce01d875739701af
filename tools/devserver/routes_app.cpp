// Application-wide documents.
#include "tools/devserver/dev_server.h"

namespace tavo::dev {

namespace {
DevReply appConfig(DevServer&, const DevRequest&)
{
    Json poll = Json::object();
    poll["quote_poll_sec"] = 15;
    poll["sentiment_poll_sec"] = 60;
    poll["emotion_calendar_days"] = 30;
    Json doc = Json::object();
    doc["config_version"] = "dev-1";
    doc["market_poll"] = poll;
    return DevReply::ok(doc);
}
} // namespace

void registerAppRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/config"), appConfig);
}

} // namespace tavo::dev
