#pragma once
// The market sentiment chart: the compared index as a line over either the panic and euphoria
// shares or the net sentiment index, with both value axes and the hovered point.
#include "charts/market_chart_geometry.h"

#include <QRectF>
#include <QRgb>
#include <optional>

class QPainter;

namespace tavo {

struct SentimentChartPainter {
    std::shared_ptr<const void> points; // the visible slice (compared by identity only)
    int pointCount = 0;
    ChartValues indexCloses;
    ChartValues panicShares;
    ChartValues euphoriaShares;
    ChartValues netSentiment;
    bool showNet = false;
    bool isDark = false;
    QRgb indexColor = 0xFF2196F3;
    std::optional<int> hoverIndex;
    double scrollFraction = 0;
    double visibleCount = 1;

    void paint(QPainter& p, const QRectF& rect) const;
    bool shouldRepaint(const SentimentChartPainter& previous) const;

    // x of slice point i on a canvas `width` wide.
    double xOf(int i, double width) const;
};

} // namespace tavo
