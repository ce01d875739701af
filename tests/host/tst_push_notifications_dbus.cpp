// Notifications through a real session bus: the test runs itself inside a private bus
// (dbus-run-session) with a small stand-in for the desktop's notification service, so it never
// talks to the developer's own desktop.
#include "host/app_delegate.h"
#include "platform/logger.h"
#include "platform/method_channel.h"
#include "platform/notifications.h"
#include "support/notification_service_standin.h"
#include "support/reexec.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStandardPaths>
#include <QtTest>
#include <unistd.h>

using namespace tavo;

namespace {
const char* kInsideBus = "TAVO_TEST_PRIVATE_BUS";

using NotificationServer = test::NotificationServiceStandIn;
} // namespace

class TstPushNotificationsDbus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { MethodChannel::resetAllForTests(); }

    void permissionFollowsTheService();
    void clickBringsThePayloadBackOnce();
    void clicksOnOtherNotificationsAreIgnored();
    void onlyTheServiceCanClick();
    void clickReachesTheApplicationOverTheChannel();

private:
    std::optional<quint32> show(FreedesktopNotifier& n, const QVariantMap& payload);
    bool permission(FreedesktopNotifier& n);
};

void TstPushNotificationsDbus::initTestCase()
{
    // A skip raised here, in the class's first slot, skips the cases after it as well.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus (dbus-run-session is missing)");
}

// Turns the callback answer into a plain return value by running the event loop for up to 8
// seconds. False therefore means either a refusal or no answer in time.
bool TstPushNotificationsDbus::permission(FreedesktopNotifier& n)
{
    std::optional<bool> granted;
    n.queryPermission([&](bool g) { granted = g; });
    if (!QTest::qWaitFor([&] { return granted.has_value(); }, 8000))
        return false;
    return *granted;
}

// The two optionals tell two things apart: the outer one is filled once the callback has run, the
// inner one holds the id, or nothing when the notifier got none. Both a timeout and a missing id
// come back as nullopt, which the cases reject with QVERIFY(id).
std::optional<quint32> TstPushNotificationsDbus::show(FreedesktopNotifier& n, const QVariantMap& payload)
{
    std::optional<std::optional<quint32>> result;
    n.show("新提醒", "贵州茅台 涨幅超过 5%", payload, [&](std::optional<quint32> id) { result = id; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 8000))
        return std::nullopt;
    return *result;
}

void TstPushNotificationsDbus::permissionFollowsTheService()
{
    FreedesktopNotifier notifier("TavoDesk");
    QStringList lines;
    // The level number is put in front of the text so that one string carries both, and the level
    // can be checked with startsWith.
    Log::setSink([&](Log::Level level, const QString&, const QString& line) {
        if (line.contains("notification service unavailable"))
            lines << QString::number(int(level)) + line;
    });
    QVERIFY(!permission(notifier)); // nobody serves notifications yet
    QVERIFY(!permission(notifier));
    Log::setSink(nullptr);
    // Said once, as information rather than a failure.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QString::number(int(Log::Level::Info))));
    // The same notifier that has just found no service must now find one, so its earlier negative
    // answer must not stick.
    NotificationServer server("server-permission");
    QVERIFY(server.start());
    QVERIFY(permission(notifier));
}

void TstPushNotificationsDbus::clickBringsThePayloadBackOnce()
{
    NotificationServer server("server-click");
    QVERIFY(server.start());
    FreedesktopNotifier notifier("TavoDesk");
    QSignalSpy clicks(&notifier, &Notifier::clicked);

    const QVariantMap payload{{"code", "600519"}, {"name", "贵州茅台"}, {"target", "portfolio"}};
    const auto id = show(notifier, payload);
    QVERIFY(id);
    QCOMPARE(server.shown.size(), 1);
    QCOMPARE(server.shown[0].appName, QStringLiteral("TavoDesk"));
    QCOMPARE(server.shown[0].summary, QStringLiteral("新提醒"));
    QVERIFY(server.shown[0].actions.contains("default"));
    // The notifier keeps the payload until the click, since the signal brings back just the id and
    // the action key.
    QCOMPARE(notifier.pendingPayloads(), 1);

    server.emitSignal("ActionInvoked", {*id, QStringLiteral("default")});
    QTRY_COMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toMap(), payload);
    server.emitSignal("ActionInvoked", {*id, QStringLiteral("default")});
    // A click that must not come cannot be waited for, so the case gives a stray one 200 ms to
    // show up.
    QTest::qWait(200);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(notifier.pendingPayloads(), 0);
}

