#pragma once
// The intraday money-flow chart (资金多空分时追踪): one net-flow line per theme for the largest
// inflows and outflows over a red/green split background, the value and time axes, and labels at
// the line ends (a label column in the wide layout, the highlighted theme only when compact).
#include "charts/market_chart_geometry.h"

#include <QRectF>
#include <QRgb>
#include <array>
#include <optional>

class QPainter;

namespace tavo {

using FlowPalette = std::array<QRgb, 20>;
const FlowPalette& inflowPalette();
const FlowPalette& outflowPalette();

struct FlowEndLabel {
    QString key;
    QString name;
    double amount = 0;
    QPointF end;
    QRgb color = 0;
    bool highlighted = false;
    bool dimmed = false;
    double labelY = 0; // where the label is drawn
};

struct SeriesLinePainter {
    std::shared_ptr<const void> times; // the timeline (compared by identity only)
    FlowSeriesList inflowSeries;
    FlowSeriesList outflowSeries;
    FlowPalette inflowColors = inflowPalette();
    FlowPalette outflowColors = outflowPalette();
    std::optional<QString> highlightedKey;
    bool isDark = false;
    bool compact = false;

    void paint(QPainter& p, const QRectF& rect) const;
    bool shouldRepaint(const SeriesLinePainter& previous) const;

    // The end labels drawn on a canvas of this size, with their final ys.
    QList<FlowEndLabel> endLabels(const QSizeF& size) const;
};

} // namespace tavo
