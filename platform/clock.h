#pragma once
// The one seam through which code reads the time and arms timers, so tests can set and advance it.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavo {

class Clock {
public:
    virtual ~Clock() = default;

    // Wall clock, milliseconds since the epoch.
    virtual std::int64_t nowMs() const = 0;
    // Monotonic milliseconds (never goes back; unrelated to the wall clock).
    virtual std::int64_t monotonicMs() const = 0;
    // Runs fn once after ms milliseconds unless context is gone. Returns an id for cancel().
    virtual std::uint64_t singleShot(std::int64_t ms, QObject* context, std::function<void()> fn) = 0;
    virtual void cancel(std::uint64_t id) = 0;

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    static Clock& instance();
    // Installs another clock (tests); nullptr restores the system clock.
    static void install(std::shared_ptr<Clock> clock);
};

// A repeating timer on the clock seam; stops with its owner.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject* parent = nullptr);
    ~ClockTimer() override;
    void start(std::int64_t intervalMs, std::function<void()> onTick);
    void stop();
    bool isActive() const { return m_active; }

private:
    void arm();
    std::int64_t m_interval = 0;
    std::function<void()> m_onTick;
    std::uint64_t m_pending = 0;
    bool m_active = false;
};

// A manual clock for tests: time moves only through set/advance, which fire due timers in order.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t startMs = 0);
    std::int64_t nowMs() const override { return m_now; }
    std::int64_t monotonicMs() const override { return m_mono; }
    std::uint64_t singleShot(std::int64_t ms, QObject* context, std::function<void()> fn) override;
    void cancel(std::uint64_t id) override;

    void setNowMs(std::int64_t ms) { m_now = ms; }
    void setNow(const QDateTime& t) { m_now = t.toMSecsSinceEpoch(); }
    void advance(std::int64_t ms);
    int pendingTimers() const;

private:
    struct Pending {
        std::uint64_t id;
        std::int64_t dueMono;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    std::int64_t m_now;
    std::int64_t m_mono = 0;
    std::uint64_t m_nextId = 1;
    std::vector<Pending> m_pending;
};

} // namespace tavo
