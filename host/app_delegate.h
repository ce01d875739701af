#pragma once
// The host's application delegate: quits on Ctrl+Q, keeps the payload of a notification that
// arrived before the application library was listening, and answers the push channel.
#include "platform/method_channel.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace tavo {

class Notifier;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    static inline const QString kPushChannel = QStringLiteral("com.qelmora.zentraDesk/apns");

    // quit ends the application (QCoreApplication::quit when empty); tests pass a recorder.
    explicit AppDelegate(std::shared_ptr<Notifier> notifier, std::function<void()> quit = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The one delegate of the process; nullptr before it is created and after it is gone.
    static AppDelegate* shared();

    // Installs the quit key and keeps the payload of a launch notification.
    void applicationDidFinishLaunching(const std::optional<QVariantMap>& launchPayload = std::nullopt);
    // Creates the push channel's host side and installs its call handler.
    void setupApnsChannel();
    bool hasChannel() const { return m_channel.has_value(); }

    // The push service gave us a device token (none exists on Linux; kept for the channel's contract).
    void didRegisterForRemoteNotifications(const QByteArray& deviceToken);
    void didFailToRegisterForRemoteNotifications(const QString& error);
    // A notification was clicked.
    void notificationClicked(const QVariantMap& payload);

    const std::optional<QString>& currentDeviceToken() const { return m_deviceToken; }
    const std::optional<QVariantMap>& pendingNotificationPayload() const { return m_pendingPayload; }
    bool remoteRegistrationRequested() const { return m_remoteRegistrationRequested; }

    // Two lower-case hex digits per byte, no separators.
    static QString hexToken(const QByteArray& bytes);
    // Ctrl (Command on macOS) with exactly "q": Shift+Q is another character and does not quit.
    static bool isQuitKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleCall(const MethodCall& call, MethodChannel::Reply reply);
    void registerForRemoteNotifications();

    std::shared_ptr<Notifier> m_notifier;
    std::function<void()> m_quit;
    std::optional<MethodChannel> m_channel;
    std::optional<QString> m_deviceToken;
    std::optional<QVariantMap> m_pendingPayload;
    bool m_remoteRegistrationRequested = false;
    bool m_keyFilterInstalled = false;
};

} // namespace tavo
