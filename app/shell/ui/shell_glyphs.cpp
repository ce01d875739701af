/*
 * Draws one line icon, picked by enum value, into a rectangle of any size. The painter is moved
 * and scaled first, so each case of the switch gives its strokes on a 24 by 24 grid with y growing
 * downwards. The cases share the pen and empty brush set before the switch. Those that need solid
 * parts change them only after their outlines are drawn, and the closing restore hides this from
 * the caller. Two helpers build the star and the arrow head, which several icons use.
 */
#include "shell/ui/shell_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tavo {

namespace {

// The tips lie r from the centre c. Each side's control point is only 0.18 r from the centre on
// both axes, which pulls the curve inwards; at 0.5 r it would lie on the line between two tips and
// the side would be straight. For c (12, 15) and r 2.6 the path starts at (12, 12.4) and bends
// towards (12.468, 14.532) on its way to (14.6, 15).
QPainterPath sparklePath(QPointF c, qreal r)
{
    // Four-pointed star with concave sides.
    QPainterPath p;
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c.x() + r * 0.18, c.y() - r * 0.18, c.x() + r, c.y());
    p.quadTo(c.x() + r * 0.18, c.y() + r * 0.18, c.x(), c.y() + r);
    p.quadTo(c.x() - r * 0.18, c.y() + r * 0.18, c.x() - r, c.y());
    p.quadTo(c.x() - r * 0.18, c.y() - r * 0.18, c.x(), c.y() - r);
    p.closeSubpath();
    return p;
}

// The arms start 5 units behind the tip and 5.5 above and below the grid's middle line, y 12. Tip
// 17 with dir 1 and tip 7 with dir -1 both put the arm ends at x 12.
void chevron(QPainter& p, qreal x, qreal dir)
{
    // An arrow head pointing right (dir 1) or left (dir −1) with its tip at x.
    QPainterPath path;
    path.moveTo(x - dir * 5, 6.5);
    path.lineTo(x, 12);
    path.lineTo(x - dir * 5, 17.5);
    p.drawPath(path);
}

} // namespace

