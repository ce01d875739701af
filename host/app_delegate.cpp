/*
 * Answers the app's push-notification method calls on a desktop, passes notification clicks to the
 * app, and quits on Ctrl+Q. Calls arrive through the channel opened by setupApnsChannel and are
 * answered in handleCall, partly from the Notifier. A click goes out over that channel, or waits
 * in m_pendingPayload until the app asks for it when no channel is open yet. Permission answers
 * may come back later, so callbacks that use the delegate hold it by QPointer.
 */
#include "host/app_delegate.h"

#include "platform/logger.h"
#include "platform/notifications.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace tavo {

namespace {
// Not owned: the newest delegate replaces the previous one here.
AppDelegate* g_shared = nullptr;
}

AppDelegate::AppDelegate(std::shared_ptr<Notifier> notifier, std::function<void()> quit, QObject* parent)
    : QObject(parent), m_notifier(std::move(notifier)), m_quit(std::move(quit))
{
    g_shared = this;
    if (m_notifier)
        connect(m_notifier.get(), &Notifier::clicked, this, &AppDelegate::notificationClicked);
}

AppDelegate::~AppDelegate()
{
    // The handler is replaced with an empty one so that the channel no longer calls into this
    // delegate.
    if (m_channel)
        m_channel->setMethodCallHandler({});
    // An older delegate that dies after a newer one was made must leave the newer pointer in
    // place.
    if (g_shared == this)
        g_shared = nullptr;
}

AppDelegate* AppDelegate::shared()
{
    return g_shared;
}

void AppDelegate::applicationDidFinishLaunching(const std::optional<QVariantMap>& launchPayload)
{
    // Without a launch payload, one already kept from an early click stays.
    if (launchPayload)
        m_pendingPayload = launchPayload;
    // The flag is set only once an application object exists, so a call made before that can be
    // repeated; later calls do not install the filter again.
    if (!m_keyFilterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_keyFilterInstalled = true;
    }
}

bool AppDelegate::isQuitKey(const QKeyEvent& event)
{
    // Qt maps Command to ControlModifier on macOS, so one rule serves both.
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Ctrl+Shift+Q is refused, while Ctrl+Alt+Q still counts because Alt is not tested.
    return (mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier) && event.key() == Qt::Key_Q;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isQuitKey(*static_cast<QKeyEvent*>(event))) {
        if (m_quit)
            m_quit();
        else
            QCoreApplication::quit();
        // True ends delivery here, so the focused widget does not see the key press.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::setupApnsChannel()
{
    m_channel = MethodChannel::hostSide(kPushChannel);
    // With permission already given, register at once; otherwise wait until the app asks.
    if (m_notifier) {
        QPointer<AppDelegate> self(this);
        m_notifier->queryPermission([self](bool granted) {
            if (self && granted)
                self->registerForRemoteNotifications();
        });
    }
    QPointer<AppDelegate> self(this);
    m_channel->setMethodCallHandler(
        [self](const MethodCall& call, MethodChannel::Reply reply) {
            // The reply is given even when the delegate is gone, so the caller is not left
            // waiting.
            if (self)
                self->handleCall(call, std::move(reply));
            else
                reply(MethodResult::notImplemented());
        },
        this);
}

void AppDelegate::registerForRemoteNotifications()
{
    // No push service reaches a Linux desktop: remember that the app asked; no token will come.
    if (!m_remoteRegistrationRequested)
        Log::debug(QStringLiteral("Remote notifications are not available on this desktop"));
    m_remoteRegistrationRequested = true;
}

void AppDelegate::handleCall(const MethodCall& call, MethodChannel::Reply reply)
{
    const QString& m = call.method;
    QPointer<AppDelegate> self(this);
    if (m == QLatin1String("isPermissionGranted")) {
        if (!m_notifier)
            return reply(MethodResult::success(false));
        m_notifier->queryPermission([reply](bool granted) { reply(MethodResult::success(granted)); });
    } else if (m == QLatin1String("requestPermission")) {
        if (!m_notifier)
            return reply(MethodResult::success(false));
        m_notifier->requestPermission([self, reply](bool granted) {
            if (granted && self)
                self->registerForRemoteNotifications();
            reply(MethodResult::success(granted));
        });
    } else if (m == QLatin1String("registerForRemoteNotifications")) {
        registerForRemoteNotifications();
        reply(MethodResult::success(true));
    } else if (m == QLatin1String("getDeviceToken")) {
        // The answer does not wait for a registration: without a token it is a null QVariant, and
        // a later token is announced by onTokenReceived.
        if (!m_deviceToken)
            registerForRemoteNotifications();
        reply(MethodResult::success(m_deviceToken ? QVariant(*m_deviceToken) : QVariant()));
    } else if (m == QLatin1String("getInitialNotification")) {
        // Taking the payload empties it, so a second call gets null and the same notification is
        // not opened twice.
        std::optional<QVariantMap> payload = std::exchange(m_pendingPayload, std::nullopt);
        reply(MethodResult::success(payload ? QVariant(*payload) : QVariant()));
    } else if (m == QLatin1String("openNotificationSettings")) {
        reply(MethodResult::success(m_notifier ? m_notifier->openSettings() : false));
    } else {
        reply(MethodResult::notImplemented());
    }
}

QString AppDelegate::hexToken(const QByteArray& bytes)
{
    // Two lower-case digits per byte: the bytes 0x0A 0xFF give "0aff".
    return QString::fromLatin1(bytes.toHex());
}

void AppDelegate::didRegisterForRemoteNotifications(const QByteArray& deviceToken)
{
    // Stored before the channel is tested, so getDeviceToken can still return a token that came
    // before the channel was open.
    m_deviceToken = hexToken(deviceToken);
    if (m_channel)
        m_channel->invokeMethod(QStringLiteral("onTokenReceived"), *m_deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const QString& error)
{
    Log::debug(QStringLiteral("Linux failed to register for remote notifications: ") + error);
}

void AppDelegate::notificationClicked(const QVariantMap& payload)
{
    // Only one click is kept while there is no channel; a later one overwrites it.
    if (m_channel)
        m_channel->invokeMethod(QStringLiteral("onNotificationClicked"), payload);
    else
        m_pendingPayload = payload;
}

} // namespace tavo
