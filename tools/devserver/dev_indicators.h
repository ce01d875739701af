#pragma once
// The bars of a period and the indicator block ("ti") computed from them: one computation that
// both app/day/his and the strategy rules of strategy/test read, so a rule sees the numbers the
// client is shown.
#include <nlohmann/json.hpp>

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace tavo::dev {

struct DevDailyBar;

// One bar of the period asked for (a day, a week or a month of days).
struct DevBar {
    QDate date;
    double open = 0, high = 0, low = 0, close = 0, prevClose = 0;
    double volume = 0, amount = 0, turnover = 0, marketCap = 0;
    bool limitUp = false, limitDown = false; // of the period's last day
};

// klt "102" weeks, "103" months, anything else days. A period's bar carries its last trading day.
QList<DevBar> aggregateDevBars(const QList<DevDailyBar>& days, const QString& klt);

// The active-market-value series on one day.
struct DevAmvPoint {
    double pct = 0;
    double pct2 = 0;
    int hit = 0;
};

// The indicator block of every bar, oldest first; amv is keyed by julian day.
QList<nlohmann::ordered_json> devIndicatorBlocks(const QList<DevBar>& bars, const QHash<qint64, DevAmvPoint>& amv);

} // namespace tavo::dev
