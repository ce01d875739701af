#pragma once
// The answers of the built-in screenings (and of strategy/scan while a scan size is set): hits
// drawn from the chosen pool, the same for the same seed text, with the rough edges the client
// must take: hits without an industry, a change of exactly 0, a latest change of its own on a past
// base date and a tag bit outside the tag table.
#include "tools/devserver/dev_json.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tavo::dev {

struct DevScreeningQuery {
    QString seedText;         // path, date, period, pool and parameters
    QString date;             // yyyy-MM-dd as sent
    QString scope;            // "etf": the funds; anything else: the stocks
    std::optional<int> size;  // exactly this many (up to the pool); none: 20..300
    QDate today;
};

// {date, list, total, originalTotal}.
Json devScreeningAnswer(const DevScreeningQuery& query);

class DevServer;
// How many hits the screening routes of a server answer (POST dev/scan-size); none: their own.
std::optional<int> devScanSize(const DevServer& server);
void setDevScanSize(const DevServer& server, std::optional<int> size);
// The built-in screenings and dev/scan-size (routes_screening.cpp).
void registerScreeningRoutes(DevServer& server);

} // namespace tavo::dev
