/*
 * Supplies two colours that depend on dark mode and a focus ring that leaves the painter's state
 * unchanged.
 */
#include "shell/ui/shell_style.h"

#include <QPainter>

namespace tavo::shellstyle {

QColor strongText(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFE2E8F0 : 0xFF1E293B);
}

QColor hoverTint(bool dark)
{
    return dark ? QColor(255, 255, 255, 14) : QColor(100, 116, 139, 22);
}

void paintFocusRing(QPainter& painter, const QRectF& box, qreal radius, const ThemeTokens& tokens)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(tokens.primary, 0.85), 2));
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the ring inside the box.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace tavo::shellstyle
