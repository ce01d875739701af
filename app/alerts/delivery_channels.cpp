/*
 * Carries the ten delivery channel values between the user's record, the settings that edit them
 * and the server. Values are read from the record, edited by channel key, trimmed, posted, and
 * copied back into the record only after the server accepted them. The save, the channel test and
 * the binding reset share one helper that reduces a request's callbacks to a single done with an
 * optional error. The authorisation address is built separately from the current session.
 */
#include "alerts/delivery_channels.h"

#include "account/auth_service.h"
#include "config/wework_settings.h"
#include "net/api_client.h"

#include <memory>

namespace tavo {

DeliveryChannelValues DeliveryChannelValues::fromUser(const std::optional<UserInfo>& user)
{
    if (!user)
        return {};
    const UserInfo& u = *user;
    // Positional initialisation: the order must match the member declarations. Addresses and
    // switches alternate, so two swapped pairs would still compile and send one channel's address
    // under another's name.
    return DeliveryChannelValues{u.feishuWebhook,   u.feishuEnabled, u.weworkWebhook,   u.weworkEnabled,
                                 u.dingtalkWebhook, u.dingtalkEnabled, u.customWebhook, u.customEnabled,
                                 u.weworkAppUserid, u.weworkAppEnabled};
}

DeliveryChannelValues DeliveryChannelValues::trimmed() const
{
    // Starting from a full copy carries the five switches over; only the texts are replaced below.
    DeliveryChannelValues v = *this;
    v.feishuWebhook = feishuWebhook.trimmed();
    v.weworkWebhook = weworkWebhook.trimmed();
    v.dingtalkWebhook = dingtalkWebhook.trimmed();
    v.customWebhook = customWebhook.trimmed();
    v.weworkAppUserid = weworkAppUserid.trimmed();
    return v;
}

Json DeliveryChannelValues::toBody() const
{
    const DeliveryChannelValues v = trimmed();
    Json body = Json::object();
    body["feishuWebhook"] = json::ss(v.feishuWebhook);
    body["feishuEnabled"] = v.feishuEnabled;
    body["weworkWebhook"] = json::ss(v.weworkWebhook);
    body["weworkEnabled"] = v.weworkEnabled;
    body["dingtalkWebhook"] = json::ss(v.dingtalkWebhook);
    body["dingtalkEnabled"] = v.dingtalkEnabled;
    body["customWebhook"] = json::ss(v.customWebhook);
    body["customEnabled"] = v.customEnabled;
    body["weworkAppUserid"] = json::ss(v.weworkAppUserid);
    body["weworkAppEnabled"] = v.weworkAppEnabled;
    return body;
}

UserInfoChanges DeliveryChannelValues::changes() const
{
    // Trimmed in the same way as the request body, so the record ends up with the texts the server
    // was sent. All ten are set, including empty texts and switches that are off, not just those
    // that differ from the record.
    const DeliveryChannelValues v = trimmed();
    UserInfoChanges c;
    c.feishuWebhook = v.feishuWebhook;
    c.feishuEnabled = v.feishuEnabled;
    c.weworkWebhook = v.weworkWebhook;
    c.weworkEnabled = v.weworkEnabled;
    c.dingtalkWebhook = v.dingtalkWebhook;
    c.dingtalkEnabled = v.dingtalkEnabled;
    c.customWebhook = v.customWebhook;
    c.customEnabled = v.customEnabled;
    c.weworkAppUserid = v.weworkAppUserid;
    c.weworkAppEnabled = v.weworkAppEnabled;
    return c;
}

QString DeliveryChannelValues::botWebhook(const QString& kind) const
{
    if (kind == ChannelKey::Feishu)
        return feishuWebhook;
    if (kind == ChannelKey::Dingtalk)
        return dingtalkWebhook;
    // Every other key lands here, not only "wework", so callers must pass a group bot's key:
    // "custom" would read the WeChat Work address.
    return weworkWebhook;
}

bool DeliveryChannelValues::botEnabled(const QString& kind) const
{
    if (kind == ChannelKey::Feishu)
        return feishuEnabled;
    if (kind == ChannelKey::Dingtalk)
        return dingtalkEnabled;
    return weworkEnabled;
}

void DeliveryChannelValues::setBotWebhook(const QString& kind, const QString& text)
{
    // Uses the same fallback as the getters, so a value written under a key is read back under
    // that key.
    if (kind == ChannelKey::Feishu)
        feishuWebhook = text;
    else if (kind == ChannelKey::Dingtalk)
        dingtalkWebhook = text;
    else
        weworkWebhook = text;
}

void DeliveryChannelValues::setBotEnabled(const QString& kind, bool on)
{
    if (kind == ChannelKey::Feishu)
        feishuEnabled = on;
    else if (kind == ChannelKey::Dingtalk)
        dingtalkEnabled = on;
    else
        weworkEnabled = on;
}

QString firstBotKind(const DeliveryChannelValues& values)
{
    if (values.feishuEnabled)
        return ChannelKey::Feishu;
    if (values.dingtalkEnabled)
        return ChannelKey::Dingtalk;
    // Also the answer when no bot is on, so the result does not imply that the returned bot's
    // switch is on.
    return ChannelKey::Wework;
}

void copyChannelsIntoRecord(const DeliveryChannelValues& values)
{
    // Starts from the record as it is now, not from one captured when a save began, so the ten
    // values are laid over whatever else has changed in the meantime.
    if (const std::optional<UserInfo>& user = AuthService::currentUser())
        AuthService::setCurrentUser(user->copyWith(values.changes()));
}

namespace DeliveryChannelApi {

namespace {
// No context: the outcome is reported (and the record copied) even once the settings have closed.
void channelCall(const QString& path, std::optional<Json> body, ApiRequestOptions o, std::function<void(std::optional<ApiError>)> done)
{
    // Shared by the two callbacks below: onError fills it and onFinished hands it on. If it is
    // still empty when the request finishes, the call succeeded.
    auto failure = std::make_shared<std::optional<ApiError>>();
    o.body = std::move(body);
    o.quiet = true;
    o.onSuccess = [](const Json&) {};
    o.onError = [failure](const ApiError& e) { *failure = e; };
    o.onFinished = [failure, done = std::move(done)] {
        if (done)
            done(*failure);
    };
    ApiClient::instance().request(NWMethod::POST, path, std::move(o));
}
} // namespace

void save(const DeliveryChannelValues& values, SaveOptions options, std::function<void(std::optional<ApiError>)> done)
{
    ApiRequestOptions o;
    o.loadingText = options.loadingText;
    o.showError = options.showError;
    // Trimmed once and captured, so the body and the later copy into the record hold the same
    // values even if the user keeps editing while the request runs.
    const DeliveryChannelValues sent = values.trimmed();
    channelCall(QStringLiteral("app/user/webhook"), sent.toBody(), std::move(o),
                [sent, done = std::move(done)](std::optional<ApiError> error) {
                    // The record is updated before done runs, so a caller that reads it there
                    // finds the saved values. After an error the record stays as it was.
                    if (!error)
                        copyChannelsIntoRecord(sent);
                    if (done)
                        done(std::move(error));
                });
}

void test(const QString& type, const QString& webhook, std::function<void(std::optional<ApiError>)> done)
{
    // The address is trimmed as in a save, so the test uses the text that a save would store.
    channelCall(QStringLiteral("app/user/webhook/test"), Json{{"type", json::ss(type)}, {"webhook", json::ss(webhook.trimmed())}},
                ApiRequestOptions{}, std::move(done));
}

void resetWeworkBinding(const QString& loadingText, std::function<void(std::optional<ApiError>)> done)
{
    ApiRequestOptions o;
    o.loadingText = loadingText;
    // Sent without a body. Unlike save, this leaves the local record untouched, even on success.
    channelCall(QStringLiteral("app/user/wework/reset"), std::nullopt, std::move(o), std::move(done));
}

} // namespace DeliveryChannelApi

std::optional<QUrl> weworkAuthorizeUrl()
{
    if (!AuthService::isSignedIn())
        return std::nullopt;
    return WeworkSettings::current().authorizeUrl(ApiClient::baseUrl(), AuthService::token());
}

} // namespace tavo
