/*
 * Draws small icons from coordinates on a 24 by 24 grid scaled to the given box.
 * drawStockActionGlyph() hands two glyphs to the material icon painter and strokes the others
 * itself, between save() and restore() so the caller's pen and brush survive. stockActionIcon()
 * runs the same drawing on a transparent pixmap.
 */
#include "stocks/ui/stock_action_glyphs.h"

#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace tavo {

namespace {

// Builds the closed outline that the three heart glyphs share, from the bottom tip up the left
// side to the notch at (12, 6.2) and down the right side. The mapping passed in turns grid units
// into painter coordinates.
QPainterPath heartPath(const std::function<QPointF(double, double)>& at)
{
    QPainterPath heart;
    heart.moveTo(at(12, 20.5));
    heart.cubicTo(at(5, 15.5), at(2.5, 12), at(2.5, 8.5));
    heart.cubicTo(at(2.5, 5.5), at(4.8, 3.5), at(7.5, 3.5));
    heart.cubicTo(at(9.4, 3.5), at(11, 4.6), at(12, 6.2));
    heart.cubicTo(at(13, 4.6), at(14.6, 3.5), at(16.5, 3.5));
    heart.cubicTo(at(19.2, 3.5), at(21.5, 5.5), at(21.5, 8.5));
    heart.cubicTo(at(21.5, 12), at(19, 15.5), at(12, 20.5));
    return heart;
}

} // namespace

void drawStockActionGlyph(QPainter& p, const QRectF& box, StockActionGlyph glyph, const QColor& color)
{
    if (glyph == StockActionGlyph::Copy) {
        paintMaterialIcon(p, box, "content_copy", color);
        return;
    }
    if (glyph == StockActionGlyph::Bell) {
        paintMaterialIcon(p, box, "notifications_none", color);
        return;
    }
    // The width sets the scale for both axes, so the box should be square. In a 48 px box s is 2:
    // grid point (12, 4.5) lands 24 px right of and 9 px below the corner, and the pen is 3.6 px
    // wide.
    const double s = box.width() / 24.0;
    const auto at = [&](double x, double y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case StockActionGlyph::Strategy: {
        // Two lobes of a brain with a seam and folds.
        QPainterPath left;
        left.moveTo(at(12, 4.5));
        left.cubicTo(at(9.5, 3), at(6, 4), at(6, 7));
        left.cubicTo(at(3.5, 7.5), at(3, 11), at(4.5, 12.5));
        left.cubicTo(at(3, 14.5), at(4.5, 18), at(7, 17.5));
        left.cubicTo(at(7.5, 20), at(11, 20.5), at(12, 19));
        p.drawPath(left);
        QPainterPath right;
        // Mirrors the left lobe about x = 12, each x becoming 24 - x (9.5 pairs with 14.5), so a
        // change to one lobe needs the same change in the other.
        right.moveTo(at(12, 4.5));
        right.cubicTo(at(14.5, 3), at(18, 4), at(18, 7));
        right.cubicTo(at(20.5, 7.5), at(21, 11), at(19.5, 12.5));
        right.cubicTo(at(21, 14.5), at(19.5, 18), at(17, 17.5));
        right.cubicTo(at(16.5, 20), at(13, 20.5), at(12, 19));
        p.drawPath(right);
        p.drawLine(at(12, 4.5), at(12, 19));
        p.drawLine(at(8, 10), at(10, 11.5));
        p.drawLine(at(16, 10), at(14, 11.5));
        p.drawLine(at(8.5, 15), at(10, 14));
        p.drawLine(at(15.5, 15), at(14, 14));
        break;
    }
    case StockActionGlyph::Target:
        p.drawEllipse(QRectF(at(3.5, 3.5), at(20.5, 20.5)));
        p.drawEllipse(QRectF(at(7.5, 7.5), at(16.5, 16.5)));
        // Set only after the two rings are drawn; earlier, they would be filled discs.
        p.setBrush(color);
        p.drawEllipse(QRectF(at(10.8, 10.8), at(13.2, 13.2)));
        break;
    case StockActionGlyph::MoveFile: {
        QPainterPath page;
        page.moveTo(at(14, 3));
        page.lineTo(at(6, 3));
        page.lineTo(at(6, 21));
        page.lineTo(at(18, 21));
        page.lineTo(at(18, 7));
        // Closing the path draws the slanted corner from (18, 7) back to (14, 3); the next subpath
        // adds the fold.
        page.closeSubpath();
        page.moveTo(at(14, 3));
        page.lineTo(at(14, 7));
        page.lineTo(at(18, 7));
        p.drawPath(page);
        p.drawLine(at(9, 14), at(15, 14));
        p.drawLine(at(12.5, 11.5), at(15, 14));
        p.drawLine(at(12.5, 16.5), at(15, 14));
        break;
    }
    case StockActionGlyph::Save: {
        QPainterPath disk;
        disk.moveTo(at(4, 4));
        disk.lineTo(at(17, 4));
        disk.lineTo(at(20, 7));
        disk.lineTo(at(20, 20));
        disk.lineTo(at(4, 20));
        disk.closeSubpath();
        p.drawPath(disk);
        p.drawRect(QRectF(at(8, 4), at(15, 9)));
        p.drawRect(QRectF(at(7.5, 13), at(16.5, 20)));
        break;
    }
    case StockActionGlyph::Heart:
        p.setBrush(color);
        p.drawPath(heartPath(at));
        break;
    case StockActionGlyph::HeartOutline:
        p.drawPath(heartPath(at));
        break;
    case StockActionGlyph::BrokenHeart: {
        p.drawPath(heartPath(at));
        QPainterPath crack;
        // Starts at the notch of heartPath(), so the two must move together.
        crack.moveTo(at(12, 6.2));
        crack.lineTo(at(10.4, 10));
        crack.lineTo(at(13.4, 12.4));
        crack.lineTo(at(11.4, 16.5));
        p.drawPath(crack);
        break;
    }
    case StockActionGlyph::Chevron:
        p.drawLine(at(9.5, 6), at(15.5, 12));
        p.drawLine(at(15.5, 12), at(9.5, 18));
        break;
    // Both were drawn and returned before the switch; the labels only complete the enum.
    case StockActionGlyph::Copy:
    case StockActionGlyph::Bell:
        break;
    }
    p.restore();
}

QIcon stockActionIcon(StockActionGlyph glyph, const QColor& color, int size)
{
    // A size of 18 gives 36 by 36 pixels, but the ratio of 2 keeps the painter's coordinates at 0
    // to 18.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawStockActionGlyph(p, QRectF(0, 0, size, size), glyph, color);
    p.end();
    return QIcon(pm);
}

} // namespace tavo