// The stroke is given in the caller's units, not in grid units. A box that is not square gets the
// icon centred in it, without stretching.
void drawShellGlyph(QPainter& painter, ShellGlyph glyph, const QRectF& box, const QColor& color, qreal stroke)
{
    const qreal s = std::min(box.width(), box.height());
    // Returning before the save keeps save and restore paired, and an empty box would otherwise
    // lead to a division by zero in the pen width.
    if (s <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scaling, so its offset counts in the caller's units. A box 40 wide
    // and 24 high gives s = 24 and leaves 8 free on the left and right.
    painter.translate(box.center().x() - s / 2, box.center().y() - s / 2);
    painter.scale(s / 24.0, s / 24.0);
    // The scaling also applies to the pen, so the width is divided by the same factor first.
    // Stroke 1.6 in a box of 16 becomes 2.4 grid units, which the scale 16/24 brings back to 1.6.
    QPen pen(color, stroke * 24.0 / s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainter& p = painter;

    switch (glyph) {
    case ShellGlyph::LineChart: {
        p.drawLine(QPointF(3.5, 3.5), QPointF(3.5, 20.5));
        p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 20.5));
        QPainterPath line;
        line.moveTo(6.5, 15.5);
        line.lineTo(10.5, 10.5);
        line.lineTo(14, 13.5);
        line.lineTo(20, 6.5);
        p.drawPath(line);
        break;
    }
    case ShellGlyph::BarChart:
        p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 20.5));
        // Top plus height is 20.5 for each of the three bars (12 + 8.5, 5 + 15.5, 9 + 11.5), so
        // they stand on the base line. A new height needs a matching top.
        p.drawRoundedRect(QRectF(5, 12, 3.5, 8.5), 0.8, 0.8);
        p.drawRoundedRect(QRectF(10.25, 5, 3.5, 15.5), 0.8, 0.8);
        p.drawRoundedRect(QRectF(15.5, 9, 3.5, 11.5), 0.8, 0.8);
        break;
    case ShellGlyph::Bolt: {
        QPainterPath bolt;
        bolt.moveTo(13.5, 2.5);
        bolt.lineTo(5, 13.5);
        bolt.lineTo(11.5, 13.5);
        bolt.lineTo(10.5, 21.5);
        bolt.lineTo(19, 10.5);
        bolt.lineTo(12.5, 10.5);
        bolt.closeSubpath();
        p.drawPath(bolt);
        break;
    }
    case ShellGlyph::Medal: {
        p.drawEllipse(QPointF(12, 15), 5.5, 5.5);
        QPainterPath ribbon;
        ribbon.moveTo(8.5, 10.8);
        ribbon.lineTo(6, 3);
        ribbon.lineTo(10, 3);
        ribbon.lineTo(12, 9.5);
        // A second moveTo starts a separate band, so no line joins it to the end of the first.
        ribbon.moveTo(15.5, 10.8);
        ribbon.lineTo(18, 3);
        ribbon.lineTo(14, 3);
        // This end stops at y 7. Carried on at the same slope to 9.5 it would reach x 12.05 and
        // run into the left band's end at x 12.
        ribbon.lineTo(12.8, 7);
        p.drawPath(ribbon);
        QPainterPath star = sparklePath(QPointF(12, 15), 2.6);
        // The small star is filled without a pen, as an outline would thicken it. The change comes
        // after the ring and the ribbon, which need the pen and the empty brush.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPath(star);
        break;
    }
    case ShellGlyph::PlusCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case ShellGlyph::Plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case ShellGlyph::Heart: {
        QPainterPath heart;
        // The curve runs from the bottom tip up the left side and down the right. The halves
        // mirror each other about x 12, so a point x on one side is 24 - x on the other: 3.5 pairs
        // with 20.5, 9.5 with 14.5. Change both together.
        heart.moveTo(12, 20);
        heart.cubicTo(4, 14.5, 2.5, 11, 3.5, 7.8);
        heart.cubicTo(4.6, 4.4, 9.5, 3.6, 12, 7.4);
        heart.cubicTo(14.5, 3.6, 19.4, 4.4, 20.5, 7.8);
        heart.cubicTo(21.5, 11, 20, 14.5, 12, 20);
        heart.closeSubpath();
        p.drawPath(heart);
        break;
    }
    case ShellGlyph::Wallet:
        p.drawRoundedRect(QRectF(3.5, 6.5, 17, 13), 2.5, 2.5);
        p.drawLine(QPointF(5.5, 6.5), QPointF(15.5, 3.5));
        // The clasp ends at x 20.5 (14 + 6.5), the same as the wallet's right edge (3.5 + 17), so
        // the two edges coincide.
        p.drawRoundedRect(QRectF(14, 10.5, 6.5, 5), 1.5, 1.5);
        p.setBrush(color);
        // The pen is still on here, so the dot's visible radius is 0.6 plus half the pen width.
        p.drawEllipse(QPointF(16.6, 13), 0.6, 0.6);
        break;
    case ShellGlyph::Sparkle:
        p.drawPath(sparklePath(QPointF(10.5, 13), 7.5));
        p.drawPath(sparklePath(QPointF(18, 5.5), 2.8));
        break;
    case ShellGlyph::ChevronsLeft:
        chevron(p, 7, -1);
        chevron(p, 13.5, -1);
        break;
    case ShellGlyph::ChevronsRight:
        // These tips mirror the left-pointing pair: 24 - 7 = 17 and 24 - 13.5 = 10.5.
        chevron(p, 17, 1);
        chevron(p, 10.5, 1);
        break;
    case ShellGlyph::ChevronRight:
        chevron(p, 15, 1);
        break;
    case ShellGlyph::Bell: {
        QPainterPath bell;
        bell.moveTo(5, 17);
        bell.lineTo(6.5, 15);
        bell.lineTo(6.5, 10.5);
        bell.cubicTo(6.5, 6.8, 9, 4.5, 12, 4.5);
        bell.cubicTo(15, 4.5, 17.5, 6.8, 17.5, 10.5);
        bell.lineTo(17.5, 15);
        bell.lineTo(19, 17);
        // Closing the path draws the lower rim from (19, 17) back to (5, 17).
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(12, 2.5), QPointF(12, 4.5));
        QPainterPath clapper;
        clapper.moveTo(10, 19.5);
        // A quadratic curve gets only halfway to its control point here, so the lowest point is at
        // y 20.65, not 21.8.
        clapper.quadTo(12, 21.8, 14, 19.5);
        p.drawPath(clapper);
        break;
    }
    case ShellGlyph::Support: {
        // A speech bubble with three dots: tickets and feedback.
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 13), 3.5, 3.5);
        QPainterPath tail;
        // The tail starts and ends slightly above the bubble's lower edge at y 17, so its lines
        // meet that edge without a gap. It stays open, which avoids a third line across the
        // bubble.
        tail.moveTo(7.5, 16.5);
        tail.lineTo(7.5, 20.5);
        tail.lineTo(12, 16.8);
        p.drawPath(bubble);
        p.drawPath(tail);
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        for (qreal x : {8.0, 12.0, 16.0})
            p.drawEllipse(QPointF(x, 10.5), 1.2, 1.2);
        break;
    }
    case ShellGlyph::Gear: {
        QPainterPath gear;
        const int teeth = 8;
        // Sixteen steps of 22.5 degrees alternate between tooth tops at radius 9.2 and gaps at
        // 7.2. The half-step offset makes step 0 run from -11.25 to 11.25 degrees, so a tooth is
        // centred on the right. Step 1 starts at 11.25 degrees with radius 7.2, and the line to it
        // from the last point at 9.2 forms the tooth's flank.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal a = i * M_PI / teeth - M_PI / (teeth * 2);
            const qreal r = (i % 2 == 0) ? 9.2 : 7.2;
            const qreal a2 = a + M_PI / teeth;
            const QPointF p1(12 + r * std::cos(a), 12 + r * std::sin(a));
            const QPointF p2(12 + r * std::cos(a2), 12 + r * std::sin(a2));
            if (i == 0)
                gear.moveTo(p1);
            else
                gear.lineTo(p1);
            gear.lineTo(p2);
        }
        // The last gap ends at the angle where the first tooth began, so closing adds the one
        // flank still open.
        gear.closeSubpath();
        p.drawPath(gear);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    case ShellGlyph::Funnel: {
        QPainterPath funnel;
        funnel.moveTo(3.5, 4.5);
        funnel.lineTo(20.5, 4.5);
        funnel.lineTo(14, 12.5);
        funnel.lineTo(14, 19);
        funnel.lineTo(10, 21);
        funnel.lineTo(10, 12.5);
        funnel.closeSubpath();
        p.drawPath(funnel);
        break;
    }
    case ShellGlyph::Candles:
        p.drawLine(QPointF(7, 3), QPointF(7, 21));
        p.drawRoundedRect(QRectF(4.5, 7, 5, 9), 1, 1);
        p.drawLine(QPointF(17, 3), QPointF(17, 19));
        // The brush is set between the two bodies: the first stays hollow with its wick showing
        // through, and only the second is filled.
        p.setBrush(color);
        p.drawRoundedRect(QRectF(14.5, 6, 5, 8), 1, 1);
        break;
    case ShellGlyph::Flask: {
        QPainterPath flask;
        flask.moveTo(9.5, 3.5);
        flask.lineTo(9.5, 9.5);
        flask.lineTo(4.5, 18.5);
        flask.quadTo(3.8, 20.5, 6, 20.5);
        flask.lineTo(18, 20.5);
        flask.quadTo(20.2, 20.5, 19.5, 18.5);
        flask.lineTo(14.5, 9.5);
        flask.lineTo(14.5, 3.5);
        p.drawPath(flask);
        // The outline is open at the top. This lip closes it and reaches 1.5 units past the neck
        // on both sides.
        p.drawLine(QPointF(8, 3.5), QPointF(16, 3.5));
        p.drawLine(QPointF(7, 15), QPointF(17, 15));
        break;
    }
    case ShellGlyph::Person:
        p.drawEllipse(QPointF(12, 8.5), 4, 4);
        {
            // The block limits the path's scope, because C++ does not let a later case label jump
            // past its initialisation.
            QPainterPath body;
            body.moveTo(4.5, 20.5);
            body.cubicTo(5.5, 15.5, 8.5, 14, 12, 14);
            body.cubicTo(15.5, 14, 18.5, 15.5, 19.5, 20.5);
            p.drawPath(body);
        }
        break;
    case ShellGlyph::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case ShellGlyph::List:
        for (qreal y : {6.0, 12.0, 18.0}) {
            p.drawLine(QPointF(9, y), QPointF(20, y));
            // With the round cap a single point is painted as a dot as wide as the pen.
            p.drawPoint(QPointF(4.5, y));
        }
        break;
    case ShellGlyph::Layers: {
        QPainterPath top;
        top.moveTo(12, 3.5);
        top.lineTo(21, 8.5);
        top.lineTo(12, 13.5);
        top.lineTo(3, 8.5);
        top.closeSubpath();
        p.drawPath(top);
        QPainterPath mid;
        // The lower sheets show only their front edges, each 4 units below the one above.
        mid.moveTo(3, 12.5);
        mid.lineTo(12, 17.5);
        mid.lineTo(21, 12.5);
        p.drawPath(mid);
        QPainterPath low;
        low.moveTo(3, 16.5);
        low.lineTo(12, 21.5);
        low.lineTo(21, 16.5);
        p.drawPath(low);
        break;
    }
    case ShellGlyph::NotePen: {
        p.drawRoundedRect(QRectF(4, 4, 13, 16), 2, 2);
        p.drawLine(QPointF(7, 9), QPointF(13, 9));
        p.drawLine(QPointF(7, 13), QPointF(11, 13));
        QPainterPath pen;
        pen.moveTo(20.5, 8.5);
        pen.lineTo(13.5, 15.5);
        pen.lineTo(12.5, 18.5);
        pen.lineTo(15.5, 17.5);
        pen.lineTo(22, 11);
        pen.closeSubpath();
        p.drawPath(pen);
        break;
    }
    case ShellGlyph::Rename:
        p.drawRoundedRect(QRectF(3, 7, 18, 10), 2, 2);
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(10, 20), QPointF(14, 20));
        break;
    case ShellGlyph::Timeline: {
        QPainterPath line;
        line.moveTo(3, 17);
        line.lineTo(8.5, 11);
        line.lineTo(13, 14.5);
        line.lineTo(21, 6);
        p.drawPath(line);
        p.setBrush(color);
        // The dots repeat the line's points except its start, so a moved point must be changed in
        // both places.
        for (const QPointF& c : {QPointF(8.5, 11), QPointF(13, 14.5), QPointF(21, 6)})
            p.drawEllipse(c, 1.4, 1.4);
        break;
    }
    case ShellGlyph::MinusCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case ShellGlyph::CheckCircle: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        QPainterPath tick;
        tick.moveTo(7.5, 12.3);
        tick.lineTo(10.6, 15.3);
        tick.lineTo(16.5, 9);
        p.setBrush(Qt::NoBrush);
        // The tick is white whatever the colour, and its width is in grid units: it grows with the
        // box, and the stroke argument has no effect on this icon.
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
        break;
    }
    case ShellGlyph::Circle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        break;
    }
    painter.restore();
}

} // namespace tavo
