#pragma once
// The money-flow series of one board or theme: what the constituents view of a board is opened
// with.
#include "market/overview/sector_entry.h"

#include <QList>
#include <QString>

namespace tavo {

struct ThemeFlowSeries {
    QString themeSymbol;
    QString themeName;
    QString level;
    QString parentSymbol;
    double latestNetAmount = 0;
    QList<double> series;
    QString tradeDate;
};

// A board of the catalogue as a series: its symbol, name and level, its main net amount as the
// latest amount, no series and no trade date.
ThemeFlowSeries makeThemeEntry(const SectorEntry& board);

} // namespace tavo
