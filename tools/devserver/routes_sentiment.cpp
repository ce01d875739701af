// The market sentiment samples the status bar polls: app/market/sentiment with market (all or one
// of sh, sz, cy, kc) and limit. A deterministic intraday series: every minute of the trading day
// has its own values, the same on every run, latest first.
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <cmath>

namespace tavo::dev {

namespace {

struct Market {
    const char* key;
    double base;  // index level
    double phase; // where its waves start
};

const Market kMarkets[] = {{"sh", 3350.0, 0.0}, {"sz", 10650.0, 1.3}, {"cy", 2180.0, 2.1}, {"kc", 1040.0, 3.4}};

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// One sample of a market at a minute of the day (0 = 09:30).
Json sample(const Market& m, const QDateTime& at, int minute)
{
    const double t = minute + m.phase * 17;
    const double sni = 45 * std::sin(t / 41.0) + 12 * std::sin(t / 9.0 + m.phase);
    const double ob = std::clamp(35 + sni * 0.45 + 6 * std::sin(t / 13.0), 0.0, 100.0);
    const double os = std::clamp(35 - sni * 0.45 + 6 * std::cos(t / 15.0), 0.0, 100.0);
    const double chg = 1.6 * std::sin(t / 57.0 + m.phase) + 0.3 * std::sin(t / 7.0);
    Json s = Json::object();
    s["d"] = at.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    s["m"] = m.key;
    s["os"] = round1(os);
    s["ob"] = round1(ob);
    s["sni"] = round1(sni);
    s["ic"] = round2(m.base * (1 + chg / 100.0));
    s["chg"] = round2(chg);
    s["sig"] = sni >= 50 ? "过热" : sni <= -50 ? "冰点" : "";
    return s;
}

// The trading minutes up to now (morning 09:30–11:30, afternoon 13:00–15:00), as times.
QList<QDateTime> minutesUpTo(const QDateTime& now)
{
    QList<QDateTime> out;
    const QDate day = now.date();
    for (const auto& [from, to] : {std::pair{QTime(9, 30), QTime(11, 30)}, std::pair{QTime(13, 0), QTime(15, 0)}}) {
        for (QTime t = from; t <= to && t.isValid(); t = t.addSecs(60)) {
            const QDateTime at(day, t);
            if (at > now)
                return out;
            out.append(at);
            if (t == to)
                break;
        }
    }
    return out;
}

DevReply sentiment(DevServer& server, const DevRequest& request)
{
    const QString market = request.query(QStringLiteral("market"));
    bool ok = false;
    int limit = request.query(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit <= 0)
        limit = 1;
    limit = std::min(limit, 240);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(server.nowMs());
    QList<QDateTime> minutes = minutesUpTo(now);
    if (minutes.isEmpty()) // before the opening: the previous day's close stands in
        minutes = minutesUpTo(QDateTime(now.date().addDays(-1), QTime(15, 0)));
    Json data = Json::object();
    for (const Market& m : kMarkets) {
        if (!market.isEmpty() && market != QLatin1String("all") && market != QLatin1String(m.key))
            continue;
        Json list = Json::array();
        for (int i = int(minutes.size()) - 1; i >= 0 && int(list.size()) < limit; --i)
            list.push_back(sample(m, minutes[i], i));
        data[m.key] = std::move(list);
    }
    return DevReply::ok(std::move(data));
}

} // namespace

void registerSentimentRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/market/sentiment"), sentiment);
}

} // namespace tavo::dev
