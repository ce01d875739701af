#pragma once
// System push on the application side: the push channel towards the host, the device token the
// host hands out, the user's switch for system push, the device's registration with the server
// (and its removal), the test push, the re-registration after a script switch, and the routing of
// clicked notifications onto the navigation bus. Every failure is logged ("[PushManager] ...") and
// swallowed; the device calls show no toasts.
#include "alerts/notification_route.h"
#include "platform/method_channel.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

class PushManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kChannel = QStringLiteral("com.qelmora.zentraDesk/apns");

    static inline const QString kPushEnabledKey = QStringLiteral("apns_push_enabled");
    static inline const QString kDeviceTokenKey = QStringLiteral("apns_device_token");
    static inline const QString kLastTokenKey = QStringLiteral("apns_last_registered_token");
    static inline const QString kLastLangKey = QStringLiteral("apns_last_registered_lang");
    static inline const QString kLastTimeKey = QStringLiteral("apns_last_registered_time");
    static inline const QString kPendingUnregisterKey = QStringLiteral("apns_pending_unregister");

    // An unforced registration of the same token and language waits this many whole hours.
    static constexpr int kReRegisterHours = 12;
    static constexpr int kTokenPolls = 6;
    static constexpr int kTokenPollMs = 300;

    using Done = std::function<void()>;

    static PushManager& instance();

    // Installs the handler of the host's calls. init does it too; start-up calls it at once so
    // that a click or a token from the host is taken before the rest of init runs.
    void installChannelHandler();
    // Loads the switch, the token and the registration record, registers the device when push
    // is on, retries a pending unregister and routes a notification clicked before start-up.
    // Runs once; later calls only run done.
    void init(Done done = {});

    void registerDevice(const QString& token, bool force = false, Done done = {});
    // done(true) when push is now on; false when the permission was refused or enabling failed.
    void enablePush(std::function<void(bool)> done = {});
    void disablePush(Done done = {});
    void retryPendingUnregister(Done done = {});
    // done(nothing) when the server accepted the test, else the message to show (localised).
    void sendTestPush(std::function<void(std::optional<QString>)> done);
    void isPermissionGranted(std::function<void(bool)> done);
    void openNotificationSettings(Done done = {});

    // Reads a clicked notification's payload and posts the page it names on a later turn.
    void handleNotificationPayload(const QVariant& payload);
    // The shell's answer to whether its navigator is ready (a stock is shown over it).
    static void setNavigatorReadyCheck(std::function<bool()> check);

    bool initialized() const { return m_initialized; }
    bool pushEnabled() const { return m_pushEnabled; }
    const std::optional<QString>& deviceToken() const { return m_deviceToken; }
    bool registrationInFlight() const { return m_registrationInFlight; }
    // A registration is on record (the device was registered and not unregistered since).
    bool hasRegistrationRecord() const { return m_lastRegisteredToken && !m_lastRegisteredToken->isEmpty(); }
    const std::optional<QString>& lastRegisteredToken() const { return m_lastRegisteredToken; }
    const std::optional<QString>& lastRegisteredLang() const { return m_lastRegisteredLang; }
    const std::optional<QDateTime>& lastRegisteredTime() const { return m_lastRegisteredTime; }

    // "zh-Hant" while traditional characters are in effect, else "zh-Hans".
    static QString languageCode();
    // The shortened form of a device token the log shows (it addresses this device's pushes).
    static QString maskedToken(const QString& token);

    void resetForTests();

Q_SIGNALS:
    // pushEnabled changed.
    void pushEnabledChanged(bool enabled);

private:
    PushManager();
    void onChannelCall(const MethodCall& call, MethodChannel::Reply reply);
    void onLanguageChanged();
    // Calls the host; done gets the answer, or nothing with the reason when the call failed.
    void callHost(const QString& method, std::function<void(const std::optional<QVariant>& value, const QString& error)> done);
    void setPushEnabled(bool on);
    void setDeviceToken(const QString& token);
    // Waits between polls, then asks the host for its token, up to `left` times.
    void pollForToken(int left, bool registerWhenFound, std::function<void()> done);
    void loadState();
    void finishInit(Done done);

    MethodChannel m_channel;
    bool m_handlerInstalled = false;
    bool m_initStarted = false;
    bool m_initialized = false;
    bool m_languageListened = false;
    std::optional<QString> m_deviceToken;
    bool m_pushEnabled = false;
    bool m_registrationInFlight = false;
    std::optional<QString> m_lastRegisteredToken;
    std::optional<QString> m_lastRegisteredLang;
    std::optional<QDateTime> m_lastRegisteredTime;
    int m_generation = 0; // bumped by resetForTests: answers of an earlier run are dropped
};

} // namespace tavo
