#pragma once
// The desktop updater: the feed address, the scheduled check and the offer of a newer build.
// Linux has no update service and we never download or run installers: a scheduled check runs
// the application's own feed check, and an offered update opens the download page in the browser.
#include <QObject>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavo {

class Updater {
public:
    virtual ~Updater() = default;
    virtual void setFeedUrl(const QUrl& url) = 0;
    virtual QUrl feedUrl() const = 0;
    // Seconds between scheduled checks; 0 stops them.
    virtual void setScheduledCheckInterval(std::int64_t seconds) = 0;
    virtual std::int64_t scheduledCheckInterval() const = 0;
    // What a scheduled check runs.
    virtual void setScheduledCheck(std::function<void()> check) = 0;
    // Hands a newer build to the user; true when the download page was opened.
    virtual bool offerUpdate(const QUrl& downloadPage) = 0;

    // The registered updater, or one that schedules nothing and opens nothing.
    static Updater& current();
};

class ClockTimer;

// Scheduled checks on the clock seam; offers go to the URL launcher.
class BrowserUpdater : public Updater {
public:
    BrowserUpdater();
    ~BrowserUpdater() override;
    void setFeedUrl(const QUrl& url) override { m_feed = url; }
    QUrl feedUrl() const override { return m_feed; }
    void setScheduledCheckInterval(std::int64_t seconds) override;
    std::int64_t scheduledCheckInterval() const override { return m_intervalSeconds; }
    void setScheduledCheck(std::function<void()> check) override;
    bool offerUpdate(const QUrl& downloadPage) override;

private:
    void rearm();
    QUrl m_feed;
    std::int64_t m_intervalSeconds = 0;
    std::function<void()> m_check;
    std::unique_ptr<ClockTimer> m_timer;
};

} // namespace tavo
