#pragma once
// The crosshair: dashed lines through the candle under the pointer (snapped to its close),
// distance marks in the volume pane, price labels over the axis, the date badge and the tooltip.
#include "charts/chart_layout.h"
#include "charts/crosshair_tooltip.h"

#include <functional>

class QPainter;

namespace tavo {

class CrosshairPainter {
public:
    using EntriesOf = std::function<TooltipEntries(const CandleData&)>;
    // Candle under the crosshair (none when off) and its index in the whole series.
    using Report = std::function<void(CandlePtr, int)>;

    CrosshairPainter(EntriesOf entriesOf, Report onCrosshair)
        : m_entriesOf(std::move(entriesOf)), m_onCrosshair(std::move(onCrosshair))
    {
    }

    void paint(QPainter& p, const ChartLayout& l) const;
    void paintCrosshairLabels(QPainter& p, const ChartLayout& l, const CandleData& c) const;
    void paintCrosshairDateBadge(QPainter& p, const ChartLayout& l, const CandleData& c, double x) const;

    // Where the tooltip box goes: at the right when the pointer is in the left half.
    static double tooltipLeft(const ChartLayout& l, double pointerX, double boxWidth);

private:
    void report(CandlePtr c, int index) const
    {
        if (m_onCrosshair)
            m_onCrosshair(std::move(c), index);
    }

    EntriesOf m_entriesOf;
    Report m_onCrosshair;
};

} // namespace tavo
