// The stock universe: app/stock/list as a full list, as the changes since a version, or as the
// version alone; app/numcat/theme/list, the boards of that universe.
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QMap>
#include <random>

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

// The board catalogue: one industry board ("parent") per industry of the universe's A shares, with
// its member count and a net inflow that stays the same between runs of the same seed.
DevReply themeList(DevServer& server, const DevRequest&)
{
    QMap<QString, qint64> members;
    for (const DevStock& s : devStockUniverse().stocks) {
        if (s.industry && *s.industry != QLatin1String("ETF") && *s.industry != QLatin1String("指数"))
            ++members[*s.industry];
    }
    std::mt19937_64 dice(server.options().seed);
    Json rows = Json::array();
    int n = 0;
    for (auto it = members.cbegin(); it != members.cend(); ++it, ++n) {
        Json row = Json::object();
        row["theme_symbol"] = QStringLiteral("BK%1").arg(400 + n, 4, 10, QLatin1Char('0')).toStdString();
        row["theme_name"] = it.key().toStdString();
        row["level"] = "parent";
        row["p_symbol"] = "";
        row["stock_count"] = it.value();
        // Yuan, -2e9 .. 2e9 in steps of 10 000.
        row["main_net_amount"] = double(qint64(dice() % 400001) - 200000) * 10000.0;
        rows.push_back(std::move(row));
    }
    return DevReply::ok(std::move(rows));
}

} // namespace

void registerStockRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/stock/list"), stockList);
    server.addRoute("GET", QStringLiteral("app/numcat/theme/list"), themeList);
}

} // namespace tavo::dev
