/*
 * Turns window events into stored state: the maximised flag goes to UserData and the preferences
 * together, and bounds are saved only when the window is not maximised.
 */
#include "shell/app_window_listener.h"

#include "store/preferences.h"
#include "shell/desktop_window_helper.h"
#include "store/user_data.h"

namespace tavo {

namespace {
void setMaximized(bool maximized)
{
    UserData::windowMaximized = maximized;
    writeBoolPreference(QStringLiteral("window_maximized"), maximized);
}
} // namespace

void AppWindowListener::onWindowEvent(WindowEvent event)
{
    switch (event) {
    case WindowEvent::Maximize:
        setMaximized(true);
        break;
    case WindowEvent::Unmaximize:
        setMaximized(false);
        break;
    case WindowEvent::Resized:
    case WindowEvent::Moved: {
        const bool maximized = m_window.isMaximized();
        if (!maximized)
            DesktopWindowHelper::saveWindowBounds(m_window.size(), m_window.position());
        // Written after every move or resize too, so the stored flag follows the window even
        // without a Maximize or Unmaximize event.
        setMaximized(maximized);
        break;
    }
    default:
        break;
    }
}

} // namespace tavo
