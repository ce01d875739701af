/*
 * Keeps asking an unreachable server for a sign of life, driven by the client's serverConnected
 * notifier and one clock timer. A loss arms the timer, the timer sends a probe, and the probe's
 * end arms the next wait, so a timer and a request are not pending together. Pausing cancels the
 * timer but lets a request under way finish.
 */
#include "net/connection_probe.h"

#include "net/api_client.h"
#include "platform/clock.h"

#include <QPointer>
#include <algorithm>

namespace tavo {

ConnectionProbe::ConnectionProbe(QObject* parent) : QObject(parent)
{
    connect(&ApiClient::instance().serverConnected(), &ChangeNotifier::changed, this, &ConnectionProbe::connectionChanged);
    connectionChanged();
}

ConnectionProbe::~ConnectionProbe()
{
    disarm();
}

void ConnectionProbe::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        disarm();
        return;
    }
    if (!ApiClient::instance().serverConnected().value() && !m_inFlight)
        probe();
}

void ConnectionProbe::connectionChanged()
{
    if (ApiClient::instance().serverConnected().value()) {
        disarm();
        m_delay = kFirstDelayMs;
        return;
    }
    if (!m_paused && !m_inFlight && !isWaiting())
        arm(kFirstDelayMs);
}

void ConnectionProbe::arm(std::int64_t delay)
{
    disarm();
    // Kept so that onFinished can double it: 3000, 6000, 12000, 24000, then 30000 because 48000 is
    // capped.
    m_delay = delay;
    m_timer = Clock::instance().singleShot(delay, this, [this] {
        // Dropped before probing, or isWaiting would stay true for a timer that has already fired.
        m_timer = 0;
        probe();
    });
}

void ConnectionProbe::disarm()
{
    if (m_timer != 0)
        Clock::instance().cancel(std::exchange(m_timer, 0));
}

void ConnectionProbe::probe()
{
    if (m_paused || m_inFlight || ApiClient::instance().serverConnected().value())
        return;
    m_inFlight = true;
    ++m_sent;
    // The request can outlive this object, so the callback holds a guarded pointer instead of
    // this.
    QPointer<ConnectionProbe> self(this);
    ApiRequestOptions o;
    // The stock list's version alone: the smallest answer of the API, given without a session.
    o.query = Json{{"version_only", "true"}};
    o.headers.insert(QStringLiteral("Authorization"), QString());
    o.showError = false;
    o.quiet = true;
    o.retry = false;
    o.receiveTimeoutMs = 10000;
    o.onFinished = [self] {
        if (!self)
            return;
        self->m_inFlight = false;
        // Still unreachable: the next one waits twice as long, up to the longest wait.
        if (!ApiClient::instance().serverConnected().value() && !self->m_paused)
            self->arm(std::min(self->m_delay * 2, kLongestDelayMs));
    };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/stock/list"), std::move(o));
}

} // namespace tavo
