#pragma once
// Whether the app is in front, as the screens that poll need to know. Qt on Linux reports only
// focus changes, so the main window's own events decide: minimised or hidden counts as hidden,
// shown or restored again as resumed, and a loss of focus while it shows as inactive.
#include <QObject>

namespace tavo {

class WindowManager;
enum class WindowEvent;

enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused, Detached };

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle& instance();

    AppLifecycleState state() const { return m_state; }
    // Takes the window's events from now on (the main window, once at start-up).
    void follow(WindowManager& window);
    void onWindowEvent(WindowEvent event);
    // A new state; changed() only when it differs from the present one.
    void report(AppLifecycleState state);

    void resetForTests() { m_state = AppLifecycleState::Resumed; }

Q_SIGNALS:
    void changed(tavo::AppLifecycleState state);

private:
    AppLifecycleState m_state = AppLifecycleState::Resumed;
};

} // namespace tavo
