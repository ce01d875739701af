#pragma once
// The delivery channels of the user's record as the channel settings edit them: the four webhook
// addresses, the WeChat Work app's bound user id and their five switches, the save that sends all
// ten, the record's copy of them, the server's channel test and the WeChat Work app's reset. The
// addresses hold the bots' keys, so every call here stays out of the request trace.
#include "net/api_error.h"
#include "store/user_info.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace tavo {

// The channel keys of the settings (tabs, tests, busy marks).
namespace ChannelKey {
inline const QString SystemPush = QStringLiteral("apple_push");
inline const QString WeworkApp = QStringLiteral("wework_app");
inline const QString GroupBots = QStringLiteral("bot_webhook");
inline const QString CustomApi = QStringLiteral("custom_api");
inline const QString Wework = QStringLiteral("wework");
inline const QString Feishu = QStringLiteral("feishu");
inline const QString Dingtalk = QStringLiteral("dingtalk");
inline const QString Custom = QStringLiteral("custom");
} // namespace ChannelKey

struct DeliveryChannelValues {
    QString feishuWebhook;
    bool feishuEnabled = false;
    QString weworkWebhook;
    bool weworkEnabled = false;
    QString dingtalkWebhook;
    bool dingtalkEnabled = false;
    QString customWebhook;
    bool customEnabled = false;
    QString weworkAppUserid;
    bool weworkAppEnabled = false;

    // From the record; a missing record gives empty texts and switches off.
    static DeliveryChannelValues fromUser(const std::optional<UserInfo>& user);
    // The five texts trimmed.
    DeliveryChannelValues trimmed() const;
    // The save's body: the ten values in the server's order, texts trimmed.
    Json toBody() const;
    // Exactly the ten values (texts trimmed), for UserInfo::copyWith.
    UserInfoChanges changes() const;

    // A group bot's address and switch by its key ("wework", "feishu", "dingtalk").
    QString botWebhook(const QString& kind) const;
    bool botEnabled(const QString& kind) const;
    void setBotWebhook(const QString& kind, const QString& text);
    void setBotEnabled(const QString& kind, bool on);
    bool anyBotEnabled() const { return weworkEnabled || feishuEnabled || dingtalkEnabled; }

    bool operator==(const DeliveryChannelValues&) const = default;
};

// The bot kind the settings select first: Feishu when it is on, else DingTalk when it is on, else
// WeChat Work.
QString firstBotKind(const DeliveryChannelValues& values);

// Copies the ten values into the current record, when there is one, and installs the copy.
void copyChannelsIntoRecord(const DeliveryChannelValues& values);

namespace DeliveryChannelApi {

struct SaveOptions {
    QString loadingText;   // empty: no loading overlay
    bool showError = true; // the client's error toast
};
// POST app/user/webhook with the ten values; on success the record gets them too. done(error):
// nothing on success.
void save(const DeliveryChannelValues& values, SaveOptions options, std::function<void(std::optional<ApiError>)> done);
// POST app/user/webhook/test {type, webhook}: the group bots by address, "wework_app" by the bound
// id. Failures show the client's toast.
void test(const QString& type, const QString& webhook, std::function<void(std::optional<ApiError>)> done);
// POST app/user/wework/reset. Failures show the client's toast.
void resetWeworkBinding(const QString& loadingText, std::function<void(std::optional<ApiError>)> done);

} // namespace DeliveryChannelApi

// The WeChat Work authorisation page for the current session: the page below the API client's base,
// with the token; nothing when signed out. The address carries the token: open it, never log it.
std::optional<QUrl> weworkAuthorizeUrl();

} // namespace tavo
