#pragma once
// System notifications: permission, presentation, and the click that brings their payload back.
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace tavo {

class Notifier : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(bool)>;
    using Shown = std::function<void(std::optional<quint32> id)>;

    using QObject::QObject;
    // Answers come later on the event loop.
    virtual void queryPermission(Answer answer) = 0;
    virtual void requestPermission(Answer answer) = 0;
    // The payload comes back through clicked() when the user clicks the notification.
    virtual void show(const QString& title, const QString& body, const QVariantMap& payload, Shown shown = {}) = 0;
    // Opens the desktop's notification settings; false when there is no settings program to open.
    virtual bool openSettings() = 0;

Q_SIGNALS:
    void clicked(const QVariantMap& payload);
};

// The freedesktop notification service (org.freedesktop.Notifications on the session bus).
// Linux desktops ask no permission: a reachable service counts as granted.
class FreedesktopNotifier : public Notifier {
    Q_OBJECT
public:
    explicit FreedesktopNotifier(QString appName, QObject* parent = nullptr);

    void queryPermission(Answer answer) override;
    void requestPermission(Answer answer) override;
    void show(const QString& title, const QString& body, const QVariantMap& payload, Shown shown = {}) override;
    bool openSettings() override;

    int pendingPayloads() const { return m_payloads.size(); }

    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kDefaultAction = QStringLiteral("default");

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void listen();
    QString m_appName;
    bool m_listening = false;
    bool m_toldUnavailable = false;
    QHash<quint32, QVariantMap> m_payloads;
};

} // namespace tavo
