// Application-wide documents: the app configuration and the signal-tag guides.
#include "tools/devserver/config_documents.h"
#include "tools/devserver/dev_server.h"

namespace tavo::dev {

void registerAppRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/config"), [](DevServer&, const DevRequest&) { return DevReply::ok(appConfigDocument()); });
    server.addRoute("GET", QStringLiteral("app/guide/tags"), [](DevServer& s, const DevRequest&) {
        return DevReply::ok(tagGuidesDocument(s.variants().reorderedTagGuides));
    });
}

} // namespace tavo::dev
