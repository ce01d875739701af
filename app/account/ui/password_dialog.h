#pragma once
// Setting a first login password or changing it. A first password needs a bound security e-mail
// (the e-mail becomes the login account); a change is proven by the old password or by a code
// mailed to the bound e-mail. Without a password and without an e-mail the dialog leads to
// binding one first. What it shows follows the user record, read at every refresh.
#include "account/ui/account_card_dialog.h"
#include "account/ui/new_password_fields.h"

#include <QPointer>

class QAbstractButton;

namespace tavo {

class AccountNoticeBox;
class AuthTextField;
class CodeCountdown;
class CodeSendButton;
class GradientButton;
class IconButton;
class SubmitButton;
class TextLink;

class PasswordDialog : public AccountCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 430;

    explicit PasswordDialog(QWidget* context);

    void sendCode();
    void submit();
    void setUseEmailCode(bool use);
    void setShowPassword(bool show);

    bool useEmailCode() const { return m_useEmailCode; }
    bool showPassword() const { return m_passwords->shown(); }
    bool isSubmitting() const;
    bool isSendingCode() const;
    // Body B: neither a password nor a bound e-mail.
    bool showsBindFirst() const;

    AuthTextField* oldPasswordField() const { return m_old; }
    AuthTextField* codeField() const { return m_code; }
    AuthTextField* newPasswordField() const { return m_passwords->newField(); }
    AuthTextField* confirmField() const { return m_passwords->confirmField(); }
    CodeSendButton* codeButton() const { return m_codeButton; }
    CodeCountdown* countdown() const { return m_countdown; }
    IconButton* eyeButton() const { return m_passwords->eye(); }
    SubmitButton* submitButton() const { return m_submit; }
    // Under the old password: to the e-mail code, or to binding an e-mail.
    TextLink* proofSwitch() const { return m_proofSwitch; }
    // "返回原密码" in the code notice.
    TextLink* backToOldPassword() const { return m_backToOld; }
    AccountNoticeBox* settingNotice() const { return m_settingNotice; }
    GradientButton* bindFirstButton() const { return m_bindFirst; }
    TextLink* laterButton() const { return m_later; }

protected:
    void refreshContent() override;
    QWidget* initialFocus() const override;

private:
    void bindEmailFirst();

    QPointer<QWidget> m_context;
    bool m_useEmailCode = false;
    CodeCountdown* m_countdown;
    QWidget* m_bodyA;
    QWidget* m_bodyB;
    AccountNoticeBox* m_settingNotice;
    QWidget* m_oldBlock;
    AuthTextField* m_old;
    TextLink* m_proofSwitch;
    QWidget* m_codeBlock;
    AccountNoticeBox* m_codeNotice;
    TextLink* m_backToOld;
    AuthTextField* m_code;
    CodeSendButton* m_codeButton;
    NewPasswordFields* m_passwords;
    SubmitButton* m_submit;
    AccountNoticeBox* m_bindFirstNotice;
    GradientButton* m_bindFirst;
    TextLink* m_later;
};

} // namespace tavo
