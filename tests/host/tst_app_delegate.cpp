/*
 * Checks the delegate that answers push calls over a method channel and turns Ctrl+Q into a quit.
 * A test plays the application's side: call() sends a method through the channel and runs the
 * event loop until the reply comes, while a fake notifier supplies permission answers and clicks.
 * init() builds a new notifier and delegate for each test and cleanup() takes them down. Several
 * tests depend on whether setupApnsChannel runs before or after an event.
 */
#include "host/app_delegate.h"
#include "platform/method_channel.h"
#include "platform/notifications.h"

#include <QLineEdit>
#include <QtTest>

using namespace tavo;

namespace {
// Answers permission questions from two flags that the tests set by hand. A granted request leaves
// granted as it was, so a later query still says false until the test changes it.
class FakeNotifier : public Notifier {
public:
    void queryPermission(Answer answer) override { ++queries; later(answer, granted); }
    void requestPermission(Answer answer) override { ++requests; later(answer, grantOnRequest); }
    void show(const QString&, const QString&, const QVariantMap&, Shown) override {}
    bool openSettings() override { ++settingsOpened; return true; }
    void click(const QVariantMap& payload) { Q_EMIT clicked(payload); }

    // Answers from the event loop, never inside the call, and with the flag's value at the time of
    // the question.
    static void later(const Answer& a, bool v) { QTimer::singleShot(0, [a, v] { if (a) a(v); }); }
    bool granted = false;
    bool grantOnRequest = true;
    int queries = 0;
    int requests = 0;
    int settingsOpened = 0;
};

MethodChannel app() { return MethodChannel::appSide(AppDelegate::kPushChannel); }

// Turns the asynchronous reply into a return value; no reply within 3 seconds comes back as an
// error result, so the test fails instead of hanging.
MethodResult call(const QString& method)
{
    std::optional<MethodResult> got;
    app().invokeMethod(method, {}, [&](MethodResult r) { got = r; });
    if (!QTest::qWaitFor([&] { return got.has_value(); }, 3000))
        return MethodResult::error("timeout");
    return *got;
}
} // namespace

class TstAppDelegate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void quitKey_data();
    void quitKey();
    void quitKeyReachesPastAFocusedTextField();
    void permission();
    void deviceTokenAndRegistration();
    void pendingPayloadIsHandedOutOnce();
    void clickReachesTheApplication();
    void unknownMethodIsNotImplemented();
    void tokenHex();

private:
    std::shared_ptr<FakeNotifier> m_notifier;
    std::unique_ptr<AppDelegate> m_delegate;
    int m_quits = 0;
};

void TstAppDelegate::init()
{
    m_quits = 0;
    m_notifier = std::make_shared<FakeNotifier>();
    m_delegate = std::make_unique<AppDelegate>(m_notifier, [this] { ++m_quits; });
    QCOMPARE(AppDelegate::shared(), m_delegate.get());
}

// The delegate goes first, and shared() must be null after it, or a stale pointer would be left
// for the next test. The channels are reset too, because test handlers hold references to locals.
void TstAppDelegate::cleanup()
{
    m_delegate.reset();
    QCOMPARE(AppDelegate::shared(), nullptr);
    MethodChannel::resetAllForTests();
}

// Ctrl is required and Shift rules the quit out, while Alt makes no difference to either.
void TstAppDelegate::quitKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("quits");
    QTest::newRow("ctrl+q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << true;
    QTest::newRow("ctrl+alt+q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("ctrl+shift+q is an upper-case Q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("q alone") << int(Qt::Key_Q) << int(Qt::NoModifier) << false;
    QTest::newRow("alt+q") << int(Qt::Key_Q) << int(Qt::AltModifier) << false;
    QTest::newRow("ctrl+w") << int(Qt::Key_W) << int(Qt::ControlModifier) << false;
}

void TstAppDelegate::quitKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, quits);
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(AppDelegate::isQuitKey(event), quits);
}

void TstAppDelegate::quitKeyReachesPastAFocusedTextField()
{
    m_delegate->applicationDidFinishLaunching();
    QLineEdit field;
    field.show();
    field.activateWindow();
    field.setFocus();
    // The field gets keyboard focus only when its window is active.
    QVERIFY(QTest::qWaitForWindowActive(&field));
    QTest::keyClick(&field, 'Q', Qt::ShiftModifier);
    QTest::keyClick(&field, 'q');
    QCOMPARE(m_quits, 0);
    QCOMPARE(field.text(), QStringLiteral("Qq"));
    QTest::keyClick(&field, 'Q', Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_quits, 0);
    QTest::keyClick(&field, 'q', Qt::ControlModifier);
    QCOMPARE(m_quits, 1);
    QCOMPARE(field.text(), QStringLiteral("Qq")); // the key was swallowed
}

