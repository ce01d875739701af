#pragma once
// The WeChat and Apple code exchanges of the sign-in buttons, and the session start they share:
// the token is set and stored, the user record fetched, then "登录成功". These logins do not run
// the login-state listeners and leave the remembered password alone. The session is set even
// when the screen that asked is gone; the caller decides whether to navigate.
#include "platform/apple_sign_in.h"

#include <QString>
#include <functional>

namespace tavo {

enum class SocialLoginOutcome {
    SignedIn, // token stored, record fetched
    NoToken,  // the answer had no token: nothing more happens (the button stays busy)
    Failed,   // refused or failed; the reason has been shown
};

using SocialLoginDone = std::function<void(SocialLoginOutcome)>;

// POST app/user/wechat-login with the authorisation code and the application id.
void completeWechatLogin(const QString& code, SocialLoginDone done);
// POST app/user/apple-login with the six credential values as they come.
void completeAppleLogin(const AppleCredential& credential, SocialLoginDone done);
// The toast of a failed Apple credential request.
QString appleSignInErrorText(const AppleSignInError& error);

} // namespace tavo
