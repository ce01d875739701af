/*
 * Turns the hovered minute index into an x in the chart's MoneyFlowFrame and draws a dashed line
 * there over the plot height, in coordinates that paint shifts to the rect's corner.
 */
#include "charts/ui/series_overlay_painter.h"

#include "charts/ui/chart_drawing.h"

#include <QPainter>

namespace tavo {

std::optional<double> SeriesOverlayPainter::markerX(const QSizeF& size) const
{
    // With no points even index 0 fails this test, so an empty chart shows no marker.
    if (hoverIndex < 0 || hoverIndex >= pointCount || hoverIndex > kFlowMinutes - 1)
        return std::nullopt;
    return MoneyFlowFrame::make(size.width(), size.height(), compact).xOfMinute(hoverIndex);
}

void SeriesOverlayPainter::paint(QPainter& p, const QRectF& rect) const
{
    const auto x = markerX(rect.size());
    if (!x)
        return;
    const MoneyFlowFrame f = MoneyFlowFrame::make(rect.width(), rect.height(), compact);
    p.save();
    p.translate(rect.topLeft());
    QPen pen(colorWithAlpha(isDark ? 0xFFFFFFFF : 0xFF000000, 0.4), 1);
    pen.setCapStyle(Qt::FlatCap);
    drawDashedSegment(p, QPointF(*x, f.top), QPointF(*x, f.top + f.plotHeight), pen, 4, 4);
    p.restore();
}

} // namespace tavo
