/*
 * Picks the themes with the strongest inflow or outflow from a timeline and turns themes into
 * chart lines. Both public pickers share one routine that filters, sorts and then cuts, and differ
 * only in a direction flag. Everything returned is a copy, so it outlives the timeline.
 */
#include "market/overview/money_flow_lists.h"

#include <algorithm>

namespace tavo {

namespace {

QList<ThemeFlowSeries> topFlowThemes(const MoneyFlowTimeline* timeline, int count, const QString& level, bool inflow)
{
    QList<ThemeFlowSeries> out;
    if (!timeline || count <= 0)
        return out;
    for (const ThemeFlowSeries& t : timeline->themes) {
        if (level != QLatin1String("all") && t.level != level)
            continue;
        // A NaN amount fails both tests, as 0 does, which also keeps the sort's comparisons
        // consistent.
        if (inflow ? t.latestNetAmount > 0 : t.latestNetAmount < 0)
            out << t;
    }
    // Stable: equal amounts keep the order received.
    std::stable_sort(out.begin(), out.end(), [inflow](const ThemeFlowSeries& a, const ThemeFlowSeries& b) {
        return inflow ? a.latestNetAmount > b.latestNetAmount : a.latestNetAmount < b.latestNetAmount;
    });
    // Cutting comes after sorting: with 13 inflows and a count of 10, the three smallest drop out,
    // wherever they stood in the timeline.
    if (out.size() > count)
        out.resize(count);
    return out;
}

} // namespace

QList<ThemeFlowSeries> topInflowThemes(const MoneyFlowTimeline* timeline, int count, const QString& level)
{
    return topFlowThemes(timeline, count, level, true);
}

QList<ThemeFlowSeries> topOutflowThemes(const MoneyFlowTimeline* timeline, int count, const QString& level)
{
    return topFlowThemes(timeline, count, level, false);
}

FlowSeriesList flowSeriesLines(const QList<ThemeFlowSeries>& themes)
{
    auto lines = std::make_shared<std::vector<FlowSeriesLine>>();
    lines->reserve(std::size_t(themes.size()));
    for (const ThemeFlowSeries& t : themes)
        lines->push_back({t.themeSymbol, t.themeName, t.latestNetAmount, std::vector<double>(t.series.begin(), t.series.end())});
    return lines;
}

} // namespace tavo
