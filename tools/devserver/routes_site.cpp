// The maker's web site as far as the app reads it: the desktop update feed, the legal pages, the
// webhook guide and the WeChat Work invitation (not API paths: plain XML and HTML, not signed, no
// envelope).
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
DevReply html(const QString& body)
{
    DevReply r;
    r.rawBody = true;
    r.body = body.toUtf8();
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    return r;
}

QString page(const QString& title, const QString& text, const QString& otherPath, const QString& otherTitle)
{
    return QStringLiteral("<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;max-width:720px;margin:32px auto;padding:0 20px;line-height:1.7;color:#2D3748}"
                          "h1{font-size:22px}a{color:#3B82F6}</style></head><body><h1>%1</h1><p>%2</p>"
                          "<p><a id=\"other\" href=\"/%3\">%4</a></p></body></html>")
        .arg(title, text, otherPath, otherTitle);
}

DevReply agreement(DevServer&, const DevRequest&)
{
    return html(page(QStringLiteral("用户服务协议"),
                     QStringLiteral("欢迎使用 Tavo量化。本协议是您与我们之间关于使用本软件及相关服务所订立的协议（开发服务器示例页面）。"),
                     QStringLiteral("privacy"), QStringLiteral("隐私政策")));
}

DevReply privacy(DevServer&, const DevRequest&)
{
    return html(page(QStringLiteral("隐私政策"),
                     QStringLiteral("我们仅收集提供服务所必需的信息，并采取加密等措施保护您的个人信息（开发服务器示例页面）。"),
                     QStringLiteral("agreement"), QStringLiteral("用户服务协议")));
}
DevReply webhookGuide(DevServer&, const DevRequest&)
{
    return html(page(QStringLiteral("预警推送配置指引"),
                     QStringLiteral("群机器人：在企业微信、飞书或钉钉群中添加自定义机器人，复制其 Webhook 链接填入 Tavo量化 的「群机器人」页并点击测试。"
                                    "推送API：填写您自己的 HTTP 接口地址，预警触发时系统会向它 POST 一条 JSON 消息（开发服务器示例页面）。"),
                     QStringLiteral("agreement"), QStringLiteral("用户服务协议")));
}

// What the WeChat Work invitation's QR code leads to on the development server.
DevReply weworkJoin(DevServer&, const DevRequest&)
{
    return html(page(QStringLiteral("加入 Tavo 企微空间"),
                     QStringLiteral("您已加入 Tavo 企业微信空间（开发服务器示例页面）。请回到 Tavo量化 进行第二步授权绑定。"),
                     QStringLiteral("webhook-guide"), QStringLiteral("预警推送配置指引")));
}
} // namespace

void registerSiteRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("updates/appcast.xml"), appcast);
    server.addRoute("GET", QStringLiteral("agreement"), agreement);
    server.addRoute("GET", QStringLiteral("privacy"), privacy);
    server.addRoute("GET", QStringLiteral("webhook-guide"), webhookGuide);
    server.addRoute("GET", QStringLiteral("wework-join"), weworkJoin);
}

} // namespace tavo::dev
