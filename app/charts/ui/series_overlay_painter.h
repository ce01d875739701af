#pragma once
// The money-flow chart's hover marker: a dashed vertical line at the hovered minute.
#include "charts/market_chart_geometry.h"

#include <QRectF>
#include <optional>

class QPainter;

namespace tavo {

struct SeriesOverlayPainter {
    int pointCount = 0;
    int hoverIndex = -1;
    bool isDark = false;
    bool compact = false;

    void paint(QPainter& p, const QRectF& rect) const;
    bool shouldRepaint(const SeriesOverlayPainter& o) const
    {
        return pointCount != o.pointCount || hoverIndex != o.hoverIndex || isDark != o.isDark || compact != o.compact;
    }
    // x of the marker, nothing when no marker is drawn.
    std::optional<double> markerX(const QSizeF& size) const;
};

} // namespace tavo
