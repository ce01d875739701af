/*
 * Draws one index line against its own right-hand axis, over either two share series or a single
 * net series on the left-hand axis. paint first gets a range for each axis, then places points
 * with xOf and mapValue, so grid, lines and hover dots agree on their coordinates. The grid goes
 * down first, then the lines inside a clip, then the hovered point with the clip lifted. Nothing
 * is kept between calls.
 */
#include "charts/ui/sentiment_chart_painter.h"

#include "charts/ui/chart_drawing.h"
#include "text/formatters.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tavo {

namespace {

// A null series reads as an empty vector, so the callers below need no null checks. The static
// keeps the returned reference valid after the call.
const std::vector<double>& valuesOf(const ChartValues& v)
{
    static const std::vector<double> none;
    return v ? *v : none;
}

// Maps a value into the band from 0.9h (range start) up to 0.1h (range end). With range 0 to 50
// and h = 200, 50 gives 180 - 160 = 20 and 0 gives 180. A range without span puts all values on
// the bottom line instead of dividing by zero.
double mapValue(double v, QPair<double, double> range, double h)
{
    const double span = range.second - range.first;
    const double t = span > 0 ? (v - range.first) / span : 0;
    return 0.9 * h - t * 0.8 * h;
}

void drawSeries(QPainter& p, const QPolygonF& line, double baseY, QRgb color, double lineAlpha, double areaAlpha)
{
    if (line.isEmpty())
        return;
    // One point has no length to stroke, so it shows as a dot.
    if (line.size() == 1) {
        drawDot(p, line.first(), 3.5, colorWithAlpha(color, lineAlpha));
        return;
    }
    if (areaAlpha > 0) {
        QPainterPath area;
        area.moveTo(line.first().x(), baseY);
        for (const QPointF& pt : line)
            area.lineTo(pt);
        area.lineTo(line.last().x(), baseY);
        area.closeSubpath();
        // A day-to-day series is jagged, and antialiasing its faint area costs as much as the
        // line again; the line covers the area's edge, so the edge is filled plainly.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(area, colorWithAlpha(color, areaAlpha));
        p.restore();
    }
    // In strips: stroked whole, a jagged line costs several times as much.
    drawLongPolyline(p, line, colorWithAlpha(color, lineAlpha), 2);
}

} // namespace

// The plot leaves 50 px on both sides. At width 700 with 60 visible points the step is 10, so
// point 3 with scrollFraction 0.5 lands at 2.5 * 10 + 50 = 75.
double SentimentChartPainter::xOf(int i, double width) const
{
    const double step = visibleCount > 0 ? (width - 100) / visibleCount : 0;
    return (double(i) - scrollFraction) * step + 50;
}

bool SentimentChartPainter::shouldRepaint(const SentimentChartPainter& o) const
{
    return points != o.points || indexCloses != o.indexCloses || panicShares != o.panicShares || euphoriaShares != o.euphoriaShares
        || netSentiment != o.netSentiment || showNet != o.showNet || isDark != o.isDark || hoverIndex != o.hoverIndex
        || scrollFraction != o.scrollFraction || visibleCount != o.visibleCount;
}

