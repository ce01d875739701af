/*
 * Collects work in a single gate object until a widget paints in an exposed window, or until a
 * second after the first request. The gate watches the application's events; the paint makes it
 * post itself a low-priority event, and that event or the timer opens it. Work then runs in the
 * order it was added.
 */
#include "shell/ui/after_first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace tavo {

namespace {

constexpr int kLongestWaitMs = 1000;
const QEvent::Type kOpenEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class FirstFrameGate : public QObject {
public:
    static FirstFrameGate& instance()
    {
        static auto* gate = new FirstFrameGate;
        return *gate;
    }

    void add(std::function<void()> work)
    {
        // Once open, work still goes through the event loop, so add() returns before it runs.
        if (m_open) {
            QTimer::singleShot(0, qApp, std::move(work));
            return;
        }
        m_work.push_back(std::move(work));
        if (!m_watching) {
            m_watching = true;
            QCoreApplication::instance()->installEventFilter(this);
            QTimer::singleShot(kLongestWaitMs, this, [this] { open(); });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && isOnScreen(static_cast<QWidget*>(watched))) {
            // Run when this paint pass has been flushed to the screen, after everything else
            // already waiting in the event queue.
            QCoreApplication::instance()->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(kOpenEvent), Qt::LowEventPriority);
        }
        // The filter only watches; returning true would swallow the event.
        return false;
    }

    bool event(QEvent* event) override
    {
        if (event->type() != kOpenEvent)
            return QObject::event(event);
        open();
        return true;
    }

private:
    // Widgets painted into an image (shadows, measurements) are not a frame on the screen.
    static bool isOnScreen(QWidget* widget)
    {
        const QWindow* window = widget->window()->windowHandle();
        return widget->isVisible() && window && window->isExposed();
    }

    FirstFrameGate() : QObject(QCoreApplication::instance()) {}

    void open()
    {
        // The posted event and the timer can both arrive here; the second one finds nothing to do.
        if (m_open)
            return;
        // Set before the loop, so work that requests more work gets a timer instead of joining a
        // list that is not run again.
        m_open = true;
        QCoreApplication::instance()->removeEventFilter(this);
        const auto work = std::move(m_work);
        m_work.clear();
        for (const auto& w : work)
            w();
    }

    std::vector<std::function<void()>> m_work;
    bool m_watching = false;
    bool m_open = false;
};

} // namespace

void runAfterFirstFrame(std::function<void()> work)
{
    if (!work)
        return;
    // Without an application object there is no event loop to wait for.
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    FirstFrameGate::instance().add(std::move(work));
}

} // namespace tavo
