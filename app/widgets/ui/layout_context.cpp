#include "widgets/ui/layout_context.h"

#include <QWidget>

namespace tavo {

LayoutContext layoutContextOf(const QWidget* widget)
{
    LayoutContext c;
    if (widget) {
        const QWidget* w = widget->window();
        c.windowSize = QSizeF(w->size());
    }
    return c;
}

} // namespace tavo
