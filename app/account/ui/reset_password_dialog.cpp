/*
 * Collects an e-mail address, an optional phone, a mailed code and a new password, and asks
 * AuthService to reset the password with them. sendCode() requests the code and submit() checks
 * the input in order and sends it; the answer unlocks the button and, on success, runs the
 * callback given by the owner. The submit button's busy state doubles as the lock against a second
 * request. The widget sits inside another window, so an answer is dropped once that window is
 * closing or the widget is gone.
 */
#include "account/ui/reset_password_dialog.h"

#include "account/auth_service.h"
#include "account/sign_in_checks.h"
#include "account/ui/account_notice_box.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/code_send_button.h"
#include "account/ui/new_password_fields.h"
#include "account/ui/sign_in_controls.h"
#include "account/ui/support_verification_sheet.h"
#include "base/ui_presenter.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tavo {

// Several widgets are created without a parent; they get one when their layout is installed on
// this widget, which then owns them. The countdown must exist before makeCodeEntry(), which takes
// it for the code button.
ResetPasswordDialog::ResetPasswordDialog(std::function<void()> onSuccess, QWidget* parent)
    : QWidget(parent), m_onSuccess(std::move(onSuccess)), m_countdown(new CodeCountdown(this))
{
    setObjectName(QStringLiteral("ResetPasswordDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_info = new AccountNoticeBox("info_outline", {});
    col->addWidget(m_info);
    m_email = new AuthTextField({QStringLiteral("安全邮箱"), QStringLiteral("请输入绑定的安全邮箱"), "alternate_email", false,
                                 AuthTextField::Keyboard::Email, nullptr});
    m_email->setObjectName(QStringLiteral("emailField"));
    col->addWidget(m_email);
    m_phone = new AuthTextField({QStringLiteral("注册手机号 (选填)"), QStringLiteral("辅助核验账号真实性"), "phone_android", false,
                                 AuthTextField::Keyboard::Phone, nullptr});
    m_phone->setObjectName(QStringLiteral("phoneField"));
    col->addWidget(m_phone);
    // The helper returns field, button and a finished row. The pointers are kept for reading and
    // signals, while the row still has to be added to the column here.
    const CodeEntry code = makeCodeEntry(QStringLiteral("验证码"), m_countdown);
    m_code = code.field;
    m_codeButton = code.button;
    connect(m_codeButton, &CodeSendButton::sendRequested, this, &ResetPasswordDialog::sendCode);
    col->addLayout(code.row);
    // It is handed the column itself, so it is created at this point, between the code row and the
    // submit button.
    m_passwords = new NewPasswordFields(col, this);
    connect(m_passwords, &NewPasswordFields::submitRequested, this, &ResetPasswordDialog::submit);
    col->addSpacing(4);
    m_submit = new SubmitButton(QStringLiteral("立即重置密码"));
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &SubmitButton::activated, this, &ResetPasswordDialog::submit);
    col->addWidget(m_submit);

    auto* supportRow = new QHBoxLayout;
    supportRow->setSpacing(2);
    m_noEmailText = plainLabel(this);
    m_supportLink = new TextLink(QStringLiteral("联系官方客服核验重置"), 12.5);
    m_supportLink->setObjectName(QStringLiteral("supportLink"));
    m_supportLink->setEmphasised(true);
    connect(m_supportLink, &QAbstractButton::clicked, this, [this] { showSupportVerificationSheet(this); });
    supportRow->addStretch(1);
    supportRow->addWidget(m_noEmailText);
    supportRow->addWidget(m_supportLink);
    supportRow->addStretch(1);
    col->addLayout(supportRow);
    // The object is passed twice because it is both a Refreshable and a QWidget. The direct call
    // afterwards fills the texts for the first time.
    RefreshHub::instance().add(this, this);
    refresh();
}

bool ResetPasswordDialog::isSubmitting() const { return m_submit->isBusy(); }
bool ResetPasswordDialog::isSendingCode() const { return m_codeButton->isSending(); }

// Without a BarrierDialog as its window the cast gives null and the widget counts as open. It
// cannot tell whether the widget itself still exists, so callers holding a QPointer must test that
// first.
bool ResetPasswordDialog::closed() const
{
    auto* frame = qobject_cast<BarrierDialog*>(window());
    return frame && frame->isClosing();
}

void ResetPasswordDialog::setShowPassword(bool show)
{
    m_passwords->setShown(show);
}

void ResetPasswordDialog::sendCode()
{
    if (!m_codeButton->isUsable())
        return;
    const QString email = m_email->text().trimmed();
    if (email.isEmpty()) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("请输入绑定的安全邮箱")));
        return;
    }
    // A malformed address is stopped here, before any mail is requested, although submit() lets
    // the pattern pass.
    if (!isValidEmailAccount(email)) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("请输入正确的邮箱格式")));
        return;
    }
    // The phone goes along even when empty; it is optional and not checked.
    m_codeButton->mailCode(email, QStringLiteral("reset_pwd"), m_phone->text().trimmed());
}

void ResetPasswordDialog::submit()
{
    if (isSubmitting())
        return;
    const QString email = m_email->text().trimmed();
    const QString phone = m_phone->text().trimmed();
    const QString code = m_code->text().trimmed();
    const QString newPassword = m_passwords->newPassword();
    const QString confirmation = m_passwords->confirmation();
    // The pattern is not tested here: the server knows which addresses are bound.
    const char16_t* problem = nullptr;
    // The first failing test wins, in the order of the fields on screen. With an address but no
    // code, "abc" as password reports the missing code; once that is filled in, 3 < 6 reports the
    // length; "abcdef" against "abcdeg" then reports the mismatch.
    if (email.isEmpty())
        problem = u"请输入绑定的安全邮箱";
    else if (code.isEmpty())
        problem = u"请输入邮箱收到的验证码";
    else if (newPassword.size() < 6)
        problem = u"新密码长度至少为 6 位";
    else if (newPassword != confirmation)
        problem = u"两次输入的密码不一致";
    if (problem) {
        showToast(ToastKind::Info, localizeText(QString::fromUtf16(problem)));
        return;
    }
    // From here isSubmitting() is true, as it reads this very state; there is no separate flag to
    // keep in step.
    m_submit->setBusy(true);
    QPointer<ResetPasswordDialog> self(this);
    // An empty phone is sent as no value, not as an empty string.
    AuthService::resetPassword(email, code, newPassword, phone.isEmpty() ? std::nullopt : std::optional<QString>(phone),
                               [self](bool reset) {
                                   // The pointer test has to come first, since closed() is a
                                   // member call. A reset that succeeds after closing began does
                                   // not run m_onSuccess.
                                   if (!self || self->closed())
                                       return;
                                   // Unlocked before the callback, which may close the frame
                                   // around this widget; nothing here is touched after it.
                                   self->m_submit->setBusy(false);
                                   if (reset && self->m_onSuccess)
                                       self->m_onSuccess();
                               });
}

// Sets just the texts and colours kept by this class and passes the call on to the password
// fields; typed input stays.
void ResetPasswordDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_info->setText(localizeText(QStringLiteral("验证码将发送至您账户绑定的安全邮箱")));
    m_passwords->refresh();
    m_noEmailText->setFont(t.bodyFont(12.5));
    setInk(m_noEmailText, t.textMuted);
    m_noEmailText->setText(localizeText(QStringLiteral("未绑定安全邮箱？")));
}

} // namespace tavo
