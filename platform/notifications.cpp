/*
 * Shows desktop notifications over the session bus and reports clicks on them. show() sends the
 * request, and the server's reply brings the id under which the payload is stored. A later action
 * signal looks that id up, removes the payload and emits clicked(). Bus calls are asynchronous, so
 * results arrive from the event loop.
 */
#include "platform/notifications.h"

#include "platform/logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

namespace tavo {

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Some servers close a notification before they report its action: keep the payload a moment.
constexpr int kClosedGraceMs = 2000;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(FreedesktopNotifier::kService, FreedesktopNotifier::kPath, kInterface, method);
}
} // namespace

FreedesktopNotifier::FreedesktopNotifier(QString appName, QObject* parent)
    : Notifier(parent), m_appName(std::move(appName))
{
}

void FreedesktopNotifier::listen()
{
    // Subscribes once, since a second connect would deliver each click twice. Without a bus the
    // flag stays false, and the next show() tries again.
    if (m_listening)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Tied to the service's name, so other programs cannot fake a click.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
    m_listening = true;
}

void FreedesktopNotifier::queryPermission(Answer answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Answers on the next turn of the loop, so the callback never runs inside
        // queryPermission(), just as with a real bus reply.
        QTimer::singleShot(0, this, [answer] {
            if (answer)
                answer(false);
        });
        return;
    }
    // Asking for the server's details serves as the probe: an error, or no reply within 5000 ms,
    // counts as not permitted.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call(QStringLiteral("GetServerInformation")), 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, answer](QDBusPendingCallWatcher* w) {
        const bool ok = !w->isError();
        // Desktops without a notification daemon are common: say so once, not on every query.
        if (!ok && !std::exchange(m_toldUnavailable, true))
            Log::info(QStringLiteral("Notifications"),
                      QStringLiteral("notification service unavailable: ") + w->error().message());
        w->deleteLater();
        if (answer)
            answer(ok);
    });
}

// There is no prompt to show here, so asking for permission only repeats the availability check.
void FreedesktopNotifier::requestPermission(Answer answer)
{
    queryPermission(std::move(answer));
}

void FreedesktopNotifier::show(const QString& title, const QString& body, const QVariantMap& payload, Shown shown)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Log::error(QStringLiteral("Notifications"), QStringLiteral("no session bus"));
        QTimer::singleShot(0, this, [shown] {
            if (shown)
                shown(std::nullopt);
        });
        return;
    }
    // Subscribed before the request is sent, so the signals are already being watched when the
    // notification appears.
    listen();
    QDBusMessage msg = call(QStringLiteral("Notify"));
    // Actions are a flat list of key and label pairs; this is one action, labelled with the title.
    const QStringList actions{kDefaultAction, title};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_appName);
    // Order and types must match the Notify signature. The 0 asks for a new notification instead
    // of replacing one, the empty string means no icon, and -1 leaves the display time to the
    // server.
    msg << m_appName << quint32(0) << QString() << title << body << actions << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, payload, shown](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<quint32> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            Log::error(QStringLiteral("Notifications"), QStringLiteral("notification not shown: ") + reply.error().message());
            if (shown)
                shown(std::nullopt);
            return;
        }
        // The id is the server's choice and is known only now, so the payload travels in the
        // lambda until this point.
        const quint32 id = reply.value();
        m_payloads.insert(id, payload);
        if (shown)
            shown(id);
    });
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& actionKey)
{
    if (actionKey != kDefaultAction)
        return;
    auto it = m_payloads.find(id);
    if (it == m_payloads.end())
        return; // another program's notification
    // Copied before the erase invalidates the iterator. With the entry gone before the signal, a
    // repeated action for the same id emits nothing.
    const QVariantMap payload = it.value();
    m_payloads.erase(it);
    Q_EMIT clicked(payload);
}

void FreedesktopNotifier::onNotificationClosed(uint id, uint /*reason*/)
{
    // The signal may also concern notifications of other programs; their ids start no timer.
    if (!m_payloads.contains(id))
        return;
    // An action reported 50 ms after the close still finds its payload; after 2000 ms it is
    // forgotten.
    QTimer::singleShot(kClosedGraceMs, this, [this, id] { m_payloads.remove(id); });
}

// Opens the settings program of the running desktop and returns true only if it was started. An
// unknown desktop or a missing program gives false.
bool FreedesktopNotifier::openSettings()
{
    // Fixed programs and arguments, no shell.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    struct Candidate {
        const char* desktop;
        const char* program;
        QStringList args;
    };
    const Candidate candidates[] = {
        {"GNOME", "gnome-control-center", {QStringLiteral("notifications")}},
        {"KDE", "systemsettings", {QStringLiteral("kcm_notifications")}},
        {"XFCE", "xfce4-notifyd-config", {}},
    };
    for (const auto& c : candidates) {
        // Looks for a substring because the variable may list several names: "ubuntu:GNOME",
        // upper-cased above, still matches GNOME.
        if (!desktop.contains(QLatin1String(c.desktop)))
            continue;
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        if (!program.isEmpty() && QProcess::startDetached(program, c.args))
            return true;
    }
    return false;
}

} // namespace tavo
