// The watchlist of the signed-in user: list, add, remove.
#include "tools/devserver/dev_server.h"

namespace tavo::dev {

namespace {

constexpr qint64 kAlreadyFavorite = 60008;

QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

Json& listOf(DevServer& server, const DevUser& user)
{
    Json& list = server.favorites()[user.id];
    if (!list.is_array())
        list = Json::array();
    return list;
}

DevReply listFavorites(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    return DevReply::ok(listOf(server, *req.user));
}

DevReply addFavorite(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString code = req.field("code").trimmed();
    if (code.isEmpty())
        return DevReply::refuse(400, QStringLiteral("股票代码不能为空"));
    Json& list = listOf(server, *req.user);
    for (const Json& entry : list)
        if (textOf(entry, "code") == code)
            return DevReply::refuse(kAlreadyFavorite, QStringLiteral("该股票已在自选中"));
    Json entry = Json::object();
    for (const char* key : {"code", "name", "shape", "industry", "created", "groupName"})
        entry[key] = req.field(key).toStdString();
    entry["code"] = code.toStdString();
    entry["mcap"] = 0;
    list.push_back(entry);
    server.log(QStringLiteral("favorite added: %1").arg(code));
    return DevReply::ok(entry);
}

DevReply removeFavorite(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString code = req.query(QStringLiteral("code")).trimmed();
    Json& list = listOf(server, *req.user);
    Json kept = Json::array();
    for (const Json& entry : list)
        if (textOf(entry, "code") != code)
            kept.push_back(entry);
    list = std::move(kept);
    return DevReply::ok();
}

} // namespace

void registerFavoriteRoutes(DevServer& server)
{
    server.addRoute("POST", QStringLiteral("app/favorite/list"), listFavorites);
    server.addRoute("POST", QStringLiteral("app/favorite"), addFavorite);
    server.addRoute("DELETE", QStringLiteral("app/favorite"), removeFavorite);
}

} // namespace tavo::dev
