// The built-in screenings: strategy/b1, strategy/beiliang, strategy/dsz and strategy/yidong
// (POST, signed in, {date, klt, scope, ...parameters}), and POST dev/scan-size {"hits": N}, which
// makes them and strategy/scan answer N hits (0: none; no value: their own sizes again).
#include "tools/devserver/dev_screening.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <algorithm>

namespace tavo::dev {

namespace {

DevReply builtInScreening(DevServer& s, const DevRequest& r)
{
    if (!r.user)
        return DevReply::unauthorized();
    if (!r.body.is_object())
        return DevReply::refuse(400, QStringLiteral("请求体应为对象"));
    const QString date = r.field("date");
    if (!QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid())
        return DevReply::refuse(400, QStringLiteral("日期应为 yyyy-MM-dd"));
    DevScreeningQuery q;
    q.seedText = r.path + QLatin1Char('|') + QString::fromStdString(r.body.dump());
    q.date = date;
    q.scope = r.field("scope");
    q.size = devScanSize(s);
    q.today = QDateTime::fromMSecsSinceEpoch(s.nowMs()).date();
    Json answer = devScreeningAnswer(q);
    // One market cap as text, which the client must refuse.
    if (r.dataFault == DevDataFault::WrongType && !answer["list"].empty())
        answer["list"][0]["mcap"] = "12.5";
    return DevReply::ok(std::move(answer));
}

DevReply scanSize(DevServer& s, const DevRequest& r)
{
    const auto it = r.body.is_object() ? r.body.find("hits") : r.body.end();
    if (it == r.body.end() || it->is_null())
        setDevScanSize(s, std::nullopt);
    else if (it->is_number_integer() && it->get<qint64>() >= 0)
        setDevScanSize(s, int(std::min<qint64>(it->get<qint64>(), 100000)));
    else
        return DevReply::refuse(400, QStringLiteral("hits should be a whole number of 0 or more"));
    return DevReply::ok();
}

} // namespace

void registerScreeningRoutes(DevServer& server)
{
    for (const char* path : {"strategy/b1", "strategy/beiliang", "strategy/dsz", "strategy/yidong"})
        server.addRoute("POST", QString::fromLatin1(path), builtInScreening);
    server.addRoute("POST", QStringLiteral("dev/scan-size"), scanSize);
}

} // namespace tavo::dev
