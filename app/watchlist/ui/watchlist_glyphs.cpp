/*
 * Draws each watchlist glyph as strokes or a filled shape on a 24 by 24 grid, which one lambda
 * maps into the target box. drawWatchGlyph saves and restores the painter, so callers keep their
 * pen, brush and hints. watchGlyphIcon runs the same drawing into a transparent pixmap to make an
 * icon.
 */
#include "watchlist/ui/watchlist_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace tavo {

namespace {

// The points are in grid units and go through the caller's mapping, so all three folder glyphs
// share this shape at any size.
QPainterPath folderOutline(const std::function<QPointF(double, double)>& at)
{
    QPainterPath folder;
    folder.moveTo(at(3, 6));
    folder.lineTo(at(9.5, 6));
    folder.lineTo(at(11.5, 8.2));
    folder.lineTo(at(21, 8.2));
    folder.lineTo(at(21, 19));
    folder.lineTo(at(3, 19));
    folder.closeSubpath();
    return folder;
}

} // namespace

void drawWatchGlyph(QPainter& p, const QRectF& box, WatchGlyph glyph, const QColor& color)
{
    // The scale comes from the width alone, so the box should be square; in a wider than high one
    // the glyph runs past the bottom.
    const double unit = box.width() / 24.0;
    auto at = [&](double x, double y) { return QPointF(box.left() + x * unit, box.top() + y * unit); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke scales with the glyph but stays at least 1 wide: a box of 24 gives 1.7, while one
    // of 12 would give 0.85 and gets 1.
    QPen pen(color, std::max(1.0, 1.7 * unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case WatchGlyph::Folder:
        p.drawPath(folderOutline(at));
        break;
    case WatchGlyph::NewFolder:
        p.drawPath(folderOutline(at));
        p.drawLine(at(12, 10.8), at(12, 16.4));
        p.drawLine(at(9.2, 13.6), at(14.8, 13.6));
        break;
    case WatchGlyph::SharedFolder: {
        p.drawPath(folderOutline(at));
        p.drawEllipse(QRectF(at(10.3, 10.2), at(13.7, 13.6)));
        QPainterPath shoulders;
        shoulders.moveTo(at(8.6, 17.2));
        shoulders.cubicTo(at(9.2, 15.2), at(14.8, 15.2), at(15.4, 17.2));
        p.drawPath(shoulders);
        break;
    }
    case WatchGlyph::ListCheck:
        p.drawLine(at(4, 6.5), at(14, 6.5));
        p.drawLine(at(4, 11.5), at(14, 11.5));
        p.drawLine(at(4, 16.5), at(10, 16.5));
        p.drawLine(at(13.5, 16), at(16, 18.5));
        p.drawLine(at(16, 18.5), at(21, 13));
        break;
    case WatchGlyph::Plus:
        p.drawLine(at(12, 5), at(12, 19));
        p.drawLine(at(5, 12), at(19, 12));
        break;
    case WatchGlyph::DropDown: {
        // This glyph is filled instead of stroked; the restore at the end undoes the change of pen
        // and brush.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath tri;
        tri.moveTo(at(6.5, 9.5));
        tri.lineTo(at(17.5, 9.5));
        tri.lineTo(at(12, 15.5));
        tri.closeSubpath();
        p.drawPath(tri);
        break;
    }
    case WatchGlyph::Edit: {
        QPainterPath pencil;
        pencil.moveTo(at(4.5, 19.5));
        pencil.lineTo(at(5.3, 15.6));
        pencil.lineTo(at(15.6, 5.3));
        pencil.lineTo(at(18.7, 8.4));
        pencil.lineTo(at(8.4, 18.7));
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(at(13.4, 7.5), at(16.5, 10.6));
        p.drawLine(at(12.5, 19.5), at(19.5, 19.5));
        break;
    }
    case WatchGlyph::Trash: {
        p.drawLine(at(4.5, 6.5), at(19.5, 6.5));
        QPainterPath lid;
        lid.moveTo(at(9.5, 6.5));
        lid.lineTo(at(9.5, 4.5));
        lid.lineTo(at(14.5, 4.5));
        lid.lineTo(at(14.5, 6.5));
        p.drawPath(lid);
        // The bin's path stays open at the top, where the bar drawn first closes it.
        QPainterPath bin;
        bin.moveTo(at(6.3, 6.5));
        bin.lineTo(at(7.3, 19.5));
        bin.lineTo(at(16.7, 19.5));
        bin.lineTo(at(17.7, 6.5));
        p.drawPath(bin);
        p.drawLine(at(10.2, 10), at(10.4, 16));
        p.drawLine(at(13.8, 10), at(13.6, 16));
        break;
    }
    }
    p.restore();
}

QIcon watchGlyphIcon(WatchGlyph glyph, const QColor& color, int size)
{
    QPixmap pm(size * 2, size * 2);
    // With the ratio set, painting uses logical units: size 18 gives a pixmap of 36 by 36 pixels,
    // yet the box is still 18 wide.
    pm.setDevicePixelRatio(2);
    // A new pixmap's content is undefined until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawWatchGlyph(p, QRectF(0, 0, size, size), glyph, color);
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

} // namespace tavo
