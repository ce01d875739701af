/*
 * Paints a bar 4 px thick, centred across whatever width the layout gives a strip of fixed height.
 */
#include "widgets/ui/sheet_drag_handle.h"

#include <QPainter>

namespace tavo {

SheetDragHandle::SheetDragHandle(const QColor& color, qreal barWidth, qreal barTop, int height, QWidget* parent)
    : QWidget(parent), m_color(color), m_barWidth(barWidth), m_barTop(barTop)
{
    setFixedHeight(height);
}

void SheetDragHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // A radius of 2, half the thickness, makes the ends round.
    p.drawRoundedRect(QRectF(width() / 2.0 - m_barWidth / 2, m_barTop, m_barWidth, 4), 2, 2);
}

} // namespace tavo
