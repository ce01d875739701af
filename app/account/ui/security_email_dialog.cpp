/*
 * Binds a security e-mail to the signed-in account, or replaces the one already bound, using a
 * code mailed to the new address. sendCode() requests the code; submit() passes address and code
 * to AuthService and, on success, closes the dialog and then runs the owner's callback. Both cases
 * share the same fields and requests. refreshContent() picks the wording and the notice from the
 * current user record.
 */
#include "account/ui/security_email_dialog.h"

#include "account/auth_service.h"
#include "account/masked_email.h"
#include "account/sign_in_checks.h"
#include "account/ui/account_notice_box.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/code_send_button.h"
#include "account/ui/sign_in_controls.h"
#include "base/ui_presenter.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_header.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tavo {

namespace {
// False without a user as well as with an empty address, so both cases show the wording for a
// first binding.
bool emailBound()
{
    const auto& user = AuthService::currentUser();
    return user && !user->email.isEmpty();
}
} // namespace

// The title, button label and field label given here are those of a first binding. The refresh at
// the end corrects them if an e-mail is already bound, so it must follow the creation of the
// widgets.
SecurityEmailDialog::SecurityEmailDialog(QWidget* context, std::function<void()> onBound)
    : AccountCardDialog(context, Frame{QStringLiteral("SecurityEmailDialog"), QStringLiteral("Dismiss"), 0.6, kWidth, 0.9,
                                       "mark_email_read", {}, QStringLiteral("绑定安全邮箱")}),
      m_onBound(std::move(onBound)), m_countdown(new CodeCountdown(this))
{
    m_notice = new AccountNoticeBox("shield", {});
    m_notice->setObjectName(QStringLiteral("emailNotice"));
    body()->addWidget(m_notice);
    m_email = new AuthTextField({QStringLiteral("安全邮箱"), QStringLiteral("请输入您的常用邮箱"), "alternate_email", false,
                                 AuthTextField::Keyboard::Email, nullptr});
    m_email->setObjectName(QStringLiteral("emailField"));
    body()->addWidget(m_email);
    const CodeEntry code = makeCodeEntry(QStringLiteral("邮箱验证码"), m_countdown);
    m_code = code.field;
    m_codeButton = code.button;
    connect(m_codeButton, &CodeSendButton::sendRequested, this, &SecurityEmailDialog::sendCode);
    body()->addLayout(code.row);
    body()->addSpacing(4);
    m_submit = new SubmitButton(QStringLiteral("立即绑定安全邮箱"));
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &SubmitButton::activated, this, &SecurityEmailDialog::submit);
    connect(m_code->edit(), &QLineEdit::returnPressed, this, &SecurityEmailDialog::submit);
    body()->addWidget(m_submit);
    refresh();
}

bool SecurityEmailDialog::isSubmitting() const { return m_submit->isBusy(); }
bool SecurityEmailDialog::isSendingCode() const { return m_codeButton->isSending(); }

void SecurityEmailDialog::sendCode()
{
    if (!m_codeButton->isUsable())
        return;
    const QString email = m_email->text().trimmed();
    if (email.isEmpty()) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("请输入安全邮箱地址")));
        return;
    }
    if (!isValidEmailAccount(email)) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("请输入正确的邮箱格式")));
        return;
    }
    // The purpose is the same for a first binding and for a change; the request does not tell them
    // apart.
    m_codeButton->mailCode(email, QStringLiteral("bind"));
}

void SecurityEmailDialog::submit()
{
    if (isSubmitting())
        return;
    // Neither the pattern nor the code's length is checked here: the server judges them.
    const QString email = m_email->text().trimmed();
    const QString code = m_code->text().trimmed();
    if (email.isEmpty()) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("请输入安全邮箱地址")));
        return;
    }
    if (code.isEmpty()) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("请输入邮箱收到的验证码")));
        return;
    }
    // Serves as the lock that isSubmitting() reads, so Enter pressed again in the code field does
    // nothing until the answer.
    m_submit->setBusy(true);
    QPointer<SecurityEmailDialog> self(this);
    AuthService::bindSecurityEmail(email, code, [self](bool bound) {
        // If the dialog is closing, m_onBound is not run, even when the binding succeeded.
        if (!self || self->isClosing())
            return;
        // After a failure the dialog just unlocks and stays open with its input.
        self->m_submit->setBusy(false);
        if (!bound)
            return;
        // Copied to a local first: closing may destroy the dialog and its member with it, while
        // the callback still has to run afterwards.
        const std::function<void()> onBound = self->m_onBound;
        self->closeWithResult(QDialog::Accepted);
        if (onBound)
            onBound();
    });
}

// The inner line edit takes the keyboard, not the field widget around it.
QWidget* SecurityEmailDialog::initialFocus() const
{
    return m_email->edit();
}

// The record can change between two refreshes, so both branches set the box, icon, accent and
// text. A property set in one branch alone would linger after a switch to the other.
void SecurityEmailDialog::refreshContent()
{
    const bool bound = emailBound();
    header()->setTitle(bound ? QStringLiteral("更换安全邮箱") : QStringLiteral("绑定安全邮箱"));
    if (bound) {
        m_notice->setBoxed(false);
        m_notice->setIcon("check_circle");
        m_notice->setAccent([] { return ThemeTokens::current().success; });
        // The masked address is appended after translation, so the lookup sees the fixed phrase
        // alone.
        m_notice->setText(localizeText(QStringLiteral("当前已绑定：")) + maskedCurrentUserEmail());
    } else {
        m_notice->setBoxed(true);
        m_notice->setIcon("shield");
        m_notice->setAccent([] { return ThemeTokens::current().warning; });
        m_notice->setText(localizeText(QStringLiteral("绑定安全邮箱后，可在忘记密码时极速找回")));
    }
    m_email->setLabel(bound ? QStringLiteral("新安全邮箱") : QStringLiteral("安全邮箱"));
    m_submit->setLabel(bound ? QStringLiteral("确认更换邮箱") : QStringLiteral("立即绑定安全邮箱"));
}

} // namespace tavo