void TstPushNotificationsDbus::clicksOnOtherNotificationsAreIgnored()
{
    NotificationServer server("server-other");
    QVERIFY(server.start());
    FreedesktopNotifier notifier("TavoDesk");
    QSignalSpy clicks(&notifier, &Notifier::clicked);
    const auto id = show(notifier, {{"code", "000001"}});
    QVERIFY(id);
    // The first signal has the right action but an id this notifier was not given; the second has
    // the right id but another action key.
    server.emitSignal("ActionInvoked", {*id + 100, QStringLiteral("default")}); // another program's
    server.emitSignal("ActionInvoked", {*id, QStringLiteral("snooze")});        // not the click
    QTest::qWait(200);
    QCOMPARE(clicks.size(), 0);
    // Closing keeps the payload a moment (some servers report the action after closing).
    server.emitSignal("NotificationClosed", {*id, 2u});
    server.emitSignal("ActionInvoked", {*id, QStringLiteral("default")});
    // Exactly one click: the two ignored signals added nothing, and closing did not drop the
    // payload.
    QTRY_COMPARE(clicks.size(), 1);
}

void TstPushNotificationsDbus::onlyTheServiceCanClick()
{
    NotificationServer server("server-owner");
    QVERIFY(server.start());
    FreedesktopNotifier notifier("TavoDesk");
    QSignalSpy clicks(&notifier, &Notifier::clicked);
    const auto id = show(notifier, {{"code", "000002"}});
    QVERIFY(id);
    // Another program on the bus sends the same signal: it does not own the service's name.
    QDBusConnection intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "intruder");
    // Path, interface, member and id match a genuine click, so the sender is the one thing left to
    // reject it by.
    QDBusMessage fake = QDBusMessage::createSignal(FreedesktopNotifier::kPath, "org.freedesktop.Notifications", "ActionInvoked");
    fake << *id << QStringLiteral("default");
    QVERIFY(intruder.send(fake));
    QTest::qWait(300);
    QCOMPARE(clicks.size(), 0);
    QDBusConnection::disconnectFromBus("intruder");
}

void TstPushNotificationsDbus::clickReachesTheApplicationOverTheChannel()
{
    NotificationServer server("server-channel");
    QVERIFY(server.start());
    auto notifier = std::make_shared<FreedesktopNotifier>("TavoDesk");
    AppDelegate delegate(notifier, [] {});

    // Clicked before the application listens: kept for getInitialNotification.
    auto first = show(*notifier, {{"target", "market"}});
    QVERIFY(first);
    server.emitSignal("ActionInvoked", {*first, QStringLiteral("default")});
    // The delegate must hold the payload before the channel is set up, or the case would not cover
    // a click that comes early.
    QTRY_VERIFY(delegate.pendingNotificationPayload().has_value());

    delegate.setupApnsChannel();
    auto app = MethodChannel::appSide(AppDelegate::kPushChannel);
    QList<QVariantMap> clicked;
    // Every call gets a success reply, but only click calls are collected.
    app.setMethodCallHandler([&](const MethodCall& c, MethodChannel::Reply reply) {
        if (c.method == "onNotificationClicked")
            clicked << c.arguments.toMap();
        reply(MethodResult::success());
    });
    std::optional<MethodResult> initial;
    app.invokeMethod("getInitialNotification", {}, [&](MethodResult r) { initial = r; });
    QTRY_VERIFY(initial);
    QCOMPARE(initial->value.toMap().value("target").toString(), QStringLiteral("market"));

    std::optional<MethodResult> granted;
    app.invokeMethod("isPermissionGranted", {}, [&](MethodResult r) { granted = r; });
    QTRY_VERIFY_WITH_TIMEOUT(granted, 8000);
    QCOMPARE(granted->value, QVariant(true));

    auto second = show(*notifier, {{"target", "profile"}});
    QVERIFY(second);
    server.emitSignal("ActionInvoked", {*second, QStringLiteral("default")});
    // One entry, and it is the second payload: the first was handed out by getInitialNotification
    // and is not sent again as a click.
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(clicked[0].value("target").toString(), QStringLiteral("profile"));
}

int main(int argc, char** argv)
{
    // The variable is set in the inner run, which keeps it from starting itself yet again.
    if (qEnvironmentVariableIsEmpty(kInsideBus)) {
        test::reexecInside(kInsideBus, QStringLiteral("dbus-run-session"), {"--"}, argc, argv);
        // No private bus to be had: the cases skip rather than reach the desktop's own bus.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // An address that leads nowhere makes the connection check in initTestCase fail. It is set
        // before QApplication exists and before anything asks for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
    QApplication app(argc, argv);
    TstPushNotificationsDbus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_push_notifications_dbus.moc"
