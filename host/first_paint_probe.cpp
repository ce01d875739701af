#include "host/first_paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace tavo {

FirstPaintProbe* FirstPaintProbe::installFromEnvironment(QWidget* window)
{
    const QByteArray mode = qgetenv("TAVO_FIRST_PAINT_PROBE");
    if (mode.isEmpty())
        return nullptr;
    const bool home = mode == "home" || mode == "home-exit";
    return new FirstPaintProbe(window, mode == "exit" || mode == "home-exit", home);
}

FirstPaintProbe::FirstPaintProbe(QWidget* window, bool exitAfter, bool waitForArm)
    : QObject(window), m_window(window), m_exitAfter(exitAfter), m_waiting(waitForArm)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void FirstPaintProbe::arm()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    // What changed is painted in the next pass; the window asks for one in case nothing did.
    m_window->update();
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (m_done || m_waiting || event->type() != QEvent::Paint)
        return false;
    if (!m_painting && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) {
        m_painting = true;
        // Where the window itself gets no paint event, the next turn of the event loop follows
        // the flush of this paint pass.
        QTimer::singleShot(0, this, [this] { report(); });
    } else if (m_painting && watched == m_window->windowHandle()) {
        // The window's own paint event follows the flush of the pass that painted its widgets:
        // the frame is out. Input events already queued (the pointer entering, say) come later.
        report();
    }
    return false;
}

void FirstPaintProbe::report()
{
    if (m_done)
        return;
    m_done = true;
    std::fputs("first-paint\n", stdout);
    std::fflush(stdout);
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_exitAfter)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

} // namespace tavo
