/*
 * Turns the main window's events into one app-wide state and signals its changes through a single
 * shared object.
 */
#include "base/app_lifecycle.h"

#include "platform/window_manager.h"

namespace tavo {

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

void AppLifecycle::follow(WindowManager& window)
{
    window.addListener([](WindowEvent e) { AppLifecycle::instance().onWindowEvent(e); });
}

void AppLifecycle::onWindowEvent(WindowEvent event)
{
    // Read before the switch: after Minimize, a following Blur or Focus changes nothing, and only
    // Restore or Show leads out of Hidden here.
    const bool hidden = m_state == AppLifecycleState::Hidden;
    switch (event) {
    case WindowEvent::Minimize:
    case WindowEvent::Hide:
        report(AppLifecycleState::Hidden);
        break;
    case WindowEvent::Restore:
    case WindowEvent::Show:
        report(AppLifecycleState::Resumed);
        break;
    // Focus comes and goes with a minimised window too; only a shown one is active or not.
    case WindowEvent::Focus:
        if (!hidden)
            report(AppLifecycleState::Resumed);
        break;
    case WindowEvent::Blur:
        if (!hidden)
            report(AppLifecycleState::Inactive);
        break;
    default:
        break;
    }
}

void AppLifecycle::report(AppLifecycleState state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so slots that call state() see the new value and a nested report
    // of the same state returns at once.
    m_state = state;
    Q_EMIT changed(state);
}

} // namespace tavo
