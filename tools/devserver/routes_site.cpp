// The maker's web site as far as the app reads it: the desktop update feed (not an API path:
// plain XML, not signed, no envelope).
#include "platform/app_version.h"
#include "tools/devserver/dev_server.h"

namespace tavo::dev {

namespace {
// GET updates/appcast.xml[?build=N]: one item with a Linux and a macOS enclosure. The build is the
// one this checkout builds unless asked for another (to see the "new version" path).
DevReply appcast(DevServer&, const DevRequest& req)
{
    QString build = req.query(QStringLiteral("build"));
    if (build.isEmpty())
        build = AppVersion::current().buildNumber();
    const QString version = AppVersion::current().version();
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<rss version=\"2.0\">\n<channel>\n<title>Tavo量化</title>\n<item>\n<title>%1</title>\n"
        "<enclosure url=\"http://127.0.0.1/downloads/tavo-%1.dmg\" sparkle:os=\"macos\" sparkle:version=\"%2\" "
        "sparkle:shortVersionString=\"%1\" type=\"application/octet-stream\"/>\n"
        "<enclosure url=\"http://127.0.0.1/downloads/tavo-%1.tar.gz\" sparkle:os=\"linux\" sparkle:version=\"%2\" "
        "sparkle:shortVersionString=\"%1\" type=\"application/octet-stream\"/>\n"
        "</item>\n</channel>\n</rss>\n").arg(version.toHtmlEscaped(), build.toHtmlEscaped());
    DevReply r;
    r.rawBody = true;
    r.body = xml.toUtf8();
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/xml; charset=utf-8")));
    return r;
}
} // namespace

void registerSiteRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("updates/appcast.xml"), appcast);
}

} // namespace tavo::dev
