/*
 * Draws each icon as thin strokes whose points are fractions of the given box, so one set of
 * coordinates serves every size. A single function sets up the pen, picks the shape by the enum
 * value and puts the painter back as it was. It keeps no state between calls.
 */
#include "strategy/conditions/ui/row_card_icons.h"

#include "widgets/ui/icon_geometry.h"

#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {
using icon_geometry::at;
using icon_geometry::part;
} // namespace

void drawRowCardIcon(QPainter& p, const QRectF& b, RowCardIcon icon, const QColor& color)
{
    // Pen, brush and render hint are changed below; the matching restore at the end gives the
    // caller its own settings back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The stroke is a twelfth of the box width but at least 1.2: a box 24 wide gets 2, while one
    // 12 wide would get 1.0 and is raised to 1.2.
    p.setPen(QPen(color, std::max(1.2, b.width() / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (icon) {
    case RowCardIcon::Swap:
        // Two opposed arrows.
        p.drawLine(at(b, 0.15, 0.35), at(b, 0.85, 0.35));
        p.drawPolyline(QPolygonF({at(b, 0.68, 0.18), at(b, 0.85, 0.35), at(b, 0.68, 0.52)}));
        p.drawLine(at(b, 0.85, 0.68), at(b, 0.15, 0.68));
        p.drawPolyline(QPolygonF({at(b, 0.32, 0.51), at(b, 0.15, 0.68), at(b, 0.32, 0.85)}));
        break;
    case RowCardIcon::Puzzle: {
        // A square piece with a knob on top and one on the right.
        QPainterPath path;
        path.moveTo(at(b, 0.15, 0.3));
        path.lineTo(at(b, 0.4, 0.3));
        // Qt counts arc angles counterclockwise from three o'clock, so a start of 180 with a sweep
        // of -180 runs from the left end over the top to the right end.
        path.arcTo(part(b, 0.4, 0.1, 0.2, 0.2), 180, -180);
        path.lineTo(at(b, 0.75, 0.3));
        path.lineTo(at(b, 0.75, 0.47));
        path.arcTo(part(b, 0.75, 0.47, 0.2, 0.2), 90, -180);
        path.lineTo(at(b, 0.75, 0.85));
        path.lineTo(at(b, 0.15, 0.85));
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case RowCardIcon::Copy:
        p.drawRoundedRect(part(b, 0.32, 0.3, 0.5, 0.55), b.width() * 0.08, b.width() * 0.08);
        p.drawPolyline(QPolygonF({at(b, 0.2, 0.7), at(b, 0.2, 0.15), at(b, 0.62, 0.15)}));
        break;
    case RowCardIcon::SaveCombination:
        // A bookmark with a plus.
        p.drawPolygon(QPolygonF({at(b, 0.22, 0.12), at(b, 0.78, 0.12), at(b, 0.78, 0.9), at(b, 0.5, 0.7), at(b, 0.22, 0.9)}));
        p.drawLine(at(b, 0.5, 0.3), at(b, 0.5, 0.54));
        p.drawLine(at(b, 0.38, 0.42), at(b, 0.62, 0.42));
        break;
    case RowCardIcon::Delete:
        p.drawLine(at(b, 0.15, 0.25), at(b, 0.85, 0.25));
        p.drawPolyline(QPolygonF({at(b, 0.38, 0.25), at(b, 0.42, 0.12), at(b, 0.58, 0.12), at(b, 0.62, 0.25)}));
        p.drawPolyline(QPolygonF({at(b, 0.24, 0.25), at(b, 0.3, 0.88), at(b, 0.7, 0.88), at(b, 0.76, 0.25)}));
        p.drawLine(at(b, 0.43, 0.42), at(b, 0.43, 0.72));
        p.drawLine(at(b, 0.57, 0.42), at(b, 0.57, 0.72));
        break;
    case RowCardIcon::Error:
        p.drawEllipse(part(b, 0.08, 0.08, 0.84, 0.84));
        p.drawLine(at(b, 0.5, 0.28), at(b, 0.5, 0.56));
        // The dot is filled without an outline, as the pen would otherwise widen it by its stroke.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(at(b, 0.5, 0.71), b.width() * 0.06, b.width() * 0.06);
        break;
    case RowCardIcon::DownArrow:
        p.drawPolyline(QPolygonF({at(b, 0.25, 0.4), at(b, 0.5, 0.64), at(b, 0.75, 0.4)}));
        break;
    case RowCardIcon::Plus:
        p.drawLine(at(b, 0.5, 0.2), at(b, 0.5, 0.8));
        p.drawLine(at(b, 0.2, 0.5), at(b, 0.8, 0.5));
        break;
    case RowCardIcon::Close:
        p.drawLine(at(b, 0.3, 0.3), at(b, 0.7, 0.7));
        p.drawLine(at(b, 0.3, 0.7), at(b, 0.7, 0.3));
        break;
    }
    p.restore();
}

} // namespace tavo
