/*
 * Runs one repeating timer at the configured quote poll period and tracks whether the app is in
 * front. The timer goes on ticking in the background, so the owner has to check inForeground() in
 * its tick. An unset callback is skipped.
 */
#include "market/overview/foreground_poll.h"

#include "config/app_config_store.h"
#include "platform/clock.h"

namespace tavo {

ForegroundPoll::ForegroundPoll(QObject* parent) : QObject(parent) {}

void ForegroundPoll::restart()
{
    delete m_timer;
    m_seconds = AppConfigStore::instance().quotePollSeconds();
    m_timer = new ClockTimer(this);
    // Widened before the multiplication, so that a long period cannot overflow int as
    // milliseconds.
    m_timer->start(std::int64_t(m_seconds) * 1000, [this] {
        if (onTick)
            onTick();
    });
}

void ForegroundPoll::followConfig()
{
    // Before the first restart() and after stop() there is no timer, and a new period starts none.
    if (m_timer && m_seconds != AppConfigStore::instance().quotePollSeconds())
        restart();
}

void ForegroundPoll::stop()
{
    delete m_timer;
    m_timer = nullptr;
}

void ForegroundPoll::onLifecycle(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::Resumed: {
        const bool wasBackground = !m_foreground;
        // Set before the callback, so that whatever it calls already sees the app in front.
        m_foreground = true;
        if (wasBackground && onBackInFront)
            onBackInFront();
        break;
    }
    case AppLifecycleState::Paused:
    case AppLifecycleState::Hidden:
    case AppLifecycleState::Detached:
        m_foreground = false;
        break;
    case AppLifecycleState::Inactive:
        break;
    }
}

} // namespace tavo
