/*
 * Draws one of a fixed set of small line icons as vector strokes. Each shape is given in fractions
 * of a centred square cut from the caller's box, so the same numbers serve every size; iconAt()
 * turns a fraction into a painter position. drawEditorIcon() first sets up a shared pen, an empty
 * brush and an inset circle box, then a switch strokes the chosen shape, and the painter's state
 * is put back at the end. Nothing is kept between calls, so colour and size can differ from one
 * call to the next.
 */
#include "strategy/editor/ui/editor_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {

// Maps fractions of b to a point, with (0, 0) at the top left and y growing downwards. With b at
// (10, 10) and 20 × 20, (0.5, 0.3) gives (20, 16).
QPointF iconAt(const QRectF& b, double fx, double fy)
{
    return {b.left() + b.width() * fx, b.top() + b.height() * fy};
}

} // namespace

void drawEditorIcon(QPainter& p, const QRectF& box, EditorIcon icon, const QColor& color)
{
    // Leaves before save(), so the early return needs no matching restore().
    if (icon == EditorIcon::None)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The largest square that fits, centred, keeps circles round in an oblong box: a box of 30 ×
    // 20 at (0, 0) gives s = 20 and b from (5, 0) to (25, 20).
    const double s = std::min(box.width(), box.height());
    const QRectF b(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // Strokes grow with the icon but stop thinning at 1.2: s = 22 gives a width of 2, while s = 11
    // would give 1 and gets 1.2. The round caps also make the drawPoint() calls below come out as
    // round dots one pen width across.
    QPen pen(color, std::max(1.2, s / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The circle box is inset by a tenth so that the outer half of the stroke stays inside b: at s
    // = 22 the inset is 2.2 and half the pen is 1.
    const QRectF inner = b.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1);
    // There is no default, so a compiler that checks enum switches can report an icon added
    // without a shape. None has already returned above and is listed to keep the cases complete. A
    // case must leave by break, not return, or the restore() at the end would be skipped.
    switch (icon) {
    case EditorIcon::None: break;
    case EditorIcon::CheckCircle:
        p.drawEllipse(inner);
        p.drawPolyline(QPolygonF({iconAt(b, 0.32, 0.52), iconAt(b, 0.45, 0.65), iconAt(b, 0.7, 0.38)}));
        break;
    case EditorIcon::Error:
        p.drawEllipse(inner);
        p.drawLine(iconAt(b, 0.5, 0.3), iconAt(b, 0.5, 0.56));
        p.drawPoint(iconAt(b, 0.5, 0.7));
        break;
    case EditorIcon::Info:
        p.drawEllipse(inner);
        p.drawLine(iconAt(b, 0.5, 0.45), iconAt(b, 0.5, 0.7));
        p.drawPoint(iconAt(b, 0.5, 0.31));
        break;
    case EditorIcon::Bolt: {
        QPainterPath path;
        path.moveTo(iconAt(b, 0.58, 0.1));
        path.lineTo(iconAt(b, 0.26, 0.56));
        path.lineTo(iconAt(b, 0.48, 0.56));
        path.lineTo(iconAt(b, 0.42, 0.9));
        path.lineTo(iconAt(b, 0.74, 0.44));
        path.lineTo(iconAt(b, 0.52, 0.44));
        path.closeSubpath();
        // The brush is set just before the fill, and the pen still strokes the outline, so the
        // bolt comes out solid and half a pen width larger than its path.
        p.setBrush(color);
        p.drawPath(path);
        break;
    }
    case EditorIcon::Target:
        p.drawEllipse(inner);
        p.drawEllipse(b.adjusted(s * 0.3, s * 0.3, -s * 0.3, -s * 0.3));
        // Set after both rings, which would otherwise be filled too and hide the dot.
        p.setBrush(color);
        p.drawEllipse(b.center(), s * 0.05, s * 0.05);
        break;
    case EditorIcon::Eye: {
        QPainterPath path;
        path.moveTo(iconAt(b, 0.08, 0.5));
        // The control points at 0.1 and 0.9 are not reached: a quadratic curve passes halfway to
        // its control point, so the lids peak at 0.3 and 0.7 and leave room for the pupil of
        // radius 0.12 around 0.5.
        path.quadTo(iconAt(b, 0.5, 0.1), iconAt(b, 0.92, 0.5));
        path.quadTo(iconAt(b, 0.5, 0.9), iconAt(b, 0.08, 0.5));
        p.drawPath(path);
        p.drawEllipse(b.center(), s * 0.12, s * 0.12);
        break;
    }
    case EditorIcon::Book:
        p.drawLine(iconAt(b, 0.5, 0.25), iconAt(b, 0.5, 0.85));
        p.drawPolyline(QPolygonF({iconAt(b, 0.5, 0.25), iconAt(b, 0.12, 0.18), iconAt(b, 0.12, 0.78), iconAt(b, 0.5, 0.85),
                                  iconAt(b, 0.88, 0.78), iconAt(b, 0.88, 0.18), iconAt(b, 0.5, 0.25)}));
        break;
    case EditorIcon::Broom:
        p.drawLine(iconAt(b, 0.78, 0.12), iconAt(b, 0.5, 0.5));
        p.drawPolygon(QPolygonF({iconAt(b, 0.42, 0.44), iconAt(b, 0.6, 0.58), iconAt(b, 0.45, 0.88), iconAt(b, 0.14, 0.66)}));
        p.drawLine(iconAt(b, 0.3, 0.77), iconAt(b, 0.42, 0.6));
        break;
    case EditorIcon::ArrowDown:
        p.drawLine(iconAt(b, 0.5, 0.15), iconAt(b, 0.5, 0.85));
        p.drawPolyline(QPolygonF({iconAt(b, 0.25, 0.6), iconAt(b, 0.5, 0.85), iconAt(b, 0.75, 0.6)}));
        break;
    case EditorIcon::ArrowUp:
        p.drawLine(iconAt(b, 0.5, 0.15), iconAt(b, 0.5, 0.85));
        p.drawPolyline(QPolygonF({iconAt(b, 0.25, 0.4), iconAt(b, 0.5, 0.15), iconAt(b, 0.75, 0.4)}));
        break;
    case EditorIcon::Coin:
        p.drawEllipse(inner);
        p.drawLine(iconAt(b, 0.5, 0.3), iconAt(b, 0.5, 0.7));
        p.drawLine(iconAt(b, 0.38, 0.4), iconAt(b, 0.62, 0.4));
        p.drawLine(iconAt(b, 0.38, 0.58), iconAt(b, 0.62, 0.58));
        break;
    case EditorIcon::Shield: {
        QPainterPath path;
        path.moveTo(iconAt(b, 0.5, 0.1));
        path.lineTo(iconAt(b, 0.84, 0.24));
        path.quadTo(iconAt(b, 0.84, 0.74), iconAt(b, 0.5, 0.9));
        // The second curve mirrors the first about x = 0.5; closing the subpath then draws the
        // missing left shoulder from (0.16, 0.24) up to the tip.
        path.quadTo(iconAt(b, 0.16, 0.74), iconAt(b, 0.16, 0.24));
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case EditorIcon::Swap:
        p.drawLine(iconAt(b, 0.18, 0.34), iconAt(b, 0.82, 0.34));
        p.drawPolyline(QPolygonF({iconAt(b, 0.66, 0.18), iconAt(b, 0.82, 0.34), iconAt(b, 0.66, 0.5)}));
        p.drawLine(iconAt(b, 0.82, 0.68), iconAt(b, 0.18, 0.68));
        p.drawPolyline(QPolygonF({iconAt(b, 0.34, 0.52), iconAt(b, 0.18, 0.68), iconAt(b, 0.34, 0.84)}));
        break;
    case EditorIcon::Tree:
        p.drawRect(QRectF(iconAt(b, 0.12, 0.12), iconAt(b, 0.38, 0.36)));
        p.drawRect(QRectF(iconAt(b, 0.62, 0.4), iconAt(b, 0.88, 0.62)));
        p.drawRect(QRectF(iconAt(b, 0.62, 0.7), iconAt(b, 0.88, 0.92)));
        // The connectors end at box edges and centres: x = 0.25 is the middle of the upper box, y
        // = 0.81 the middle of the lowest one and 0.51 that of the one between, so moving a box
        // means moving its line.
        p.drawPolyline(QPolygonF({iconAt(b, 0.25, 0.36), iconAt(b, 0.25, 0.81), iconAt(b, 0.62, 0.81)}));
        p.drawLine(iconAt(b, 0.25, 0.51), iconAt(b, 0.62, 0.51));
        break;
    case EditorIcon::Trash:
        p.drawLine(iconAt(b, 0.18, 0.26), iconAt(b, 0.82, 0.26));
        p.drawLine(iconAt(b, 0.4, 0.14), iconAt(b, 0.6, 0.14));
        p.drawPolyline(QPolygonF({iconAt(b, 0.26, 0.26), iconAt(b, 0.3, 0.88), iconAt(b, 0.7, 0.88), iconAt(b, 0.74, 0.26)}));
        p.drawLine(iconAt(b, 0.44, 0.42), iconAt(b, 0.44, 0.72));
        p.drawLine(iconAt(b, 0.56, 0.42), iconAt(b, 0.56, 0.72));
        break;
    case EditorIcon::Plus:
        p.drawLine(iconAt(b, 0.5, 0.2), iconAt(b, 0.5, 0.8));
        p.drawLine(iconAt(b, 0.2, 0.5), iconAt(b, 0.8, 0.5));
        break;
    case EditorIcon::ChevronDown:
        p.drawPolyline(QPolygonF({iconAt(b, 0.25, 0.38), iconAt(b, 0.5, 0.64), iconAt(b, 0.75, 0.38)}));
        break;
    case EditorIcon::ChevronRight:
        p.drawPolyline(QPolygonF({iconAt(b, 0.38, 0.25), iconAt(b, 0.64, 0.5), iconAt(b, 0.38, 0.75)}));
        break;
    case EditorIcon::Blocks:
        p.drawRoundedRect(QRectF(iconAt(b, 0.12, 0.12), iconAt(b, 0.44, 0.44)), s * 0.06, s * 0.06);
        p.drawRoundedRect(QRectF(iconAt(b, 0.56, 0.12), iconAt(b, 0.88, 0.44)), s * 0.06, s * 0.06);
        p.drawRoundedRect(QRectF(iconAt(b, 0.12, 0.56), iconAt(b, 0.44, 0.88)), s * 0.06, s * 0.06);
        p.drawRoundedRect(QRectF(iconAt(b, 0.56, 0.56), iconAt(b, 0.88, 0.88)), s * 0.06, s * 0.06);
        break;
    case EditorIcon::DragHandle:
        // Filled dots, two columns by three rows. The pen adds to their size: at s = 22 the radius
        // is 1.1 plus half the pen, 1, so about 2.1.
        p.setBrush(color);
        for (double fx : {0.38, 0.62})
            for (double fy : {0.26, 0.5, 0.74})
                p.drawEllipse(iconAt(b, fx, fy), s * 0.05, s * 0.05);
        break;
    case EditorIcon::Copy:
        p.drawRoundedRect(QRectF(iconAt(b, 0.32, 0.32), iconAt(b, 0.86, 0.86)), s * 0.06, s * 0.06);
        // The rear sheet is an open line that stops short of the front one, since with no brush
        // the front sheet would not cover it.
        p.drawPolyline(QPolygonF({iconAt(b, 0.2, 0.68), iconAt(b, 0.14, 0.68), iconAt(b, 0.14, 0.14), iconAt(b, 0.68, 0.14), iconAt(b, 0.68, 0.2)}));
        break;
    case EditorIcon::Download:
        p.drawLine(iconAt(b, 0.5, 0.14), iconAt(b, 0.5, 0.64));
        p.drawPolyline(QPolygonF({iconAt(b, 0.3, 0.45), iconAt(b, 0.5, 0.65), iconAt(b, 0.7, 0.45)}));
        p.drawPolyline(QPolygonF({iconAt(b, 0.16, 0.66), iconAt(b, 0.16, 0.86), iconAt(b, 0.84, 0.86), iconAt(b, 0.84, 0.66)}));
        break;
    case EditorIcon::Radar:
        p.drawEllipse(inner);
        p.drawEllipse(b.adjusted(s * 0.3, s * 0.3, -s * 0.3, -s * 0.3));
        p.drawLine(b.center(), iconAt(b, 0.8, 0.22));
        p.setBrush(color);
        p.drawEllipse(b.center(), s * 0.06, s * 0.06);
        break;
    case EditorIcon::Clock:
        p.drawEllipse(inner);
        p.drawPolyline(QPolygonF({iconAt(b, 0.5, 0.28), iconAt(b, 0.5, 0.5), iconAt(b, 0.66, 0.6)}));
        break;
    case EditorIcon::Check:
        p.drawPolyline(QPolygonF({iconAt(b, 0.2, 0.52), iconAt(b, 0.42, 0.72), iconAt(b, 0.8, 0.3)}));
        break;
    case EditorIcon::Save:
        p.drawPolygon(QPolygonF({iconAt(b, 0.16, 0.14), iconAt(b, 0.7, 0.14), iconAt(b, 0.86, 0.3), iconAt(b, 0.86, 0.86),
                                 iconAt(b, 0.16, 0.86)}));
        p.drawRect(QRectF(iconAt(b, 0.32, 0.14), iconAt(b, 0.64, 0.36)));
        p.drawRect(QRectF(iconAt(b, 0.3, 0.56), iconAt(b, 0.7, 0.86)));
        break;
    case EditorIcon::Rocket: {
        QPainterPath body;
        body.moveTo(iconAt(b, 0.86, 0.14));
        body.quadTo(iconAt(b, 0.5, 0.18), iconAt(b, 0.32, 0.52));
        body.lineTo(iconAt(b, 0.48, 0.68));
        body.quadTo(iconAt(b, 0.82, 0.5), iconAt(b, 0.86, 0.14));
        p.drawPath(body);
        p.drawPolyline(QPolygonF({iconAt(b, 0.36, 0.42), iconAt(b, 0.18, 0.42), iconAt(b, 0.1, 0.56), iconAt(b, 0.3, 0.56)}));
        p.drawPolyline(QPolygonF({iconAt(b, 0.58, 0.64), iconAt(b, 0.58, 0.82), iconAt(b, 0.44, 0.9), iconAt(b, 0.44, 0.7)}));
        p.drawLine(iconAt(b, 0.28, 0.66), iconAt(b, 0.12, 0.88));
        p.drawEllipse(iconAt(b, 0.62, 0.38), s * 0.06, s * 0.06);
        break;
    }
    case EditorIcon::Search:
    case EditorIcon::SearchOff:
        p.drawEllipse(QRectF(iconAt(b, 0.14, 0.14), iconAt(b, 0.64, 0.64)));
        p.drawLine(iconAt(b, 0.58, 0.58), iconAt(b, 0.86, 0.86));
        // The slash lies within the lens, which spans 0.14 to 0.64, so SearchOff shares the rest
        // of the drawing.
        if (icon == EditorIcon::SearchOff)
            p.drawLine(iconAt(b, 0.28, 0.28), iconAt(b, 0.5, 0.5));
        break;
    case EditorIcon::Refresh: {
        const QRectF arc = b.adjusted(s * 0.18, s * 0.18, -s * 0.18, -s * 0.18);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc runs
        // from 30° to 320° and leaves a gap of 70° on the right, with the arrowhead at its 30°
        // end, near (0.78, 0.34).
        p.drawArc(arc, 30 * 16, 290 * 16);
        p.drawPolyline(QPolygonF({iconAt(b, 0.84, 0.16), iconAt(b, 0.82, 0.38), iconAt(b, 0.6, 0.36)}));
        break;
    }
    case EditorIcon::Close:
        p.drawLine(iconAt(b, 0.24, 0.24), iconAt(b, 0.76, 0.76));
        p.drawLine(iconAt(b, 0.76, 0.24), iconAt(b, 0.24, 0.76));
        break;
    case EditorIcon::AddHome:
        p.drawPolyline(QPolygonF({iconAt(b, 0.12, 0.48), iconAt(b, 0.5, 0.14), iconAt(b, 0.88, 0.48)}));
        p.drawPolyline(QPolygonF({iconAt(b, 0.22, 0.4), iconAt(b, 0.22, 0.86), iconAt(b, 0.78, 0.86), iconAt(b, 0.78, 0.4)}));
        p.drawLine(iconAt(b, 0.5, 0.5), iconAt(b, 0.5, 0.74));
        p.drawLine(iconAt(b, 0.38, 0.62), iconAt(b, 0.62, 0.62));
        break;
    case EditorIcon::Help: {
        p.drawEllipse(inner);
        QPainterPath q;
        q.moveTo(iconAt(b, 0.38, 0.38));
        q.cubicTo(iconAt(b, 0.38, 0.22), iconAt(b, 0.64, 0.22), iconAt(b, 0.62, 0.4));
        q.cubicTo(iconAt(b, 0.6, 0.5), iconAt(b, 0.5, 0.5), iconAt(b, 0.5, 0.6));
        p.drawPath(q);
        p.drawPoint(iconAt(b, 0.5, 0.72));
        break;
    }
    case EditorIcon::BookmarkAdd:
        p.drawPolygon(QPolygonF({iconAt(b, 0.24, 0.12), iconAt(b, 0.76, 0.12), iconAt(b, 0.76, 0.9), iconAt(b, 0.5, 0.7),
                                 iconAt(b, 0.24, 0.9)}));
        p.drawLine(iconAt(b, 0.5, 0.28), iconAt(b, 0.5, 0.54));
        p.drawLine(iconAt(b, 0.37, 0.41), iconAt(b, 0.63, 0.41));
        break;
    case EditorIcon::Components:
        p.drawRoundedRect(QRectF(iconAt(b, 0.12, 0.12), iconAt(b, 0.44, 0.44)), s * 0.06, s * 0.06);
        p.drawEllipse(QRectF(iconAt(b, 0.56, 0.12), iconAt(b, 0.88, 0.44)));
        p.drawRoundedRect(QRectF(iconAt(b, 0.12, 0.56), iconAt(b, 0.44, 0.88)), s * 0.06, s * 0.06);
        p.drawPolygon(QPolygonF({iconAt(b, 0.72, 0.56), iconAt(b, 0.88, 0.88), iconAt(b, 0.56, 0.88)}));
        break;
    case EditorIcon::Touch: {
        // A pointing finger over a tap ring.
        p.drawArc(QRectF(iconAt(b, 0.22, 0.06), iconAt(b, 0.62, 0.46)), 20 * 16, 140 * 16);
        QPainterPath f;
        f.moveTo(iconAt(b, 0.42, 0.62));
        f.lineTo(iconAt(b, 0.42, 0.26));
        f.cubicTo(iconAt(b, 0.42, 0.18), iconAt(b, 0.54, 0.18), iconAt(b, 0.54, 0.26));
        f.lineTo(iconAt(b, 0.54, 0.5));
        f.lineTo(iconAt(b, 0.76, 0.56));
        f.cubicTo(iconAt(b, 0.84, 0.58), iconAt(b, 0.84, 0.7), iconAt(b, 0.8, 0.78));
        f.lineTo(iconAt(b, 0.72, 0.92));
        f.lineTo(iconAt(b, 0.44, 0.92));
        f.lineTo(iconAt(b, 0.28, 0.7));
        // Ends where the path began, at (0.42, 0.62), closing the outline of the hand.
        f.cubicTo(iconAt(b, 0.24, 0.64), iconAt(b, 0.32, 0.56), iconAt(b, 0.42, 0.62));
        p.drawPath(f);
        break;
    }
    }
    // Gives the caller back its pen, brush and antialiasing setting, which the cases above change
    // freely.
    p.restore();
}

} // namespace tavo
