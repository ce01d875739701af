/*
 * Turns a drawing function into an icon by way of a transparent pixmap.
 */
#include "widgets/ui/line_icons.h"

#include <QPainter>
#include <QPixmap>

namespace tavo {

QIcon paintedIcon(int size, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    // A size of 16 gives 32 × 32 pixels, while `draw` still works in 0..16.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    draw(p, QRectF(0, 0, size, size));
    p.end();
    return QIcon(pixmap);
}

} // namespace tavo
