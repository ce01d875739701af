/*
 * Draws the five small glyphs inside whatever box the caller gives. Positions are fractions of
 * that box and the stroke width grows with it, so one routine serves different sizes.
 * drawScreeningGlyph() paints straight onto a painter, while screeningIcon() hands the same
 * routine to paintedIcon() and returns the QIcon it makes. The magnifier alone is left to
 * paintMaterialIcon().
 */
#include "screening/ui/screening_glyphs.h"
#include "widgets/ui/line_icons.h"
#include "widgets/ui/material_icon.h"


#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavo {

namespace {

// The outline runs clockwise from the top left: rim, right slope, then the stem between 0.42 and
// 0.58 of the width. The stem reaches lower on the right (0.84) than on the left (0.74), which
// gives the slanted tip.
QPainterPath funnel(const QRectF& b)
{
    QPainterPath path;
    path.moveTo(b.left() + b.width() * 0.12, b.top() + b.height() * 0.18);
    path.lineTo(b.right() - b.width() * 0.12, b.top() + b.height() * 0.18);
    path.lineTo(b.left() + b.width() * 0.58, b.top() + b.height() * 0.52);
    path.lineTo(b.left() + b.width() * 0.58, b.top() + b.height() * 0.84);
    path.lineTo(b.left() + b.width() * 0.42, b.top() + b.height() * 0.74);
    path.lineTo(b.left() + b.width() * 0.42, b.top() + b.height() * 0.52);
    path.closeSubpath();
    return path;
}

} // namespace

void drawScreeningGlyph(QPainter& p, const QRectF& b, ScreeningGlyph glyph, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A 24 px box gets a 2 px stroke; below 14.4 px the floor of 1.2 keeps the lines from growing
    // too thin.
    const double stroke = std::max(1.2, b.width() / 12);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case ScreeningGlyph::Filter:
        p.drawPath(funnel(b));
        break;
    case ScreeningGlyph::FilterOff:
        p.drawPath(funnel(b));
        p.drawLine(QPointF(b.left() + b.width() * 0.14, b.top() + b.height() * 0.12),
                   QPointF(b.right() - b.width() * 0.14, b.bottom() - b.height() * 0.1));
        break;
    case ScreeningGlyph::Help: {
        const QRectF c = b.adjusted(b.width() * 0.1, b.height() * 0.1, -b.width() * 0.1, -b.height() * 0.1);
        p.drawEllipse(c);
        QPainterPath q;
        q.moveTo(c.center().x() - c.width() * 0.16, c.top() + c.height() * 0.36);
        q.cubicTo(c.center().x() - c.width() * 0.16, c.top() + c.height() * 0.16, c.center().x() + c.width() * 0.2,
                  c.top() + c.height() * 0.16, c.center().x() + c.width() * 0.18, c.top() + c.height() * 0.38);
        q.cubicTo(c.center().x() + c.width() * 0.16, c.top() + c.height() * 0.52, c.center().x(), c.top() + c.height() * 0.5,
                  c.center().x(), c.top() + c.height() * 0.64);
        p.drawPath(q);
        // The dot is a filled disc without an outline, so brush and pen swap roles; restore()
        // below gives the caller's settings back.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.center().x(), c.top() + c.height() * 0.78), stroke * 0.6, stroke * 0.6);
        break;
    }
    case ScreeningGlyph::Search:
        paintMaterialIcon(p, b, "search", color);
        break;
    case ScreeningGlyph::Chart: {
        const double base = b.bottom() - b.height() * 0.16;
        p.drawLine(QPointF(b.left() + b.width() * 0.14, base), QPointF(b.right() - b.width() * 0.14, base));
        const double w = b.width() * 0.14;
        const double xs[] = {0.26, 0.46, 0.66};
        const double hs[] = {0.3, 0.55, 0.42};
        // The bars are single strokes centred at 0.33, 0.53 and 0.73 of the width, and start a
        // tenth of the height above the baseline.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(b.left() + b.width() * xs[i] + w / 2, base - b.height() * 0.1),
                       QPointF(b.left() + b.width() * xs[i] + w / 2, base - b.height() * (0.1 + hs[i])));
        break;
    }
    }
    p.restore();
}

QIcon screeningIcon(ScreeningGlyph glyph, const QColor& color, int size)
{
    return paintedIcon(size, [&](QPainter& p, const QRectF& box) { drawScreeningGlyph(p, box, glyph, color); });
}

} // namespace tavo
