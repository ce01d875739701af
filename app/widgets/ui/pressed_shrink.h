#pragma once
// Buttons that shrink slightly about their centre while pressed: call before painting.
#include <QPainter>
#include <QWidget>

namespace tavo {

inline void shrinkWhilePressed(QPainter& painter, const QWidget& button, bool down, qreal scale)
{
    if (!down || scale == 1.0)
        return;
    const QPointF centre = QRectF(button.rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

} // namespace tavo
