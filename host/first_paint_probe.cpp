#include "host/first_paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace tavo {

void FirstPaintProbe::installFromEnvironment(QWidget* window)
{
    const QByteArray mode = qgetenv("TAVO_FIRST_PAINT_PROBE");
    if (mode.isEmpty())
        return;
    new FirstPaintProbe(window, mode == "exit");
}

FirstPaintProbe::FirstPaintProbe(QWidget* window, bool exitAfter)
    : QObject(window), m_window(window), m_exitAfter(exitAfter)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == m_window) {
        m_done = true;
        // The frame reaches the screen when this paint pass has been flushed: report after it.
        QTimer::singleShot(0, this, [this] {
            std::fputs("first-paint\n", stdout);
            std::fflush(stdout);
            QCoreApplication::instance()->removeEventFilter(this);
            if (m_exitAfter)
                QCoreApplication::exit(0);
        });
    }
    return false;
}

} // namespace tavo
