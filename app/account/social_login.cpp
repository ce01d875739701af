/*
 * Trades a WeChat or Apple credential for a token and starts a session with it. Both entry points
 * only build their JSON body and pass it to one shared exchange, which posts it and reports an
 * outcome through the caller's callback. On success the steps are chained: store the token, fetch
 * the record, show the toast, report.
 */
#include "account/social_login.h"

#include "account/auth_service.h"
#include "account/wechat_settings.h"
#include "base/json_reader.h"
#include "base/ui_presenter.h"
#include "net/api_client.h"

namespace tavo {

namespace {
const QString kLoggingIn = QStringLiteral("正在登录...");

void exchange(const QString& path, Json body, const QString& thrownPrefix, SocialLoginDone done)
{
    showLoadingOverlay(kLoggingIn);
    // The callbacks can run after this function has returned, so they share the token and the
    // failure flag on the heap.
    auto token = std::make_shared<std::optional<QString>>();
    auto failed = std::make_shared<bool>(false);
    ApiRequestOptions o;
    o.body = std::move(body);
    o.onSuccess = [token](const Json& data) {
        if (data.is_object())
            *token = JsonReader(data).text("token");
    };
    o.onError = [failed, thrownPrefix](const ApiError& e) {
        *failed = true;
        dismissLoadingOverlay(kLoggingIn);
        if (e.code == ApiErrorCode::Exception)
            showToast(ToastKind::Info, thrownPrefix + QStringLiteral(": ") + e.message);
        else
            showToast(ToastKind::Info, e.localizedMessage());
    };
    o.onFinished = [token, failed, done]() {
        // onError has already closed the overlay and shown the reason; only the outcome is left to
        // report.
        if (*failed) {
            done(SocialLoginOutcome::Failed);
            return;
        }
        dismissLoadingOverlay(kLoggingIn);
        if (!*token || (*token)->isEmpty()) {
            done(SocialLoginOutcome::NoToken);
            return;
        }
        // The nesting keeps the order: the record is requested from the store's callback, and the
        // toast waits for the fetch.
        AuthService::storeToken(**token, [done](bool) {
            AuthService::fetchUserInfo([done]() {
                showToast(ToastKind::Info, QStringLiteral("登录成功"));
                done(SocialLoginOutcome::SignedIn);
            });
        });
    };
    ApiClient::instance().request(NWMethod::POST, path, std::move(o));
}
} // namespace

void completeWechatLogin(const QString& code, SocialLoginDone done)
{
    Json body = Json::object();
    body["code"] = json::ss(code);
    body["appid"] = json::ss(WechatSettings::current().appId);
    exchange(QStringLiteral("app/user/wechat-login"), std::move(body), QStringLiteral("网络请求失败"), std::move(done));
}

void completeAppleLogin(const AppleCredential& c, SocialLoginDone done)
{
    Json body = Json::object();
    body["identityToken"] = json::ss(c.identityToken);
    body["authorizationCode"] = json::ss(c.authorizationCode);
    body["userIdentifier"] = json::ss(c.userIdentifier);
    body["email"] = json::ss(c.email);
    body["givenName"] = json::ss(c.givenName);
    body["familyName"] = json::ss(c.familyName);
    exchange(QStringLiteral("app/user/apple-login"), std::move(body), QStringLiteral("登录失败"), std::move(done));
}

QString appleSignInErrorText(const AppleSignInError& error)
{
    // A cancelled request gets a fixed text without the error's own message.
    if (error.code == QLatin1String("canceled"))
        return QStringLiteral("用户取消登录");
    return QStringLiteral("授权失败: ") + error.message;
}

} // namespace tavo