void TstAppDelegate::permission()
{
    m_delegate->setupApnsChannel();
    // Lets the notifier's queued answer arrive first; without the wait the check below would pass
    // before there was an answer.
    QTest::qWait(10);
    QVERIFY(!m_delegate->remoteRegistrationRequested()); // nothing without permission

    MethodResult r = call("isPermissionGranted");
    QVERIFY(r.ok());
    QCOMPARE(r.value, QVariant(false));

    r = call("requestPermission");
    QVERIFY(r.ok());
    QCOMPARE(r.value, QVariant(true));
    QVERIFY(m_delegate->remoteRegistrationRequested());

    m_notifier->granted = true;
    QCOMPARE(call("isPermissionGranted").value, QVariant(true));

    r = call("openNotificationSettings");
    QCOMPARE(r.value, QVariant(true));
    QCOMPARE(m_notifier->settingsOpened, 1);

    // Already granted at set-up: registration is asked for at once.
    cleanup();
    init();
    // init() made a new notifier with granted false, so the flag has to be set again, and before
    // setupApnsChannel runs.
    m_notifier->granted = true;
    m_delegate->setupApnsChannel();
    QTRY_VERIFY(m_delegate->remoteRegistrationRequested());
}

void TstAppDelegate::deviceTokenAndRegistration()
{
    m_delegate->setupApnsChannel();
    MethodResult r = call("registerForRemoteNotifications");
    QCOMPARE(r.value, QVariant(true));

    r = call("getDeviceToken");
    QVERIFY(r.ok());
    QVERIFY(r.value.isNull()); // no push service reaches a Linux desktop

    QStringList tokens;
    app().setMethodCallHandler([&](const MethodCall& c, MethodChannel::Reply reply) {
        if (c.method == "onTokenReceived")
            tokens << c.arguments.toString();
        reply(MethodResult::success());
    });
    m_delegate->didRegisterForRemoteNotifications(QByteArray::fromHex("0aff10"));
    // The bytes 0a, ff and 10 arrive as lower-case hex text without separators, two digits each.
    QTRY_COMPARE(tokens, QStringList{"0aff10"});
    QCOMPARE(call("getDeviceToken").value, QVariant(QStringLiteral("0aff10")));

    // A token that arrives before the channel exists is still handed out.
    cleanup();
    init();
    m_delegate->didRegisterForRemoteNotifications(QByteArray::fromHex("01"));
    m_delegate->setupApnsChannel();
    QCOMPARE(call("getDeviceToken").value, QVariant(QStringLiteral("01")));
}

// Both payloads come before the channel is set up, so one is kept, the latest; the first read
// takes it and the second gets null.
void TstAppDelegate::pendingPayloadIsHandedOutOnce()
{
    m_delegate->applicationDidFinishLaunching(QVariantMap{{"type", "launch"}});
    m_notifier->click(QVariantMap{{"code", "600519"}}); // replaces the launch payload
    m_delegate->setupApnsChannel();
    MethodResult r = call("getInitialNotification");
    QVERIFY(r.ok());
    QCOMPARE(r.value.toMap(), (QVariantMap{{"code", "600519"}}));
    r = call("getInitialNotification");
    QVERIFY(r.ok());
    QVERIFY(r.value.isNull());
}

void TstAppDelegate::clickReachesTheApplication()
{
    // Unlike in the test above, the channel is set up before the click, so the click goes out as
    // onNotificationClicked.
    m_delegate->setupApnsChannel();
    QList<QVariantMap> clicks;
    app().setMethodCallHandler([&](const MethodCall& c, MethodChannel::Reply reply) {
        if (c.method == "onNotificationClicked")
            clicks << c.arguments.toMap();
        reply(MethodResult::success());
    });
    m_notifier->click(QVariantMap{{"target", "market"}, {"tab", "sentiment"}});
    QTRY_COMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0].value("tab").toString(), QStringLiteral("sentiment"));
    QVERIFY(call("getInitialNotification").value.isNull()); // delivered, not kept
}

void TstAppDelegate::unknownMethodIsNotImplemented()
{
    m_delegate->setupApnsChannel();
    QCOMPARE(call("getBadgeCount").kind, MethodResult::Kind::NotImplemented);
    QCOMPARE(call("").kind, MethodResult::Kind::NotImplemented);
}

void TstAppDelegate::tokenHex()
{
    QCOMPARE(AppDelegate::hexToken(QByteArray::fromHex("0aff")), QStringLiteral("0aff"));
    // The length is given because the literal starts with a zero byte, which would otherwise end
    // it at once and give an empty array.
    QCOMPARE(AppDelegate::hexToken(QByteArray("\x00\x01\xAB", 3)), QStringLiteral("0001ab"));
    QCOMPARE(AppDelegate::hexToken(QByteArray()), QString());
}

// The QLineEdit test needs a QApplication, which QTEST_MAIN creates when the test is built with Qt
// Widgets.
QTEST_MAIN(TstAppDelegate)
#include "tst_app_delegate.moc"
