/*
 * Draws small glyphs from strokes and fills whose points are fractions of a box, so the same
 * numbers serve whatever size is asked for. drawBacktestIcon paints straight onto the caller's
 * painter, and backtestIcon wraps that drawing into a QIcon. The tune and refresh glyphs are
 * handed to the shared Material icon painter instead.
 */
#include "backtest/ui/backtest_icons.h"

#include "widgets/ui/icon_geometry.h"
#include "widgets/ui/line_icons.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPixmap>
#include <algorithm>

namespace tavo {

using icon_geometry::at;
using icon_geometry::part;

// Sets up one round-capped pen and no brush for all glyphs; a case that needs a fill changes them
// itself. The save and restore pair keeps those changes from reaching the caller's painter.
void drawBacktestIcon(QPainter& p, const QRectF& b, BacktestIcon icon, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The line grows with the box but never gets thinner than 1.2: a 24 wide box gives 2, a 12
    // wide one would give 1 and is raised to 1.2.
    const qreal stroke = std::max<qreal>(1.2, b.width() / 12);
    p.setPen(QPen(c, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case BacktestIcon::Pencil: {
        QPainterPath body;
        body.moveTo(at(b, 0.2, 0.8));
        body.lineTo(at(b, 0.24, 0.62));
        body.lineTo(at(b, 0.68, 0.18));
        body.lineTo(at(b, 0.82, 0.32));
        body.lineTo(at(b, 0.38, 0.76));
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(at(b, 0.58, 0.28), at(b, 0.72, 0.42));
        break;
    }
    case BacktestIcon::Calendar: {
        const qreal r = b.width() * 0.08;
        p.drawRoundedRect(part(b, 0.14, 0.22, 0.72, 0.64), r, r);
        p.drawLine(at(b, 0.14, 0.42), at(b, 0.86, 0.42));
        p.drawLine(at(b, 0.34, 0.12), at(b, 0.34, 0.3));
        p.drawLine(at(b, 0.66, 0.12), at(b, 0.66, 0.3));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const qreal d = b.width() * 0.1;
        // Half the diameter is taken off so that each dot is centred on its point; in a 20 wide
        // box the dots are 2 across.
        for (const qreal x : {0.34, 0.5, 0.66})
            p.drawEllipse(QRectF(at(b, x, 0.6) - QPointF(d / 2, d / 2), QSizeF(d, d)));
        break;
    }
    case BacktestIcon::Play: {
        QPainterPath tri;
        tri.moveTo(at(b, 0.3, 0.18));
        tri.lineTo(at(b, 0.82, 0.5));
        tri.lineTo(at(b, 0.3, 0.82));
        tri.closeSubpath();
        // The pen stays on here, so its round joins soften the corners of the filled triangle;
        // DropDown switches it off and keeps sharp ones.
        p.setBrush(c);
        p.drawPath(tri);
        break;
    }
    case BacktestIcon::AddCircle:
        p.drawEllipse(part(b, 0.12, 0.12, 0.76, 0.76));
        p.drawLine(at(b, 0.5, 0.32), at(b, 0.5, 0.68));
        p.drawLine(at(b, 0.32, 0.5), at(b, 0.68, 0.5));
        break;
    case BacktestIcon::ArrowUp:
        p.drawLine(at(b, 0.5, 0.2), at(b, 0.5, 0.82));
        p.drawLine(at(b, 0.24, 0.46), at(b, 0.5, 0.2));
        p.drawLine(at(b, 0.76, 0.46), at(b, 0.5, 0.2));
        break;
    case BacktestIcon::DropDown: {
        QPainterPath tri;
        tri.moveTo(at(b, 0.26, 0.4));
        tri.lineTo(at(b, 0.74, 0.4));
        tri.lineTo(at(b, 0.5, 0.66));
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(tri);
        break;
    }
    case BacktestIcon::Tune:
        paintMaterialIcon(p, b, "tune", c);
        break;
    case BacktestIcon::Refresh:
        paintMaterialIcon(p, b, "refresh", c);
        break;
    case BacktestIcon::Close:
        p.drawLine(at(b, 0.28, 0.28), at(b, 0.72, 0.72));
        p.drawLine(at(b, 0.72, 0.28), at(b, 0.28, 0.72));
        break;
    case BacktestIcon::ChevronLeft:
        p.drawPolyline(QPolygonF({at(b, 0.62, 0.24), at(b, 0.36, 0.5), at(b, 0.62, 0.76)}));
        break;
    case BacktestIcon::ChevronRight:
        p.drawPolyline(QPolygonF({at(b, 0.38, 0.24), at(b, 0.64, 0.5), at(b, 0.38, 0.76)}));
        break;
    }
    p.restore();
}

QIcon backtestIcon(BacktestIcon icon, const QColor& color, int size)
{
    // The lambda holds the arguments by reference, so it must not be kept beyond this call.
    return paintedIcon(size, [&](QPainter& p, const QRectF& box) { drawBacktestIcon(p, box, icon, color); });
}

} // namespace tavo
