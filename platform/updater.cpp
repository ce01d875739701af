/*
 * Keeps a check and an interval on one timer, and passes offered updates to the URL launcher. The
 * interval and the check may be set in either order, since both setters go through rearm(), which
 * starts the timer only when it has the two of them.
 */
#include "platform/updater.h"

#include "platform/clock.h"
#include "platform/facilities.h"
#include "platform/url_launcher.h"

namespace tavo {

namespace {
class NoUpdater : public Updater {
public:
    void setFeedUrl(const QUrl&) override {}
    QUrl feedUrl() const override { return {}; }
    void setScheduledCheckInterval(std::int64_t) override {}
    std::int64_t scheduledCheckInterval() const override { return 0; }
    void setScheduledCheck(std::function<void()>) override {}
    bool offerUpdate(const QUrl&) override { return false; }
};
} // namespace

Updater& Updater::current()
{
    if (auto* u = Facilities::get<Updater>())
        return *u;
    static NoUpdater none;
    return none;
}

BrowserUpdater::BrowserUpdater()
    : m_timer(std::make_unique<ClockTimer>())
{
}

BrowserUpdater::~BrowserUpdater() = default;

void BrowserUpdater::setScheduledCheckInterval(std::int64_t seconds)
{
    // Negative values are stored as 0, the stopped state, so -5 reads back as 0.
    m_intervalSeconds = seconds > 0 ? seconds : 0;
    rearm();
}

void BrowserUpdater::setScheduledCheck(std::function<void()> check)
{
    m_check = std::move(check);
    rearm();
}

bool BrowserUpdater::offerUpdate(const QUrl& downloadPage)
{
    return UrlLauncher::current().launch(downloadPage);
}

void BrowserUpdater::rearm()
{
    // Stopping first drops the old wait: a change counts from now, and clearing either value
    // leaves nothing scheduled.
    m_timer->stop();
    if (m_intervalSeconds <= 0 || !m_check)
        return;
    m_timer->start(m_intervalSeconds * 1000, [this] {
        if (m_check)
            m_check();
    });
}

} // namespace tavo
