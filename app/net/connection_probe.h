#pragma once
// While the API server is unreachable (ApiClient::serverConnected false), asks it now and then
// whether it is back, so the app says so without waiting for the user's next request: a small
// request without the session token (nothing can end the session), first a few seconds after the
// loss, then twice as long after every failed one, up to 30 s. Any answer marks the server
// reachable again (the client does that on every answer), which ends the probing. The waits run
// on the Clock seam.
#include <QObject>
#include <cstdint>

namespace tavo {

class ConnectionProbe : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kFirstDelayMs = 3000;
    static constexpr std::int64_t kLongestDelayMs = 30000;

    explicit ConnectionProbe(QObject* parent = nullptr);
    ~ConnectionProbe() override;

    // Paused (the app in the background): no probe goes out. Resumed while the server is
    // unreachable: one goes out at once.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    // A probe waits on the clock, or one is on its way.
    bool isWaiting() const { return m_timer != 0; }
    bool isInFlight() const { return m_inFlight; }
    // The wait before the next probe.
    std::int64_t delayMs() const { return m_delay; }
    int probesSent() const { return m_sent; }

private:
    void connectionChanged();
    void arm(std::int64_t delay);
    void disarm();
    void probe();

    std::uint64_t m_timer = 0;
    std::int64_t m_delay = kFirstDelayMs;
    bool m_inFlight = false;
    bool m_paused = false;
    int m_sent = 0;
};

} // namespace tavo
