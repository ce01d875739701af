#pragma once
// Binding the security e-mail, or replacing the bound one: a 6-digit code mailed to the new
// address proves it. Its wording follows whether an address is bound, read at every refresh.
#include "account/ui/account_card_dialog.h"

#include <functional>

namespace tavo {

class AccountNoticeBox;
class AuthTextField;
class CodeCountdown;
class CodeSendButton;
class SubmitButton;

class SecurityEmailDialog : public AccountCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    // onBound runs after a successful bind has closed the dialog.
    SecurityEmailDialog(QWidget* context, std::function<void()> onBound = {});

    void sendCode();
    void submit();

    bool isSubmitting() const;
    bool isSendingCode() const;
    AuthTextField* emailField() const { return m_email; }
    AuthTextField* codeField() const { return m_code; }
    CodeSendButton* codeButton() const { return m_codeButton; }
    CodeCountdown* countdown() const { return m_countdown; }
    SubmitButton* submitButton() const { return m_submit; }
    AccountNoticeBox* notice() const { return m_notice; }

protected:
    void refreshContent() override;
    QWidget* initialFocus() const override;

private:
    std::function<void()> m_onBound;
    CodeCountdown* m_countdown;
    AccountNoticeBox* m_notice;
    AuthTextField* m_email;
    AuthTextField* m_code;
    CodeSendButton* m_codeButton;
    SubmitButton* m_submit;
};

} // namespace tavo
