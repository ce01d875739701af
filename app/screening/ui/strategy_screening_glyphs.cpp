/*
 * Paints small line icons straight from vector paths, so they stay sharp at the sizes and colours
 * a caller picks. The drawing function works in fractions of the target box and puts the painter
 * back as it found it. The icon function wraps the same drawing in a callback for paintedIcon, so
 * a glyph painted directly and one used as an icon share their shape.
 */
#include "screening/ui/strategy_screening_glyphs.h"

#include "widgets/ui/line_icons.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tavo {

void drawStrategyScreeningGlyph(QPainter& p, const QRectF& b, StrategyScreeningGlyph glyph, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A twelfth of the width, but at least 1.2: a box 24 wide gets a stroke of 2, while one 12
    // wide would get 1.0 and is raised to 1.2.
    const double stroke = std::max(1.2, b.width() / 12);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Maps fractions of the box to painter coordinates: in a box 20 wide starting at x = 5, an x
    // of 0.5 gives 15.
    const auto at = [&b](double x, double y) { return QPointF(b.left() + b.width() * x, b.top() + b.height() * y); };
    switch (glyph) {
    case StrategyScreeningGlyph::Bulb: {
        QPainterPath bulb;
        bulb.moveTo(at(0.38, 0.68));
        bulb.cubicTo(at(0.38, 0.56), at(0.2, 0.5), at(0.2, 0.36));
        bulb.cubicTo(at(0.2, 0.18), at(0.34, 0.08), at(0.5, 0.08));
        bulb.cubicTo(at(0.66, 0.08), at(0.8, 0.18), at(0.8, 0.36));
        bulb.cubicTo(at(0.8, 0.5), at(0.62, 0.56), at(0.62, 0.68));
        bulb.closeSubpath();
        p.drawPath(bulb);
        p.drawLine(at(0.4, 0.8), at(0.6, 0.8));
        p.drawLine(at(0.44, 0.92), at(0.56, 0.92));
        break;
    }
    case StrategyScreeningGlyph::Book: {
        QPainterPath book;
        book.moveTo(at(0.5, 0.26));
        book.cubicTo(at(0.4, 0.18), at(0.24, 0.16), at(0.1, 0.2));
        book.lineTo(at(0.1, 0.82));
        book.cubicTo(at(0.24, 0.78), at(0.4, 0.8), at(0.5, 0.88));
        book.cubicTo(at(0.6, 0.8), at(0.76, 0.78), at(0.9, 0.82));
        book.lineTo(at(0.9, 0.2));
        book.cubicTo(at(0.76, 0.16), at(0.6, 0.18), at(0.5, 0.26));
        p.drawPath(book);
        p.drawLine(at(0.5, 0.26), at(0.5, 0.88));
        break;
    }
    case StrategyScreeningGlyph::Mosaic: {
        const double s = 0.34;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                // Cells start at 0.12 and 0.54 and span 0.34, which leaves a gap of 0.08 between
                // them and 0.12 at both edges.
                const QRectF cell(at(0.12 + i * 0.42, 0.12 + j * 0.42), QSizeF(b.width() * s, b.height() * s));
                // Fills the two cells on the main diagonal and outlines the others.
                if ((i + j) % 2 == 0) {
                    p.setBrush(color);
                    p.drawRoundedRect(cell, 1.5, 1.5);
                    p.setBrush(Qt::NoBrush);
                } else {
                    p.drawRoundedRect(cell, 1.5, 1.5);
                }
            }
        break;
    }
    case StrategyScreeningGlyph::Notes:
        p.drawRoundedRect(QRectF(at(0.16, 0.1), at(0.84, 0.9)), 2, 2);
        p.drawLine(at(0.3, 0.32), at(0.7, 0.32));
        p.drawLine(at(0.3, 0.5), at(0.7, 0.5));
        p.drawLine(at(0.3, 0.68), at(0.56, 0.68));
        break;
    case StrategyScreeningGlyph::Pen: {
        QPainterPath pen;
        pen.moveTo(at(0.16, 0.84));
        pen.lineTo(at(0.2, 0.64));
        pen.lineTo(at(0.66, 0.18));
        pen.lineTo(at(0.82, 0.34));
        pen.lineTo(at(0.36, 0.8));
        pen.closeSubpath();
        p.drawPath(pen);
        p.drawLine(at(0.56, 0.28), at(0.72, 0.44));
        break;
    }
    }
    p.restore();
}

QIcon strategyScreeningIcon(StrategyScreeningGlyph glyph, const QColor& color, int size)
{
    // Copies glyph and colour into the callback, so it holds no reference to the caller's colour.
    return paintedIcon(size, [glyph, color](QPainter& p, const QRectF& box) { drawStrategyScreeningGlyph(p, box, glyph, color); });
}

} // namespace tavo
