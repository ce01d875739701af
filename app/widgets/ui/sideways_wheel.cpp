/*
 * Turns a wheel event into movement of a scroll area's horizontal bar.
 */
#include "widgets/ui/sideways_wheel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace tavo {

void scrollSideways(QScrollArea* area, QWheelEvent* event)
{
    QScrollBar* bar = area->horizontalScrollBar();
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (bar->maximum() <= bar->minimum() || delta == 0) {
        event->ignore();
        return;
    }
    // A delta of 120 lowers the value by 60; setValue clamps at the ends.
    bar->setValue(bar->value() - delta / 2);
    event->accept();
}

} // namespace tavo
