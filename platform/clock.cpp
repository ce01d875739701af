/*
 * Supplies the time and one-shot timers through one shared, replaceable clock. Clock::instance()
 * hands out a clock built on Qt until install() swaps in another. ClockTimer makes a repeating
 * timer from one-shots, arming the next each time one fires. ManualClock keeps its timers in a
 * list and runs them only inside advance(), on the caller's stack.
 */
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <algorithm>

namespace tavo {

namespace {
class SystemClock : public Clock {
public:
    SystemClock() { m_elapsed.start(); }
    // A clock replaced while its timers wait takes them along: they point back at it.
    ~SystemClock() override { qDeleteAll(m_timers); }
    std::int64_t nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::int64_t monotonicMs() const override { return m_elapsed.elapsed(); }

    std::uint64_t singleShot(std::int64_t ms, QObject* context, std::function<void()> fn) override
    {
        const std::uint64_t id = m_nextId++;
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QPointer<QObject> ctx = context;
        // A null QPointer can mean "no context was given" or "the context died"; this flag tells
        // them apart.
        const bool hasContext = context != nullptr;
        m_timers.insert(id, timer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, ctx, hasContext, fn = std::move(fn)]() {
            // Unregistered before fn runs, so a cancel() from inside the callback finds nothing.
            // The timer is still emitting here, hence deleteLater().
            m_timers.remove(id);
            timer->deleteLater();
            if (hasContext && !ctx)
                return;
            fn();
        });
        if (context)
            QObject::connect(context, &QObject::destroyed, timer, [this, id, timer]() {
                m_timers.remove(id);
                timer->deleteLater();
            });
        // QTimer takes an int: negative waits become 0 and long ones are cut to INT32_MAX ms,
        // about 24.8 days.
        timer->start(int(std::clamp<std::int64_t>(ms, 0, INT32_MAX)));
        return id;
    }

    void cancel(std::uint64_t id) override
    {
        if (QTimer* t = m_timers.take(id)) {
            t->stop();
            t->deleteLater();
        }
    }

private:
    QElapsedTimer m_elapsed;
    // Ids start at 1, which leaves 0 free for ClockTimer to mean "nothing pending".
    std::uint64_t m_nextId = 1;
    QHash<std::uint64_t, QTimer*> m_timers;
};

std::shared_ptr<Clock>& current()
{
    static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
    return c;
}
} // namespace

Clock& Clock::instance()
{
    return *current();
}

void Clock::install(std::shared_ptr<Clock> clock)
{
    current() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

ClockTimer::ClockTimer(QObject* parent)
    : QObject(parent)
{
}

ClockTimer::~ClockTimer()
{
    stop();
}

void ClockTimer::start(std::int64_t intervalMs, std::function<void()> onTick)
{
    // Drops the shot still pending from an earlier start(), otherwise two chains would tick side
    // by side.
    stop();
    // At least 1 ms: with 0, a timer on ManualClock would be due again at the same instant and
    // advance() would never finish.
    m_interval = std::max<std::int64_t>(1, intervalMs);
    m_onTick = std::move(onTick);
    m_active = true;
    arm();
}

void ClockTimer::stop()
{
    if (m_pending)
        Clock::instance().cancel(m_pending);
    m_pending = 0;
    m_active = false;
}

void ClockTimer::arm()
{
    m_pending = Clock::instance().singleShot(m_interval, this, [this]() {
        m_pending = 0;
        if (!m_active)
            return;
        // Armed before the callback, so a stop() made inside onTick has a pending shot to cancel.
        arm();
        if (m_onTick)
            m_onTick();
    });
}

ManualClock::ManualClock(std::int64_t startMs)
    : m_now(startMs)
{
}

std::uint64_t ManualClock::singleShot(std::int64_t ms, QObject* context, std::function<void()> fn)
{
    const std::uint64_t id = m_nextId++;
    // Due times are on the monotonic scale, so setNow() neither fires nor delays a timer.
    m_pending.push_back({id, m_mono + std::max<std::int64_t>(0, ms), context, context != nullptr, std::move(fn)});
    return id;
}

void ManualClock::cancel(std::uint64_t id)
{
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [id](const Pending& p) { return p.id == id; }),
                    m_pending.end());
}

void ManualClock::advance(std::int64_t ms)
{
    const std::int64_t targetMono = m_mono + std::max<std::int64_t>(0, ms);
    const std::int64_t targetNow = m_now + std::max<std::int64_t>(0, ms);
    for (;;) {
        auto due = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
            // Timers due at the same moment run in the order they were created.
            return a.dueMono != b.dueMono ? a.dueMono < b.dueMono : a.id < b.id;
        });
        if (due == m_pending.end() || due->dueMono > targetMono)
            break;
        // Taken out of the list first, because fn may add or cancel timers and so invalidate the
        // iterator.
        Pending p = std::move(*due);
        m_pending.erase(due);
        // Both clocks step to the due time before the callback: advance(100) with timers at 30 and
        // 60 runs them at 30 and 60, then ends at 100.
        m_now += p.dueMono - m_mono;
        m_mono = p.dueMono;
        if (p.hasContext && !p.context)
            continue;
        p.fn();
    }
    m_mono = targetMono;
    m_now = targetNow;
}

int ManualClock::pendingTimers() const
{
    return int(m_pending.size());
}

} // namespace tavo
