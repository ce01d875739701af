/*
 * Decides once per window between real translucency and an opaque window cut by a mask, and
 * records the choice in a dynamic property that can be queried later. In the masked case a helper
 * object, owned by the window, listens to its events and recomputes the mask from the shape
 * function.
 */
#include "theme/ui/window_shape.h"

#include "platform/compositing.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace tavo {

namespace {

constexpr const char* kMaskedProperty = "tavoMaskedWindow";

class ShapeKeeper : public QObject {
public:
    void reapply() { apply(); }

    ShapeKeeper(QWidget* window, WindowShape shape) : QObject(window), m_window(window), m_shape(std::move(shape))
    {
        // Being the window's child, the keeper dies with it, so m_window needs no null check.
        window->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // On a resize the widget already has its new size when the filter runs. The event is
        // passed on, not consumed.
        if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        // An empty window gets no mask yet; the next resize or show brings one.
        if (m_window->size().isEmpty())
            return;
        const QPainterPath path = m_shape(m_window);
        // The path is rounded to whole pixels, so masked edges are hard, not antialiased.
        m_window->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

    QWidget* m_window;
    WindowShape m_shape;
};

} // namespace

void prepareShapedWindow(QWidget* window, WindowShape shape)
{
    if (Compositing::instance().isActive()) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setProperty(kMaskedProperty, false);
        return;
    }
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    window->setProperty(kMaskedProperty, true);
    new ShapeKeeper(window, std::move(shape));
}

void updateWindowShape(QWidget* window)
{
    if (!window)
        return;
    // ShapeKeeper has no Q_OBJECT, hence dynamic_cast instead of qobject_cast.
    for (QObject* child : window->children())
        if (auto* keeper = dynamic_cast<ShapeKeeper*>(child))
            keeper->reapply();
}

WindowShape roundedWindowShape(qreal inset, qreal radius)
{
    return [inset, radius](const QWidget* w) {
        QPainterPath p;
        p.addRoundedRect(QRectF(w->rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
        return p;
    };
}

bool isMaskedWindow(const QWidget* window)
{
    return window && window->property(kMaskedProperty).toBool();
}

} // namespace tavo
