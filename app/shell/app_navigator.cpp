/*
 * Hands out the one process-wide holder of the root object and its two callbacks, which are called
 * only while that root is still alive.
 */
#include "shell/app_navigator.h"

namespace tavo {

AppNavigator& AppNavigator::instance()
{
    static AppNavigator navigator;
    return navigator;
}

void AppNavigator::attach(QObject* root, std::function<QObject*()> currentContext, std::function<void()> resetToHome)
{
    m_root = root;
    m_current = std::move(currentContext);
    m_reset = std::move(resetToHome);
}

QObject* AppNavigator::currentContext() const
{
    return m_root && m_current ? m_current() : nullptr;
}

void AppNavigator::resetToHome()
{
    if (m_root && m_reset)
        m_reset();
}

} // namespace tavo
