// The WeChat open platform's web QR login (unsigned, as the real platform is not our API), the
// development requests that play the phone, and the code exchange of the API.
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_wechat.h"

namespace tavo::dev {

namespace {
DevReply raw(const QByteArray& body, const QByteArray& contentType, int status = 200)
{
    DevReply r;
    r.rawBody = true;
    r.httpStatus = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return r;
}

// GET wechat/connect/qrconnect?appid=..&redirect_uri=..&response_type=code&scope=snsapi_login&state=..&f=xml
DevReply qrConnect(DevServer& server, const DevRequest& req)
{
    if (req.query(QStringLiteral("appid")).isEmpty() || req.query(QStringLiteral("redirect_uri")).isEmpty()
        || req.query(QStringLiteral("scope")) != QLatin1String("snsapi_login"))
        return raw("<xml><errcode>40013</errcode><errmsg>invalid appid</errmsg></xml>", "text/xml; charset=utf-8");
    const QString uuid = server.wechat().createQr();
    server.log(QStringLiteral("wechat QR %1 (POST dev/wechat/scan {\"event\": \"scanned\"|\"confirmed\"|\"cancelled\"|\"expired\"})").arg(uuid));
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><uuid><![CDATA[" + uuid.toUtf8()
                           + "]]></uuid><usenewdomain>1</usenewdomain></xml>";
    return raw(xml, "text/xml; charset=utf-8");
}

// GET wechat/connect/qrcode/<uuid>: the QR image.
DevReply qrImage(DevServer& server, const DevRequest& req)
{
    const QString uuid = req.path.mid(QStringLiteral("wechat/connect/qrcode/").size());
    if (!server.wechat().knows(uuid))
        return raw("not found", "text/plain", 404);
    return raw(DevWechat::qrPng(DevWechat::qrPayload(uuid)), "image/png");
}

// GET wechat/connect/l/qrconnect?uuid=..&_=..: held until an event or the hold time.
void longPoll(DevServer& server, const DevRequest& req, DevReplyFn reply)
{
    server.wechat().poll(req.query(QStringLiteral("uuid")), [reply](const QByteArray& body) {
        reply(raw(body, "application/javascript; charset=utf-8"));
    });
}

// POST dev/wechat/scan {"uuid": optional, "event": "scanned" | "confirmed" | "cancelled" | "expired"}
DevReply scan(DevServer& server, const DevRequest& req)
{
    const auto event = DevWechat::eventFromName(req.field("event"));
    if (!event)
        return DevReply::refuse(400, QStringLiteral("unknown event"));
    QString code;
    const QString uuid = req.field("uuid").isEmpty() ? server.wechat().latestUuid() : req.field("uuid");
    if (!server.wechat().trigger(uuid, *event, &code))
        return DevReply::refuse(404, QStringLiteral("unknown uuid"));
    Json data = Json::object();
    data["uuid"] = uuid.toStdString();
    data["code"] = code.toStdString();
    return DevReply::ok(data);
}

// POST dev/wechat/hold {"ms": N}: how long a long poll waits before its 408.
DevReply hold(DevServer& server, const DevRequest& req)
{
    server.wechat().setHoldMs(int(jsonInteger(req.body, "ms", 25000)));
    return DevReply::ok();
}

// POST app/user/wechat-login {"code", "appid"}
DevReply wechatLogin(DevServer& server, const DevRequest& req)
{
    const QString code = req.field("code");
    if (code.isEmpty() || req.field("appid").isEmpty())
        return DevReply::refuse(400, QStringLiteral("缺少授权码"));
    const auto userId = server.wechat().takeCode(code);
    DevUser* user = userId ? server.users().findById(*userId) : nullptr;
    if (!user)
        return DevReply::refuse(400, QStringLiteral("微信授权码无效或已过期"));
    Json data = Json::object();
    data["token"] = server.users().issueToken(user->id).toStdString();
    data["user"] = DevUsers::userMap(*user, server.baseUrl());
    return DevReply::ok(data);
}

// POST app/user/apple-login: no Apple identity is checked here.
DevReply appleLogin(DevServer&, const DevRequest&)
{
    return DevReply::refuse(400, QStringLiteral("开发服务器不支持 Apple 登录"));
}
} // namespace

void registerWechatRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("wechat/connect/qrconnect"), qrConnect);
    server.addRoute("GET", QStringLiteral("wechat/connect/qrcode/*"), qrImage);
    server.addDeferredRoute("GET", QStringLiteral("wechat/connect/l/qrconnect"), longPoll);
    server.addRoute("POST", QStringLiteral("dev/wechat/scan"), scan);
    server.addRoute("POST", QStringLiteral("dev/wechat/hold"), hold);
    server.addRoute("POST", QStringLiteral("app/user/wechat-login"), wechatLogin);
    server.addRoute("POST", QStringLiteral("app/user/apple-login"), appleLogin);
}

} // namespace tavo::dev
