#pragma once
// Intraday main-force money flow by theme (app/numcat/moneyflow/timeline). A ThemeFlowSeries is
// also the theme entry that opens the sector constituents view.
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavo {

class SectorEntry;

struct ThemeFlowSeries {
    QString themeSymbol;
    QString themeName;
    QString level; // "parent" (industry) or "child" (concept)
    double latestNetAmount = 0;
    QList<double> series; // net inflow at each point of the timeline
    QString tradeDate;    // trade_date when present and not null, else tradedate

    static ThemeFlowSeries fromJson(const Json& value);
    bool operator==(const ThemeFlowSeries&) const = default;
};

struct MoneyFlowTimeline {
    QStringList times;
    QList<ThemeFlowSeries> themes;

    // A theme without any trade_date key takes the timeline's date.
    static MoneyFlowTimeline fromJson(const Json& value);
    bool operator==(const MoneyFlowTimeline&) const = default;
};

// A catalogue board as a theme entry: its net amount as the latest one, no series, no trade date.
ThemeFlowSeries makeThemeEntry(const SectorEntry& entry);

} // namespace tavo
