#pragma once
// The application's navigator as services without a screen of their own see it: the screen to
// show things over, and the switch back to the home page after a sign-in or sign-out. The root
// widget attaches itself when it is mounted.
#include <QObject>
#include <QPointer>
#include <functional>

namespace tavo {

class AppNavigator {
public:
    static AppNavigator& instance();

    void attach(QObject* root, std::function<QObject*()> currentContext, std::function<void()> resetToHome);
    bool isMounted() const { return !m_root.isNull(); }

    // The page on top, or nullptr before the root is mounted.
    QObject* currentContext() const;
    // Replaces everything shown by the home page for the current session.
    void resetToHome();

private:
    QPointer<QObject> m_root;
    std::function<QObject*()> m_current;
    std::function<void()> m_reset;
};

} // namespace tavo
