#pragma once
// The screen of a signed-out user: password sign-in with "remember", the other sign-in methods,
// the ways to registration and password recovery, and the version with its new-version badge.
// A successful sign-in replaces every page with the main shell.
#include "account/ui/login_background.h"
#include "base/value_notifier.h"

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QScrollArea;

namespace tavo {

class AuthTextField;
class EntranceCascade;
class IconButton;
class SubmitButton;
class TextLink;
class WechatLoginButton;
class AppleSignInButton;

class LoginPage : public LoginBackground {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 420;

    // The shell's update check as the page uses it (installed by the shell at start-up).
    struct UpdateHooks {
        std::function<void()> checkOnce;
        std::function<void(QWidget* context)> checkInteractive;
        ValueNotifier<bool>* updateAvailable = nullptr;
    };
    static void setUpdateHooks(UpdateHooks hooks);

    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;

    void submit();

    AuthTextField* accountField() const { return m_account; }
    AuthTextField* passwordField() const { return m_password; }
    IconButton* eyeButton() const { return m_eye; }
    QCheckBox* rememberBox() const { return m_remember; }
    SubmitButton* submitButton() const { return m_submit; }
    TextLink* forgotLink() const { return m_forgot; }
    TextLink* registerLink() const { return m_register; }
    QAbstractButton* versionButton() const;
    WechatLoginButton* wechatButton() const { return m_wechat; }
    AppleSignInButton* appleButton() const { return m_apple; }
    bool isSubmitting() const { return m_submitting; }
    bool showPassword() const { return m_showPassword; }
    bool rememberMe() const;
    QString versionText() const;
    bool updateBadgeShown() const;

    void refresh() override;
    // The items' fade and slide into place, from the page's first show.
    EntranceCascade* entrance() const { return m_entrance; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void toggleShowPassword();
    void openForgotPassword();
    void openRegistration();

    AuthTextField* m_account;
    AuthTextField* m_password;
    IconButton* m_eye;
    QCheckBox* m_remember;
    TextLink* m_forgot;
    SubmitButton* m_submit;
    QLabel* m_divider;
    QLabel* m_noAccount;
    TextLink* m_register;
    QLabel* m_tagline;
    QAbstractButton* m_version;
    EntranceCascade* m_entrance = nullptr;
    WechatLoginButton* m_wechat = nullptr;
    AppleSignInButton* m_apple = nullptr;
    QScrollArea* m_scroll;
    bool m_showPassword = false;
    bool m_submitting = false;
};

} // namespace tavo
