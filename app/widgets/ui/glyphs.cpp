/*
 * Draws two line icons from fractions of the largest square centred in the given box, so they
 * scale without distortion in a box of any shape. The stroke width is not scaled with them. Each
 * function saves and restores the painter, leaving the caller's pen, brush and hints as they were.
 */
#include "widgets/ui/glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace tavo {

void drawSearchGlyph(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QRectF sq(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF lens(sq.left() + s * 0.1, sq.top() + s * 0.1, s * 0.62, s * 0.62);
    painter.drawEllipse(lens);
    // 0.3535 of the width is 0.707 of the radius, the 45° point on the rim. In a 20 px box the
    // lens has centre 8.2 and radius 6.2, so the handle runs from about 12.6 to 18.
    const QPointF from = lens.center() + QPointF(lens.width(), lens.height()) * 0.3535;
    painter.drawLine(from, QPointF(sq.right() - s * 0.1, sq.bottom() - s * 0.1));
    painter.restore();
}

void drawShieldGlyph(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const qreal x = box.center().x() - s / 2;
    const qreal y = box.center().y() - s / 2;
    auto at = [&](qreal fx, qreal fy) { return QPointF(x + fx * s, y + fy * s); };
    QPainterPath shield;
    shield.moveTo(at(0.5, 0.06));
    shield.lineTo(at(0.86, 0.2));
    // The right side runs down to the tip and the next curve climbs the left with mirrored x
    // values (0.86 and 0.14); change both together to keep the shield symmetric.
    shield.cubicTo(at(0.86, 0.55), at(0.72, 0.8), at(0.5, 0.94));
    shield.cubicTo(at(0.28, 0.8), at(0.14, 0.55), at(0.14, 0.2));
    shield.closeSubpath();
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shield);
    QPainterPath tick;
    tick.moveTo(at(0.34, 0.5));
    tick.lineTo(at(0.46, 0.62));
    tick.lineTo(at(0.67, 0.4));
    painter.drawPath(tick);
    painter.restore();
}

} // namespace tavo
