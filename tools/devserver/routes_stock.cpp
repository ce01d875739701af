// The stock universe: app/stock/list as a full list, as the changes since a version, or as the
// version alone; app/day/his, the bars of one code.
#include "tools/devserver/dev_kline.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QDateTime>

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

// POST {code, limit, start, end, klt?}: the latest `limit` bars when both dates are empty, the
// date range when limit is 0; klt "102" week bars, "103" month bars. An unknown code has no bars.
DevReply dayHistory(DevServer& server, const DevRequest& request)
{
    const Json& body = request.body;
    if (!body.is_object())
        return DevReply::refuse(400, QStringLiteral("请求体应为 JSON 对象"));
    const QString code = jsonText(body, "code").trimmed();
    if (code.isEmpty())
        return DevReply::refuse(400, QStringLiteral("缺少参数 code"));
    const auto limitIt = body.find("limit");
    if (limitIt != body.end() && !limitIt->is_null() && !limitIt->is_number())
        return DevReply::refuse(400, QStringLiteral("参数 limit 应为数字"));
    const std::int64_t limit = std::clamp<std::int64_t>(
        limitIt != body.end() && limitIt->is_number() ? std::int64_t(limitIt->get<double>()) : 0, 0, 10000);
    const QString start = jsonText(body, "start");
    const QString end = jsonText(body, "end");
    const QString klt = jsonText(body, "klt");
    if (!klt.isEmpty() && klt != QLatin1String("101") && klt != QLatin1String("102") && klt != QLatin1String("103"))
        return DevReply::refuse(400, QStringLiteral("不支持的周期 klt=") + klt);
    if (limit == 0 && start.isEmpty() && end.isEmpty())
        return DevReply::ok(Json::array());
    const QDate today = QDateTime::fromMSecsSinceEpoch(server.nowMs()).date();
    Json bars = devKline().bars(code, today, int(limit), start, end, klt, request.dataFault == DevDataFault::WrongType);
    if (request.dataFault == DevDataFault::Thin && bars.size() > 3)
        bars.erase(bars.begin(), bars.end() - 3);
    return DevReply::ok(std::move(bars));
}

} // namespace

void registerStockRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/stock/list"), stockList);
    server.addRoute("POST", QStringLiteral("app/day/his"), dayHistory);
}

} // namespace tavo::dev
