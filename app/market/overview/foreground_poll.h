#pragma once
// The refresh rhythm the market screens share: a repeating timer of the configured quote poll
// period, started again only when that period changes, and whether the app is in front as the
// lifecycle feed reports it. The owner decides what a tick and a return to the front fetch.
#include "base/app_lifecycle.h"

#include <QObject>
#include <functional>

namespace tavo {

class ClockTimer;

class ForegroundPoll : public QObject {
    Q_OBJECT
public:
    explicit ForegroundPoll(QObject* parent = nullptr);

    std::function<void()> onTick;
    // Back in front after a pause, hide or detach; a return from a mere loss of focus is not.
    std::function<void()> onBackInFront;

    // Starts (or starts again) the timer with AppConfigStore::quotePollSeconds.
    void restart();
    // Starts again only when the configured period differs from the running one.
    void followConfig();
    void stop();
    void onLifecycle(AppLifecycleState state);

    bool inForeground() const { return m_foreground; }
    int seconds() const { return m_seconds; }
    bool isRunning() const { return m_timer != nullptr; }

private:
    ClockTimer* m_timer = nullptr;
    int m_seconds = 0;
    bool m_foreground = true;
};

} // namespace tavo
