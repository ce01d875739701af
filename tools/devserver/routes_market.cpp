// The market paths: limit pool, dragon-tiger list, breadth, money flow, sentiment, the close review
// and its calendar, the theme catalogue, constituents and theme tiers. A `date` asks for a past
// trading day (yyyyMMdd); the data faults spoil or thin any of these answers.
#include "tools/devserver/dev_market.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>

namespace tavo::dev {

namespace {

// The first number of the answer becomes a text: the client's strict readers must refuse it.
bool spoilFirstNumber(Json& v)
{
    if (v.is_number()) {
        v = v.dump();
        return true;
    }
    if (v.is_object() || v.is_array())
        for (auto& child : v)
            if (spoilFirstNumber(child))
                return true;
    return false;
}

// Every list cut to two entries.
void thinOut(Json& v)
{
    if (v.is_array() && v.size() > 2)
        v.erase(v.begin() + 2, v.end());
    if (v.is_object() || v.is_array())
        for (auto& child : v)
            thinOut(child);
}

QDate today(const DevServer& server)
{
    return QDateTime::fromMSecsSinceEpoch(server.nowMs()).date();
}

using Build = std::function<std::optional<Json>(DevMarket&, const DevRequest&, const QDate& day, const QDate& today)>;

// `missing`: the failure's message when the build finds nothing to answer.
DevRoute marketRoute(Build build, QString missing = QStringLiteral("板块不存在"))
{
    return [build = std::move(build), missing = std::move(missing)](DevServer& server, const DevRequest& request) {
        const QDate now = today(server);
        const auto day = devMarket().tradingDayFor(request.query(QStringLiteral("date")), now);
        if (!day)
            return DevReply::refuse(400, QStringLiteral("日期无效: ") + request.query(QStringLiteral("date")));
        std::optional<Json> data = build(devMarket(), request, *day, now);
        if (!data)
            return DevReply::refuse(404, missing);
        if (request.dataFault == DevDataFault::WrongType)
            spoilFirstNumber(*data);
        if (request.dataFault == DevDataFault::Thin)
            thinOut(*data);
        return DevReply::ok(std::move(*data));
    };
}

// The latest day's breadth and money flow: inside the trading hours of a trading day, the day
// so far by the server's clock.
using IntradayBuild = std::function<Json(DevMarket&, const QDate& day, const std::optional<QTime>& asOf)>;
DevRoute intradayRoute(IntradayBuild build)
{
    return [build = std::move(build)](DevServer& server, const DevRequest& request) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(server.nowMs());
        const bool latest = request.query(QStringLiteral("date")).trimmed().isEmpty();
        return marketRoute([&](DevMarket& m, const DevRequest&, const QDate& day, const QDate&) {
            // The latest trading day is today only when today trades.
            const std::optional<QTime> asOf = latest && day == now.date() ? DevMarket::intradayAsOf(now) : std::nullopt;
            return std::optional<Json>(build(m, day, asOf));
        })(server, request);
    };
}

int limitOf(const DevRequest& r, int fallback)
{
    bool ok = false;
    const int n = r.query(QStringLiteral("limit")).toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

} // namespace

void registerMarketRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/market/limit-pool"), marketRoute([](DevMarket& m, const DevRequest&, const QDate& d, const QDate& t) {
        return std::optional<Json>(m.limitPool(d, t));
    }));
    server.addRoute("GET", QStringLiteral("app/market/dragon-tiger"), marketRoute([](DevMarket& m, const DevRequest&, const QDate& d, const QDate& t) {
        return std::optional<Json>(m.dragonTiger(d, t));
    }));
    server.addRoute("GET", QStringLiteral("app/market/updown/stats"), intradayRoute([](DevMarket& m, const QDate& d, const std::optional<QTime>& at) {
        return m.upDownStats(d, at);
    }));
    server.addRoute("GET", QStringLiteral("app/numcat/moneyflow/timeline"), intradayRoute([](DevMarket& m, const QDate& d, const std::optional<QTime>& at) {
        return m.moneyFlowTimeline(d, at);
    }));
    // One market: its series. "all": the latest point of every market, keyed by market.
    server.addRoute("GET", QStringLiteral("app/market/sentiment"), marketRoute([](DevMarket& m, const DevRequest& r, const QDate& d, const QDate& t) {
        const QString market = r.query(QStringLiteral("market"));
        const int limit = limitOf(r, 500);
        if (market != QLatin1String("all"))
            return std::optional<Json>(m.sentiment(market.isEmpty() ? QStringLiteral("sh") : market, limit, d, t));
        Json all = Json::object();
        for (const char* key : {"sh", "sz", "cy", "kc"}) {
            Json series = m.sentiment(QString::fromLatin1(key), limit, d, t);
            Json latestFirst = Json::array();
            for (auto it = series.rbegin(); it != series.rend(); ++it)
                latestFirst.push_back(*it);
            all[key] = std::move(latestFirst);
        }
        return std::optional<Json>(std::move(all));
    }));
    server.addRoute("GET", QStringLiteral("app/market/wrap"), marketRoute([](DevMarket& m, const DevRequest& r, const QDate& d, const QDate& t) {
        return std::optional<Json>(m.dailyWrap(d, t, r.query(QStringLiteral("date")).remove(QLatin1Char('-'))));
    }));
    server.addRoute("GET", QStringLiteral("app/market/wrap/calendar"), marketRoute([](DevMarket& m, const DevRequest& r, const QDate& d, const QDate&) {
        return std::optional<Json>(m.wrapCalendar(limitOf(r, 30), d));
    }));
    server.addRoute("GET", QStringLiteral("app/numcat/theme/list"), marketRoute([](DevMarket& m, const DevRequest&, const QDate&, const QDate& t) {
        return std::optional<Json>(m.themeList(t));
    }));
    server.addRoute("GET", QStringLiteral("app/numcat/moneyflow/theme/stocks"), marketRoute([](DevMarket& m, const DevRequest& r, const QDate& d, const QDate& t) {
        return m.themeStocks(r.query(QStringLiteral("theme_symbol")), d, t);
    }));
    server.addRoute("GET", QStringLiteral("app/market/theme/tier-ladder"), marketRoute([](DevMarket& m, const DevRequest& r, const QDate& d, const QDate& t) {
        return m.tierLadder(r.query(QStringLiteral("theme_symbol")), r.query(QStringLiteral("theme_name")), d, t);
    }, QString()));
}

} // namespace tavo::dev
