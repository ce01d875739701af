// The delivery channels of an account: the ten channel values kept with the user (kind
// "channels"), their test on the server's side, the WeChat Work app's binding page and its reset,
// and a sink that stands for a user's own endpoint. The addresses hold the bots' keys: nothing
// here logs them or contacts them.
#include "tools/devserver/dev_server.h"

#include <QUrl>

namespace tavo::dev {

namespace {

const QString kChannelsKind = QStringLiteral("channels");
const QString kSinkKind = QStringLiteral("webhook_sink");

// The ten values in the order the client sends them; texts and flags alternate.
const char* const kChannelKeys[] = {"feishuWebhook",   "feishuEnabled", "weworkWebhook",   "weworkEnabled",   "dingtalkWebhook",
                                    "dingtalkEnabled", "customWebhook", "customEnabled",   "weworkAppUserid", "weworkAppEnabled"};

bool isTextKey(int index) { return index % 2 == 0; }

Json blankChannels()
{
    Json values = Json::object();
    for (int i = 0; i < 10; ++i) {
        if (isTextKey(i))
            values[kChannelKeys[i]] = "";
        else
            values[kChannelKeys[i]] = false;
    }
    return values;
}

QString channelText(const Json& values, const char* key)
{
    const auto it = values.find(key);
    return it != values.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

void putChannels(DevServer& server, qint64 userId, const Json& values)
{
    server.store().putDocument(userId, kChannelsKind, QString(), values);
}

DevReply saveChannels(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    if (!req.body.is_object())
        return DevReply::refuse(400, QStringLiteral("参数格式错误"));
    Json values = Json::object();
    for (int i = 0; i < 10; ++i) {
        const auto it = req.body.find(kChannelKeys[i]);
        const bool fits = it != req.body.end() && (isTextKey(i) ? it->is_string() : it->is_boolean());
        if (!fits)
            return DevReply::refuse(400, QStringLiteral("参数格式错误: ") + QLatin1String(kChannelKeys[i]));
        values[kChannelKeys[i]] = *it;
    }
    putChannels(server, req.user->id, values);
    return DevReply::ok();
}

bool isHttpsAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Only checks what a real delivery would need; no message goes anywhere from here.
DevReply testChannel(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString type = req.field("type");
    const QString webhook = req.field("webhook").trimmed();
    static const QStringList bots = {QStringLiteral("wework"), QStringLiteral("feishu"), QStringLiteral("dingtalk")};
    if (bots.contains(type)) {
        if (!isHttpsAddress(webhook))
            return DevReply::refuse(400, QStringLiteral("Webhook 链接无效，请填写以 https:// 开头的完整地址"));
        return DevReply::ok();
    }
    if (type == QLatin1String("wework_app")) {
        const QString bound = channelText(channelValues(server, req.user->id), "weworkAppUserid");
        if (bound.isEmpty() || webhook != bound)
            return DevReply::refuse(404, QStringLiteral("未找到企微绑定记录，请重新授权绑定"));
        return DevReply::ok();
    }
    return DevReply::refuse(400, QStringLiteral("不支持的通道类型"));
}

DevReply resetWework(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    Json values = channelValues(server, req.user->id);
    values["weworkAppUserid"] = "";
    values["weworkAppEnabled"] = false;
    putChannels(server, req.user->id, values);
    return DevReply::ok();
}

DevReply htmlPage(int status, const QString& title, const QString& text)
{
    DevReply r;
    r.httpStatus = status;
    r.rawBody = true;
    r.body = QStringLiteral("<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>%1</title>"
                            "<style>body{font-family:sans-serif;max-width:560px;margin:48px auto;padding:0 20px;"
                            "line-height:1.7;color:#2D3748}h1{font-size:22px}</style></head><body><h1>%1</h1><p>%2</p></body></html>")
                 .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
                 .toUtf8();
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    return r;
}

// GET app/wework/authorize?token=: the page the browser opens; binds "dev_" + the user's id to
// the account of that session, as the scan and the consent on the real page would.
DevReply authorizePage(DevServer& server, const DevRequest& req)
{
    DevUser* user = server.users().userForToken(req.query(QStringLiteral("token")));
    if (!user)
        return htmlPage(401, QStringLiteral("授权失败"), QStringLiteral("登录已失效，请回到 Tavo量化 重新登录后再试。"));
    Json values = channelValues(server, user->id);
    values["weworkAppUserid"] = QStringLiteral("dev_%1").arg(user->id).toStdString();
    putChannels(server, user->id, values);
    return htmlPage(200, QStringLiteral("企业微信授权成功"),
                    QStringLiteral("您的企业微信账号已绑定（开发服务器示例页面）。请回到 Tavo量化，点击「我已完成授权，刷新状态」。"));
}

// POST dev/webhook/sink?status=&body=json|text|none: a user's own endpoint. It keeps the last
// message it received (its headers and body) for the tests and answers as asked.
DevReply webhookSink(DevServer& server, const DevRequest& req)
{
    Json headers = Json::object();
    for (const auto& h : req.http.headers)
        headers[QString::fromLatin1(h.first).toLower().toStdString()] = QString::fromLatin1(h.second).toStdString();
    Json last = Json::object();
    last["headers"] = headers;
    last["body"] = req.bodyIsJson ? req.body : Json(QString::fromUtf8(req.http.body).toStdString());
    server.store().putDocument(0, kSinkKind, QStringLiteral("last"), last);

    bool statusGiven = false;
    const int status = req.query(QStringLiteral("status")).toInt(&statusGiven);
    DevReply r;
    r.rawBody = true;
    r.httpStatus = statusGiven && status >= 200 && status < 600 ? status : 200;
    const QString kind = req.query(QStringLiteral("body"));
    if (kind == QLatin1String("none")) {
        // Nothing, not even a type.
    } else if (kind == QLatin1String("text")) {
        r.body = r.httpStatus < 300 ? QByteArray("ok") : QByteArray("receiver failed: database unavailable");
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
    } else {
        Json answer = Json::object();
        answer["code"] = r.httpStatus;
        answer["status"] = r.httpStatus < 300 ? "success" : "error";
        answer["received"] = req.bodyIsJson && req.body.is_object() ? req.body.value("title", "") : "";
        r.body = dumpJson(answer);
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    }
    if (r.httpStatus >= 300 && r.httpStatus < 400)
        r.headers.append(qMakePair(QByteArray("Location"), QByteArray("/dev/webhook/sink")));
    return r;
}

} // namespace

Json channelValues(DevServer& server, qint64 userId)
{
    Json values = blankChannels();
    if (const std::optional<Json> stored = server.store().document(userId, kChannelsKind, QString()); stored && stored->is_object())
        for (const char* key : kChannelKeys)
            if (const auto it = stored->find(key); it != stored->end())
                values[key] = *it;
    return values;
}

void registerWebhookRoutes(DevServer& server)
{
    server.addRoute("POST", QStringLiteral("app/user/webhook"), saveChannels);
    server.addRoute("POST", QStringLiteral("app/user/webhook/test"), testChannel);
    server.addRoute("POST", QStringLiteral("app/user/wework/reset"), resetWework);
    server.addRoute("GET", QStringLiteral("app/wework/authorize"), authorizePage);
    server.addRoute("POST", QStringLiteral("dev/webhook/sink"), webhookSink);
}

} // namespace tavo::dev
