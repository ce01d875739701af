/*
 * Puts the reset-password form into a card frame and turns the form's completion callback into an
 * accepted close of the frame.
 */
#include "account/ui/forgot_password_dialog.h"

#include "account/ui/auth_text_field.h"
#include "account/ui/reset_password_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tavo {

ForgotPasswordDialog::ForgotPasswordDialog(QWidget* context)
    : AccountCardDialog(context, Frame{QStringLiteral("ForgotPasswordDialog"), QStringLiteral("Dismiss"), 0.6, kMaxWidth, 0.9,
                                       "lock_reset", {}, QStringLiteral("找回密码")})
{
    // The form holds the callback, so it captures a guarded pointer and does nothing once the
    // frame is gone.
    QPointer<ForgotPasswordDialog> self(this);
    m_content = new ResetPasswordDialog([self] {
        if (self)
            self->closeWithResult(QDialog::Accepted);
    });
    body()->addWidget(m_content);
    refresh();
}

QWidget* ForgotPasswordDialog::initialFocus() const
{
    // Needs m_content, which is set in the constructor's body, after the base class was built.
    return m_content->emailField()->edit();
}

ForgotPasswordDialog* showForgotPasswordDialog(QWidget* context)
{
    auto* dialog = new ForgotPasswordDialog(context);
    dialog->present();
    return dialog;
}

} // namespace tavo
