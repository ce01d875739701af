/*
 * Draws the strategy screens' icons in one colour inside a given box and wraps them as a QIcon on
 * request. strategyIcon hands drawStrategyIcon to paintedIcon as a callback, so both routes share
 * the same shapes. Some glyphs go to paintMaterialIcon by name, the others are built from
 * fractions of the box, and the caller's painter state is restored at the end.
 */
#include "strategy/ui/strategy_icons.h"

#include "widgets/ui/line_icons.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/icon_geometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavo {

namespace {

using icon_geometry::at;
using icon_geometry::part;

// Shared by the filled and the outlined house. The roof runs from 0.12 to 0.88, past the walls at
// 0.22 and 0.78, which forms the eaves.
QPainterPath houseOutline(const QRectF& b)
{
    QPainterPath path;
    path.moveTo(at(b, 0.5, 0.12));
    path.lineTo(at(b, 0.88, 0.46));
    path.lineTo(at(b, 0.78, 0.46));
    path.lineTo(at(b, 0.78, 0.86));
    path.lineTo(at(b, 0.22, 0.86));
    path.lineTo(at(b, 0.22, 0.46));
    path.lineTo(at(b, 0.12, 0.46));
    path.closeSubpath();
    return path;
}

} // namespace

void drawStrategyIcon(QPainter& p, const QRectF& b, StrategyIcon icon, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max<qreal>(1.2, b.width() / 12);
    p.setPen(QPen(c, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case StrategyIcon::Tree: {
        // A root box with two branches, as a rule tree reads.
        const qreal r = b.width() * 0.06;
        p.drawRoundedRect(part(b, 0.1, 0.1, 0.32, 0.26), r, r);
        p.drawRoundedRect(part(b, 0.58, 0.38, 0.32, 0.24), r, r);
        p.drawRoundedRect(part(b, 0.58, 0.7, 0.32, 0.22), r, r);
        // The trunk leaves the root's bottom edge at its middle, x 0.26. The branches meet the
        // boxes at half height: 0.38 + 0.12 = 0.5 and 0.7 + 0.11 = 0.81.
        QPainterPath branch;
        branch.moveTo(at(b, 0.26, 0.36));
        branch.lineTo(at(b, 0.26, 0.81));
        branch.lineTo(at(b, 0.58, 0.81));
        branch.moveTo(at(b, 0.26, 0.5));
        branch.lineTo(at(b, 0.58, 0.5));
        p.drawPath(branch);
        break;
    }
    case StrategyIcon::Home: {
        // Filled, with the door left open (odd-even fill) so any background shows through.
        QPainterPath house = houseOutline(b);
        house.addRect(part(b, 0.42, 0.6, 0.16, 0.26));
        // The door lies inside both outlines, so it counts as crossed twice and stays empty. The
        // pen is still on and narrows it: in a box of 24, the door's 3.84 loses a stroke of 2.
        house.setFillRule(Qt::OddEvenFill);
        p.setBrush(c);
        p.drawPath(house);
        break;
    }
    case StrategyIcon::AddHome: {
        p.drawPath(houseOutline(b));
        p.drawLine(at(b, 0.5, 0.5), at(b, 0.5, 0.76));
        p.drawLine(at(b, 0.37, 0.63), at(b, 0.63, 0.63));
        break;
    }
    case StrategyIcon::Search:
        paintMaterialIcon(p, b.adjusted(b.width() * 0.08, b.height() * 0.08, -b.width() * 0.08, -b.height() * 0.08), "search", c);
        break;
    case StrategyIcon::Conditions:
        paintMaterialIcon(p, b, "tune", c);
        break;
    case StrategyIcon::Trash:
        paintMaterialIcon(p, b, "delete_outline", c);
        break;
    case StrategyIcon::Add:
        p.setPen(QPen(c, stroke * 1.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(b, 0.5, 0.18), at(b, 0.5, 0.82));
        p.drawLine(at(b, 0.18, 0.5), at(b, 0.82, 0.5));
        break;
    case StrategyIcon::Radar: {
        // Two rings, a sweep from the centre and the blip it found.
        const QPointF centre = at(b, 0.5, 0.5);
        p.drawEllipse(centre, b.width() * 0.38, b.height() * 0.38);
        p.drawEllipse(centre, b.width() * 0.18, b.height() * 0.18);
        p.drawLine(centre, at(b, 0.78, 0.22));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(at(b, 0.66, 0.62), b.width() * 0.07, b.height() * 0.07);
        break;
    }
    case StrategyIcon::Play: {
        // A filled disc with the triangle cut out, so the row's fill shows through.
        QPainterPath disc;
        disc.addEllipse(part(b, 0.06, 0.06, 0.88, 0.88));
        QPainterPath arrow;
        // The triangle sits right of the middle on purpose: its centroid is at x (0.41 + 0.41 +
        // 0.71) / 3 = 0.51, so its weight looks centred in the disc.
        arrow.moveTo(at(b, 0.41, 0.3));
        arrow.lineTo(at(b, 0.71, 0.5));
        arrow.lineTo(at(b, 0.41, 0.7));
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(disc.subtracted(arrow));
        break;
    }
    }
    p.restore();
}

QIcon strategyIcon(StrategyIcon icon, const QColor& color, int size)
{
    // The lambda refers to this call's parameters, so it is valid only until this function returns
    // and must not be kept for later painting.
    return paintedIcon(size, [&](QPainter& p, const QRectF& box) { drawStrategyIcon(p, box, icon, color); });
}

} // namespace tavo
