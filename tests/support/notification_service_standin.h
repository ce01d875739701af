#pragma once
// The desktop's notification service (org.freedesktop.Notifications), as far as the client uses
// it, for tests inside a private session bus. It has a bus connection of its own, as a separate
// program would, and records what it was asked to show.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace tavo::test {

struct ShownNotification {
    quint32 id;
    QString appName, summary, body;
    QStringList actions;
};

class NotificationServiceStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationServiceStandIn(const QString& connectionName);
    ~NotificationServiceStandIn() override;

    // Takes the service's name on the bus.
    bool start();
    void emitSignal(const QString& name, const QVariantList& args);
    // The user clicks the notification of that id.
    void click(quint32 id) { emitSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")}); }
    QDBusConnection& bus() { return m_bus; }

    QList<ShownNotification> shown;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    QStringList GetCapabilities();

private:
    QDBusConnection m_bus;
};

} // namespace tavo::test
