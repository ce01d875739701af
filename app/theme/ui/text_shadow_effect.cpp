#include "theme/ui/text_shadow_effect.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace tavo {

void applyTextShadows(QWidget* widget, const ThemeTextStyle& style)
{
    auto* current = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
    if (style.shadows.isEmpty()) {
        if (current)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!current) {
        if (widget->graphicsEffect())
            return; // another effect owns the widget
        current = new QGraphicsDropShadowEffect(widget);
        widget->setGraphicsEffect(current);
    }
    const TextShadow& s = style.shadows.first();
    current->setColor(s.color);
    current->setOffset(s.offset);
    current->setBlurRadius(s.blurRadius * 2); // a CSS blur radius is about half Qt's
}

} // namespace tavo
