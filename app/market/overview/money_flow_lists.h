#pragma once
// The money-flow tab's two theme lists: the largest net inflows and the largest net outflows of
// the latest timeline, at the tab's count and level filter, with the chart's lines made from them.
#include "charts/market_chart_geometry.h"
#include "market/overview/money_flow_timeline.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace tavo {

// level: "all", or a level every kept theme carries exactly (an empty level passes "all" only).
// Themes with a positive net amount, largest first, at most count.
QList<ThemeFlowSeries> topInflowThemes(const MoneyFlowTimeline* timeline, int count, const QString& level);
// Themes with a negative net amount, most negative first, at most count. 0 is in neither list.
QList<ThemeFlowSeries> topOutflowThemes(const MoneyFlowTimeline* timeline, int count, const QString& level);

// The chart's lines of these themes.
FlowSeriesList flowSeriesLines(const QList<ThemeFlowSeries>& themes);

// The two lists for one timeline (by its serial), count and filter; made once and shared until one
// of the three changes, so views compare them by identity.
struct TopFlowLists {
    std::uint64_t timelineSerial = 0;
    int count = 10;
    QString level;
    QList<ThemeFlowSeries> inflow;
    QList<ThemeFlowSeries> outflow;
    FlowSeriesList inflowLines;
    FlowSeriesList outflowLines;
    // The timeline's time labels, one object per timeline.
    std::shared_ptr<const QStringList> times;
};
using TopFlowListsPtr = std::shared_ptr<const TopFlowLists>;

} // namespace tavo
