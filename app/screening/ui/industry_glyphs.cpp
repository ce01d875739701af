/*
 * Draws four line glyphs from points given as fractions of the box, so each scales with the box it
 * is given. They share one pen, whose width follows the box, and each function saves and restores
 * the painter, leaving the caller's pen, brush and hints untouched.
 */
#include "screening/ui/industry_glyphs.h"

#include "widgets/ui/icon_geometry.h"

#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {
using icon_geometry::at;

QPen glyphPen(const QColor& color, const QRectF& box)
{
    // A box 22 wide gets a 2-pixel line; below 11 the width stays at 1, so small glyphs do not
    // fade.
    QPen pen(color, std::max(1.0, box.width() / 11));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
} // namespace

void drawIndustryGlyph(QPainter& p, const QRectF& b, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(glyphPen(color, b));
    p.setBrush(Qt::NoBrush);
    // A chimney, then a sawtooth roof over the halls.
    QPainterPath path;
    // The points start at the lower left and run clockwise; closeSubpath adds the floor line.
    path.moveTo(at(b, 0.1, 0.9));
    path.lineTo(at(b, 0.1, 0.18));
    path.lineTo(at(b, 0.26, 0.18));
    path.lineTo(at(b, 0.26, 0.52));
    path.lineTo(at(b, 0.48, 0.38));
    path.lineTo(at(b, 0.48, 0.52));
    path.lineTo(at(b, 0.7, 0.38));
    path.lineTo(at(b, 0.7, 0.52));
    path.lineTo(at(b, 0.9, 0.38));
    path.lineTo(at(b, 0.9, 0.9));
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(at(b, 0.42, 0.72), at(b, 0.5, 0.72));
    p.drawLine(at(b, 0.64, 0.72), at(b, 0.72, 0.72));
    p.restore();
}

void drawAllIndustriesGlyph(QPainter& p, const QRectF& b, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(glyphPen(color, b));
    p.setBrush(Qt::NoBrush);
    // Each square covers 0.34 of the box, from 0.12 to 0.46 and from 0.54 to 0.88, which leaves
    // equal margins of 0.12 and a gap of 0.08.
    const qreal s = 0.34;
    for (qreal x : {0.12, 0.54})
        for (qreal y : {0.12, 0.54})
            p.drawRoundedRect(QRectF(at(b, x, y), QSizeF(b.width() * s, b.height() * s)), b.width() * 0.06, b.width() * 0.06);
    p.restore();
}

void drawIndustryChartGlyph(QPainter& p, const QRectF& b, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(glyphPen(color, b));
    p.setBrush(Qt::NoBrush);
    p.drawLine(at(b, 0.1, 0.9), at(b, 0.9, 0.9));
    QPainterPath line;
    line.moveTo(at(b, 0.14, 0.7));
    line.lineTo(at(b, 0.38, 0.46));
    line.lineTo(at(b, 0.56, 0.6));
    line.lineTo(at(b, 0.86, 0.22));
    p.drawPath(line);
    // The two strokes of the arrowhead start at the line's last point, so moving that point means
    // changing them as well.
    p.drawLine(at(b, 0.86, 0.22), at(b, 0.68, 0.22));
    p.drawLine(at(b, 0.86, 0.22), at(b, 0.86, 0.4));
    p.restore();
}

void drawDropDownGlyph(QPainter& p, const QRectF& b, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(glyphPen(color, b));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(at(b, 0.22, 0.38));
    path.lineTo(at(b, 0.5, 0.66));
    path.lineTo(at(b, 0.78, 0.38));
    p.drawPath(path);
    p.restore();
}

} // namespace tavo
