#pragma once
// The reset of a forgotten password, inside the password recovery frame of the login page: a code
// mailed to the account's security e-mail and a new password reset it, without a session. Whoever
// has no security e-mail is led to the support team's manual verification.
#include "account/ui/new_password_fields.h"
#include "base/refresh_hub.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace tavo {

class AccountNoticeBox;
class AuthTextField;
class CodeCountdown;
class CodeSendButton;
class IconButton;
class SubmitButton;
class TextLink;

class ResetPasswordDialog : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // onSuccess runs after a successful reset (the frame closes itself there).
    explicit ResetPasswordDialog(std::function<void()> onSuccess, QWidget* parent = nullptr);

    void sendCode();
    void submit();
    void setShowPassword(bool show);

    bool showPassword() const { return m_passwords->shown(); }
    bool isSubmitting() const;
    bool isSendingCode() const;
    AuthTextField* emailField() const { return m_email; }
    AuthTextField* phoneField() const { return m_phone; }
    AuthTextField* codeField() const { return m_code; }
    AuthTextField* newPasswordField() const { return m_passwords->newField(); }
    AuthTextField* confirmField() const { return m_passwords->confirmField(); }
    CodeSendButton* codeButton() const { return m_codeButton; }
    CodeCountdown* countdown() const { return m_countdown; }
    IconButton* eyeButton() const { return m_passwords->eye(); }
    SubmitButton* submitButton() const { return m_submit; }
    TextLink* supportLink() const { return m_supportLink; }

    void refresh() override;

private:
    // Gone, or its frame is on its way out: an answer arriving now changes nothing here.
    bool closed() const;

    std::function<void()> m_onSuccess;
    CodeCountdown* m_countdown;
    AccountNoticeBox* m_info;
    AuthTextField* m_email;
    AuthTextField* m_phone;
    AuthTextField* m_code;
    CodeSendButton* m_codeButton;
    NewPasswordFields* m_passwords;
    SubmitButton* m_submit;
    QLabel* m_noEmailText;
    TextLink* m_supportLink;
};

} // namespace tavo