void SentimentChartPainter::paint(QPainter& p, const QRectF& rect) const
{
    if (pointCount <= 0)
        return;
    const double w = rect.width();
    const double h = rect.height();
    const auto& index = valuesOf(indexCloses);
    const auto& panic = valuesOf(panicShares);
    const auto& euphoria = valuesOf(euphoriaShares);
    const auto& net = valuesOf(netSentiment);
    const auto indexRange = sentimentIndexRange(index);
    const auto valueRange = sentimentValueRange(panic, euphoria, net, showNet);

    p.save();
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing, true);

    // Grid and both axes.
    const QColor grid = colorWithAlpha(isDark ? 0xFFFFFFFF : 0xFF000000, 0.04);
    const double valueSpan = valueRange.second - valueRange.first;
    const double indexSpan = indexRange.second - indexRange.first;
    // Five rules at 0.1h to 0.9h, the same band mapValue uses, so a label names the value at its
    // line: for 0 to 80, k = 1 is 60 at 0.3h, where mapValue(60) also falls.
    for (int k = 0; k <= 4; ++k) {
        const double y = 0.1 * h + 0.2 * h * k;
        p.setPen(QPen(grid, 0.8));
        p.drawLine(QPointF(50, y), QPointF(w - 50, y));

        const double value = valueRange.second - valueSpan / 4 * k;
        QRgb leftColor;
        double leftAlpha;
        if (showNet) {
            leftColor = value >= 0 ? 0xFFFF5252 : 0xFF69F0AE;
            leftAlpha = 0.7;
        } else {
            leftColor = isDark ? 0xFFA0AEC0 : 0xFF718096;
            leftAlpha = 0.6;
        }
        const auto left = layoutText(formatFixed(value, 2) + QLatin1Char('%'),
                                     ChartTextStyle{11, colorWithAlpha(leftColor, leftAlpha).rgba(), 500, 0});
        // Right-aligned to end at x = 42, 8 px before the plot; the index labels start 8 px after
        // it.
        left->draw(p, QPointF(42 - left->width(), y - left->height() / 2));

        const double indexValue = indexRange.second - indexSpan / 4 * k;
        const auto right = layoutText(formatFixed(indexValue, 0), ChartTextStyle{11, colorWithAlpha(indexColor, 0.7).rgba(), 500, 0});
        right->draw(p, QPointF(w - 50 + 8, y - right->height() / 2));
    }

    // Points left of the plot (the scrolled-out part of a step) stay under the axis labels.
    p.save();
    // The max keeps the clip width from going negative on a canvas narrower than both margins.
    p.setClipRect(QRectF(50, 0, std::max(0.0, w - 100), h));
    const auto line = [&](const std::vector<double>& values, QPair<double, double> range) {
        QPolygonF poly;
        // A series may be shorter than pointCount; its line then just ends early.
        const int n = std::min<int>(pointCount, int(values.size()));
        for (int i = 0; i < n; ++i)
            poly << QPointF(xOf(i, w), mapValue(values[std::size_t(i)], range, h));
        return poly;
    };
    if (showNet) {
        drawSeries(p, line(net, valueRange), 0.9 * h, 0xFFFFC107, 0.95, 0.05);
        // 0.5h is the middle of valueRange, which is zero when that range is symmetric about it.
        p.setPen(QPen(colorWithAlpha(isDark ? 0xFFFFFFFF : 0xFF000000, 0.15), 1));
        p.drawLine(QPointF(50, 0.5 * h), QPointF(w - 50, 0.5 * h));
    } else {
        drawSeries(p, line(panic, valueRange), 0.9 * h, 0xFF4CAF50, 0.8, 0.06);
        drawSeries(p, line(euphoria, valueRange), 0.9 * h, 0xFFF44336, 0.8, 0.06);
    }
    // Drawn last to lie above the other series, and with area alpha 0 so it gets no fill.
    drawSeries(p, line(index, indexRange), 0.9 * h, indexColor, 0.85, 0);
    p.restore();

    // The hovered point.
    if (hoverIndex && *hoverIndex >= 0 && *hoverIndex < pointCount) {
        const int i = *hoverIndex;
        const double x = xOf(i, w);
        p.setPen(QPen(colorWithAlpha(indexColor, 0.15), 1));
        p.drawLine(QPointF(x, 0.1 * h), QPointF(x, 0.9 * h));
        const auto at = [&](const std::vector<double>& values, QPair<double, double> range) -> std::optional<QPointF> {
            // A series that ends before the hovered index gets no dot. The net colour below relies
            // on this check, as it reads net at i once a point came back.
            if (std::size_t(i) >= values.size())
                return std::nullopt;
            return QPointF(x, mapValue(values[std::size_t(i)], range, h));
        };
        if (auto pt = at(index, indexRange))
            drawDot(p, *pt, 3, QColor::fromRgba(indexColor));
        if (showNet) {
            if (auto pt = at(net, valueRange))
                drawDot(p, *pt, 4, QColor::fromRgba(net[std::size_t(i)] >= 0 ? 0xFFF44336 : 0xFF4CAF50));
        } else {
            if (auto pt = at(panic, valueRange))
                drawDot(p, *pt, 3.5, QColor::fromRgba(0xFF4CAF50));
            if (auto pt = at(euphoria, valueRange))
                drawDot(p, *pt, 3.5, QColor::fromRgba(0xFFF44336));
        }
    }
    p.restore();
}

} // namespace tavo
