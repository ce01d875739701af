#pragma once
// Pages ask the main shell for another page by posting a request; the bus broadcasts it and keeps
// it as the one pending request, which the page being opened takes when it starts (if fresh).
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

struct NavigationRequest {
    QString code;
    QString name;
    std::optional<QString> target;
    std::optional<QString> tab;
    std::optional<std::int64_t> sid;
    std::int64_t createdAtMs = 0;

    // Stamped with the clock's current time.
    static NavigationRequest make(std::optional<QString> target, QString code = {}, QString name = {},
                                  std::optional<QString> tab = {}, std::optional<std::int64_t> sid = {});
};

class NavigationRequestBus : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kMaxAgeMs = 5000;

    static NavigationRequestBus& instance();

    void post(const NavigationRequest& request);
    // The pending request when it is meant for target and at most 5000 ms old. An older one is
    // dropped; a fresh one for another target stays pending.
    std::optional<NavigationRequest> take(const QString& target);
    const std::optional<NavigationRequest>& pending() const { return m_pending; }

Q_SIGNALS:
    // Delivered on a later turn of the event loop, after post() has returned.
    void requested(const tavo::NavigationRequest& request);

private:
    std::optional<NavigationRequest> m_pending;
};

} // namespace tavo

Q_DECLARE_METATYPE(tavo::NavigationRequest)
