// Strategy endpoints: the schema document.
#include "tools/devserver/dev_server.h"
#include "tools/devserver/strategy_schema_document.h"

namespace tavo::dev {

void registerStrategyRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("strategy/schema"),
                    [](DevServer&, const DevRequest&) { return DevReply::ok(strategySchemaDocument()); });
}

} // namespace tavo::dev
