// The stock universe: app/stock/list as a full list, as the changes since a version, or as the
// version alone.
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_stock_universe.h"

namespace tavo::dev {

namespace {

// version_only=true: the version sits at the top level of the answer, beside the envelope keys.
// version=<v>: nothing changed since v gives an empty list; any other version gets the whole list.
DevReply stockList(DevServer&, const DevRequest& request)
{
    const DevStockUniverse& universe = devStockUniverse();
    const std::string version = universe.version.toStdString();
    if (request.query(QStringLiteral("version_only")) == QLatin1String("true")) {
        Json body = Json::object();
        body["code"] = 0;
        body["msg"] = "success";
        body["data"] = nullptr;
        body["success"] = true;
        body["version"] = version;
        DevReply reply;
        reply.rawBody = true;
        reply.body = dumpJson(body);
        reply.headers.push_back({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
        return reply;
    }
    Json rows = Json::array();
    if (request.query(QStringLiteral("version")) != universe.version) {
        for (const DevStock& s : universe.stocks) {
            Json row = Json::object();
            row["code"] = s.code.toStdString();
            row["name"] = s.name.toStdString();
            if (s.industry)
                row["industry"] = s.industry->toStdString();
            rows.push_back(std::move(row));
        }
    }
    Json data = Json::object();
    data["data"] = std::move(rows);
    data["version"] = version;
    return DevReply::ok(std::move(data));
}

} // namespace

void registerStockRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/stock/list"), stockList);
}

} // namespace tavo::dev
