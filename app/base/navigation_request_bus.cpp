/*
 * Carries a page request two ways: post() stores it in a single slot and queues a signal with its
 * own copy, and the opened page later collects the slot with take(). The two are independent, so
 * listeners still get a request that take() has already removed.
 */
#include "base/navigation_request_bus.h"

#include "platform/clock.h"

#include <QMetaObject>

namespace tavo {

NavigationRequest NavigationRequest::make(std::optional<QString> target, QString code, QString name,
                                          std::optional<QString> tab, std::optional<std::int64_t> sid)
{
    NavigationRequest r;
    r.target = std::move(target);
    r.code = std::move(code);
    r.name = std::move(name);
    r.tab = std::move(tab);
    r.sid = sid;
    r.createdAtMs = Clock::instance().nowMs();
    return r;
}

NavigationRequestBus& NavigationRequestBus::instance()
{
    static auto* bus = new NavigationRequestBus();
    return *bus;
}

void NavigationRequestBus::post(const NavigationRequest& request)
{
    // A newer request replaces one not yet taken.
    m_pending = request;
    QMetaObject::invokeMethod(this, [this, request]() { Q_EMIT requested(request); }, Qt::QueuedConnection);
}

std::optional<NavigationRequest> NavigationRequestBus::take(const QString& target)
{
    if (!m_pending)
        return std::nullopt;
    const std::int64_t age = Clock::instance().nowMs() - m_pending->createdAtMs;
    if (age > kMaxAgeMs) {
        m_pending.reset();
        return std::nullopt;
    }
    if (m_pending->target && *m_pending->target == target) {
        std::optional<NavigationRequest> r;
        // Swapping with an empty optional clears the slot too, so a second take() gets nothing.
        r.swap(m_pending);
        return r;
    }
    return std::nullopt;
}

} // namespace tavo
