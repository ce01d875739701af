// The devices a signed-in user registered for system push, kept per user and token: register,
// unregister, a test push to a registered device, and an unsigned listing for the test tools.
#include "tools/devserver/dev_server.h"

#include <QDateTime>

namespace tavo::dev {

namespace {

const QString kDeviceKind = QStringLiteral("device");
// The texts a registration carries, in the order the client sends them.
const char* const kDeviceKeys[] = {"deviceToken", "platform", "bundleId", "deviceName", "appVersion", "environment", "lang"};

DevReply registerDevice(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    Json device = Json::object();
    for (const char* key : kDeviceKeys) {
        const std::optional<QString> value = textIn(req.body, key);
        if (!value)
            return DevReply::refuse(400, QStringLiteral("缺少参数: ") + QLatin1String(key));
        device[key] = value->toStdString();
    }
    const QString token = textIn(req.body, "deviceToken")->trimmed();
    if (token.isEmpty())
        return DevReply::refuse(400, QStringLiteral("设备 Token 不能为空"));
    device["registeredAt"] = QDateTime::fromMSecsSinceEpoch(server.nowMs()).toString(Qt::ISODate).toStdString();
    server.store().putDocument(req.user->id, kDeviceKind, token, device);
    return DevReply::ok();
}

DevReply unregisterDevice(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString token = textIn(req.body, "deviceToken").value_or(QString()).trimmed();
    if (token.isEmpty())
        return DevReply::refuse(400, QStringLiteral("设备 Token 不能为空"));
    server.store().removeDocument(req.user->id, kDeviceKind, token);
    return DevReply::ok();
}

DevReply testPush(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString token = textIn(req.body, "deviceToken").value_or(QString()).trimmed();
    if (token.isEmpty() || !server.store().document(req.user->id, kDeviceKind, token))
        return DevReply::refuse(404, QStringLiteral("该设备尚未注册推送，请先开启系统推送"));
    // No push service reaches a desktop from here: the test is only recorded.
    Json device = *server.store().document(req.user->id, kDeviceKind, token);
    device["testsSent"] = device.value("testsSent", 0) + 1;
    server.store().putDocument(req.user->id, kDeviceKind, token, device);
    return DevReply::ok();
}

// GET dev/devices: every account's registered devices, {userId, phone, device fields...}.
DevReply listDevices(DevServer& server, const DevRequest&)
{
    Json list = Json::array();
    for (const DevUser& user : server.store().users()) {
        for (const DevDocument& doc : server.store().documents(user.id, kDeviceKind)) {
            Json row = Json::object();
            row["userId"] = user.id;
            row["phone"] = user.phone.toStdString();
            for (auto it = doc.body.begin(); it != doc.body.end(); ++it)
                row[it.key()] = it.value();
            list.push_back(row);
        }
    }
    return DevReply::ok(list);
}

} // namespace

void registerDeviceRoutes(DevServer& server)
{
    server.addRoute("POST", QStringLiteral("app/user/device/register"), registerDevice);
    server.addRoute("POST", QStringLiteral("app/user/device/unregister"), unregisterDevice);
    server.addRoute("POST", QStringLiteral("app/user/device/test"), testPush);
    server.addRoute("GET", QStringLiteral("dev/devices"), listDevices);
}

} // namespace tavo::dev
