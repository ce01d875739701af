/*
 * Draws the guide's icons as vectors inside a given box, or renders one into a transparent pixmap.
 * A description's icon value is mapped to a GuideIcon, which drawGuideIcon either passes to
 * paintMaterialIcon as a named glyph or builds from shapes placed at fractions of the box, so the
 * same numbers serve any size. The painter's state is saved before and restored after, and each
 * case starts from the same round-capped pen with no brush.
 */
#include "strategy/ui/strategy_guide_icons.h"

#include "widgets/ui/material_icon.h"
#include "widgets/ui/icon_geometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>

namespace tavo {

namespace {

using icon_geometry::at;
using icon_geometry::part;

// A five-pointed star centred at c.
QPainterPath star(QPointF c, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        // Steps of 36 degrees from -90, which points up because y grows downwards: i = 1 is an
        // inner corner at -54 degrees, i = 2 the next tip at -18.
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

GuideIcon guideIconOf(StrategyDescriptionIcon icon)
{
    switch (icon) {
    case StrategyDescriptionIcon::Sparkle:
        return GuideIcon::Sparkle;
    case StrategyDescriptionIcon::Medal:
        return GuideIcon::Medal;
    case StrategyDescriptionIcon::TrendingUp:
        return GuideIcon::TrendingUp;
    case StrategyDescriptionIcon::BarChart:
        return GuideIcon::BarChart;
    case StrategyDescriptionIcon::Bolt:
        return GuideIcon::Bolt;
    }
    // Reached only by a value not listed above. Without a default label, a compiler can still warn
    // about an enumerator the switch lacks.
    return GuideIcon::Bolt;
}

void drawGuideIcon(QPainter& p, const QRectF& b, GuideIcon icon, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // One eleventh of the width but at least 1.2: a box of 22 gets a stroke of 2, and below about
    // 13 the floor keeps lines from fading.
    const qreal stroke = std::max<qreal>(1.2, b.width() / 11);
    const QPen pen(c, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case GuideIcon::Sparkle:
        paintMaterialIcon(p, b, "auto_awesome", c);
        break;
    case GuideIcon::Info:
        paintMaterialIcon(p, b, "info_outline", c);
        break;
    case GuideIcon::Shield:
        paintMaterialIcon(p, b.adjusted(b.width() * 0.1, b.height() * 0.06, -b.width() * 0.1, -b.height() * 0.06), "verified_user", c);
        break;
    case GuideIcon::Medal: {
        // Two ribbons and a round medal with a star.
        QPainterPath ribbons;
        ribbons.moveTo(at(b, 0.3, 0.08));
        ribbons.lineTo(at(b, 0.44, 0.42));
        ribbons.moveTo(at(b, 0.7, 0.08));
        ribbons.lineTo(at(b, 0.56, 0.42));
        p.drawPath(ribbons);
        // The ring has its centre at (0.5, 0.62) and radius 0.26, so the ribbon ends at y 0.42
        // fall just inside it and leave no gap.
        const QRectF disc = part(b, 0.24, 0.36, 0.52, 0.52);
        p.drawEllipse(disc);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(star(disc.center(), disc.width() * 0.27, disc.width() * 0.11));
        break;
    }
    case GuideIcon::TrendingUp: {
        QPainterPath line;
        line.moveTo(at(b, 0.1, 0.74));
        line.lineTo(at(b, 0.38, 0.46));
        line.lineTo(at(b, 0.56, 0.62));
        line.lineTo(at(b, 0.88, 0.28));
        p.drawPath(line);
        QPainterPath head;
        head.moveTo(at(b, 0.66, 0.26));
        head.lineTo(at(b, 0.9, 0.26));
        head.lineTo(at(b, 0.9, 0.5));
        p.drawPath(head);
        break;
    }
    case GuideIcon::BarChart: {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The three bars share a baseline: each top plus its height gives 0.86, as in 0.14 + 0.72.
        // A new height needs a matching top.
        const qreal w = 0.16;
        p.drawRoundedRect(part(b, 0.16, 0.5, w, 0.36), b.width() * 0.03, b.width() * 0.03);
        p.drawRoundedRect(part(b, 0.42, 0.14, w, 0.72), b.width() * 0.03, b.width() * 0.03);
        p.drawRoundedRect(part(b, 0.68, 0.34, w, 0.52), b.width() * 0.03, b.width() * 0.03);
        break;
    }
    case GuideIcon::Bolt: {
        QPainterPath bolt;
        bolt.moveTo(at(b, 0.58, 0.06));
        bolt.lineTo(at(b, 0.22, 0.56));
        bolt.lineTo(at(b, 0.48, 0.56));
        bolt.lineTo(at(b, 0.4, 0.94));
        bolt.lineTo(at(b, 0.78, 0.42));
        bolt.lineTo(at(b, 0.52, 0.42));
        bolt.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(bolt);
        break;
    }
    case GuideIcon::Psychology: {
        // A head in profile facing right, with a gear-like mark where the thought is.
        QPainterPath head;
        // The path stays open between its ends at y 0.9, which leaves the neck without a bottom
        // line; closing it would draw one.
        head.moveTo(at(b, 0.36, 0.9));
        head.lineTo(at(b, 0.36, 0.74));
        head.cubicTo(at(b, 0.18, 0.64), at(b, 0.12, 0.46), at(b, 0.18, 0.32));
        head.cubicTo(at(b, 0.26, 0.12), at(b, 0.5, 0.06), at(b, 0.66, 0.12));
        head.cubicTo(at(b, 0.82, 0.18), at(b, 0.86, 0.36), at(b, 0.82, 0.46));
        head.lineTo(at(b, 0.9, 0.6));
        head.lineTo(at(b, 0.8, 0.62));
        head.lineTo(at(b, 0.8, 0.76));
        head.lineTo(at(b, 0.64, 0.76));
        head.lineTo(at(b, 0.64, 0.9));
        p.drawPath(head);
        p.drawEllipse(QRectF(at(b, 0.38, 0.28), QSizeF(b.width() * 0.2, b.height() * 0.2)));
        break;
    }
    case GuideIcon::Calendar: {
        const QRectF page = part(b, 0.14, 0.2, 0.72, 0.68);
        p.drawRoundedRect(page, b.width() * 0.07, b.width() * 0.07);
        p.drawLine(at(b, 0.14, 0.4), at(b, 0.86, 0.4));
        p.drawLine(at(b, 0.34, 0.1), at(b, 0.34, 0.28));
        p.drawLine(at(b, 0.66, 0.1), at(b, 0.66, 0.28));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The ellipse's rectangle starts at its top left corner, so half the diameter is taken off
        // to centre each dot on its x.
        const qreal d = b.width() * 0.1;
        for (qreal x : {0.32, 0.5, 0.68})
            p.drawEllipse(QRectF(at(b, x, 0.6) - QPointF(d / 2, d / 2), QSizeF(d, d)));
        break;
    }
    case GuideIcon::Hub: {
        // A centre joined to three nodes.
        const QPointF centre = at(b, 0.5, 0.52);
        const QPointF nodes[] = {at(b, 0.5, 0.14), at(b, 0.17, 0.78), at(b, 0.83, 0.78)};
        for (const QPointF& n : nodes)
            p.drawLine(centre, n);
        // The discs come after the spokes so that they cover the line ends.
        p.setBrush(c);
        const qreal r = b.width() * 0.11;
        p.drawEllipse(centre, r * 1.3, r * 1.3);
        for (const QPointF& n : nodes)
            p.drawEllipse(n, r, r);
        break;
    }
    case GuideIcon::Gavel: {
        // A hammer head at an angle over its block.
        p.save();
        p.translate(at(b, 0.42, 0.38));
        p.rotate(-40);
        const qreal u = b.width();
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(-u * 0.22, -u * 0.12, u * 0.44, u * 0.24), u * 0.04, u * 0.04);
        // The handle starts at 0.1, inside the head that ends at 0.12, so no seam shows between
        // them.
        p.drawRect(QRectF(-u * 0.045, u * 0.1, u * 0.09, u * 0.46));
        p.restore();
        p.setPen(pen);
        p.drawLine(at(b, 0.5, 0.9), at(b, 0.92, 0.9));
        break;
    }
    }
    p.restore();
}

QPixmap guideIconPixmap(GuideIcon icon, const QColor& color, int size)
{
    // With a ratio of 2, a size of 18 gives 36 by 36 pixels while the painter still works in an 18
    // by 18 box. The ratio must be set before the painter opens, and the fill is needed because a
    // new pixmap's contents are undefined.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawGuideIcon(p, QRectF(0, 0, size, size), icon, color);
    return pixmap;
}

} // namespace tavo
