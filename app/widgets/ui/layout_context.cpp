#include "widgets/ui/layout_context.h"

#include "widgets/display_feature_overrides.h"

#include <QWidget>

namespace tavo {

LayoutContext layoutContextOf(const QWidget* widget)
{
    LayoutContext c;
    if (widget) {
        const QWidget* w = widget->window();
        c.windowSize = QSizeF(w->size());
    }
    // A desktop window reports no features of its own; the overrides come after them.
    c.features = DisplayFeatureOverrides::merged(c.features, DisplayFeatureOverrides::instance().value());
    return c;
}

} // namespace tavo
