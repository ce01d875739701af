#pragma once
// The frame of the password recovery opened from the login page: a frosted card with a header
// ("找回密码" and a close button) around the reset-password form, whose success closes it.
#include "account/ui/account_card_dialog.h"

namespace tavo {

class ResetPasswordDialog;

class ForgotPasswordDialog : public AccountCardDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;

    explicit ForgotPasswordDialog(QWidget* context);
    ResetPasswordDialog* content() const { return m_content; }

protected:
    QWidget* initialFocus() const override;

private:
    ResetPasswordDialog* m_content;
};

ForgotPasswordDialog* showForgotPasswordDialog(QWidget* context);

} // namespace tavo
