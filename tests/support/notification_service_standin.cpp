/*
 * Answers notification calls over D-Bus and keeps each one in a list that a test can inspect.
 * start must succeed before clients can reach the object by its service name; emitSignal then
 * sends events the other way, from the service to its clients.
 */
#include "notification_service_standin.h"

#include "platform/notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tavo::test {

NotificationServiceStandIn::NotificationServiceStandIn(const QString& connectionName)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
}

NotificationServiceStandIn::~NotificationServiceStandIn()
{
    // The name is given up while the connection is still open; after the disconnect there would be
    // nothing to send the request through.
    m_bus.unregisterService(FreedesktopNotifier::kService);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

bool NotificationServiceStandIn::start()
{
    // The object is registered before the name, so a client that sees the name appear finds the
    // object already there. If the first step fails, the name is not requested.
    return m_bus.registerObject(FreedesktopNotifier::kPath, this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(FreedesktopNotifier::kService);
}

void NotificationServiceStandIn::emitSignal(const QString& name, const QVariantList& args)
{
    QDBusMessage sig = QDBusMessage::createSignal(FreedesktopNotifier::kPath, QStringLiteral("org.freedesktop.Notifications"), name);
    sig.setArguments(args);
    m_bus.send(sig);
}

uint NotificationServiceStandIn::Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                                        const QStringList& actions, const QVariantMap&, int)
{
    // Ids follow from the number of records: the first notification gets 7, the second 8. The
    // replaced id is ignored, so a replacement is recorded as a further entry.
    const quint32 id = quint32(shown.size() + 7);
    shown.append(ShownNotification{id, appName, summary, body, actions});
    return id;
}

QString NotificationServiceStandIn::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Tavo tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}

QStringList NotificationServiceStandIn::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

} // namespace tavo::test
