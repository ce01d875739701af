/*
 * Shows one of two bodies, chosen by the current user's state: a form that sets or changes the
 * password, or a prompt to bind an e-mail first. Both are built once in the constructor, and
 * refreshContent() only switches visibility and texts. The user's state is not kept in the dialog
 * but read again through passwordState() wherever a decision depends on it. In the form
 * m_useEmailCode decides whether the old password or a mailed code serves as proof; submit()
 * checks the input, sends it and closes the dialog on success.
 */
#include "account/ui/password_dialog.h"

#include "account/auth_service.h"
#include "account/masked_email.h"
#include "account/ui/account_dialogs.h"
#include "account/ui/account_notice_box.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/code_send_button.h"
#include "account/ui/new_password_fields.h"
#include "account/ui/sign_in_controls.h"
#include "base/ui_presenter.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavo {

namespace {
struct PasswordState {
    bool hasPassword = false;
    QString email;
};

// Returns a copy. With nobody signed in it gives no password and an empty address, the same as for
// a user who has neither, so the dialog then shows the bind-first body.
PasswordState passwordState()
{
    const auto& user = AuthService::currentUser();
    return user ? PasswordState{user->hasPassword, user->email} : PasswordState{};
}

QVBoxLayout* bareColumn(QWidget* w, int spacing)
{
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}
} // namespace

PasswordDialog::PasswordDialog(QWidget* context)
    : AccountCardDialog(context, Frame{QStringLiteral("PasswordDialog"), QStringLiteral("Dismiss"), 0.6, kWidth, 0.9,
                                       "password", {}, QStringLiteral("修改登录密码")}),
      m_context(context), m_countdown(new CodeCountdown(this))
{
    // Body A: set or change.
    m_bodyA = new QWidget;
    m_bodyA->setObjectName(QStringLiteral("passwordForm"));
    QVBoxLayout* a = bareColumn(m_bodyA, 14);
    m_settingNotice = new AccountNoticeBox("info_outline", {});
    m_settingNotice->setObjectName(QStringLiteral("settingNotice"));
    a->addWidget(m_settingNotice);

    m_oldBlock = new QWidget;
    QVBoxLayout* oldCol = bareColumn(m_oldBlock, 4);
    m_old = new AuthTextField({QStringLiteral("原密码"), QStringLiteral("请输入当前使用的密码"), "lock_outline", true,
                               AuthTextField::Keyboard::Text, nullptr});
    m_old->setObjectName(QStringLiteral("oldPasswordField"));
    oldCol->addWidget(m_old);
    m_proofSwitch = new TextLink(QString(), 12.5);
    m_proofSwitch->setObjectName(QStringLiteral("proofSwitch"));
    connect(m_proofSwitch, &QAbstractButton::clicked, this, [this] {
        // The address is looked up at the click, so the link has two outcomes: with an e-mail
        // bound the form switches to the code, without one the binding dialog opens while this
        // dialog stays open, unlike in bindEmailFirst().
        if (!passwordState().email.isEmpty()) {
            setUseEmailCode(true);
            return;
        }
        showToast(ToastKind::Info, localizeText(QStringLiteral("您尚未绑定安全邮箱，请先绑定邮箱")));
        showSecurityEmailDialog(this);
    });
    oldCol->addWidget(m_proofSwitch, 0, Qt::AlignRight);
    a->addWidget(m_oldBlock);

    m_codeBlock = new QWidget;
    QVBoxLayout* codeCol = bareColumn(m_codeBlock, 12);
    m_codeNotice = new AccountNoticeBox("mark_email_unread", {});
    m_backToOld = new TextLink(QStringLiteral("返回原密码"), 12.5);
    m_backToOld->setObjectName(QStringLiteral("backToOldPassword"));
    m_backToOld->setEmphasised(true);
    connect(m_backToOld, &QAbstractButton::clicked, this, [this] { setUseEmailCode(false); });
    m_codeNotice->extra()->addWidget(m_backToOld, 0, Qt::AlignLeft);
    codeCol->addWidget(m_codeNotice);
    const CodeEntry code = makeCodeEntry(QStringLiteral("邮箱验证码"), m_countdown);
    m_code = code.field;
    m_codeButton = code.button;
    connect(m_codeButton, &CodeSendButton::sendRequested, this, &PasswordDialog::sendCode);
    codeCol->addLayout(code.row);
    a->addWidget(m_codeBlock);

    // The constructor appends its two fields to the layout it is given, so the place of this line
    // puts them below the proof blocks and above the submit button.
    m_passwords = new NewPasswordFields(a, this);
    m_passwords->alsoShowAndHide(m_old);
    connect(m_passwords, &NewPasswordFields::submitRequested, this, &PasswordDialog::submit);
    a->addSpacing(4);
    m_submit = new SubmitButton(QStringLiteral("确认修改密码"));
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &SubmitButton::activated, this, &PasswordDialog::submit);
    a->addWidget(m_submit);
    body()->addWidget(m_bodyA);

    // Body B: an e-mail first.
    m_bodyB = new QWidget;
    m_bodyB->setObjectName(QStringLiteral("bindFirst"));
    QVBoxLayout* b = bareColumn(m_bodyB, 14);
    m_bindFirstNotice = new AccountNoticeBox("shield", [] { return ThemeTokens::current().warning; });
    m_bindFirstNotice->setObjectName(QStringLiteral("bindFirstNotice"));
    b->addWidget(m_bindFirstNotice);
    GradientButton::Options bind;
    bind.label = QStringLiteral("立即绑定安全邮箱");
    bind.icon = materialIcon("email", Qt::white);
    bind.height = 48;
    bind.labelSize = 15;
    bind.onPressed = [this] { bindEmailFirst(); };
    m_bindFirst = new GradientButton(bind);
    m_bindFirst->setObjectName(QStringLiteral("bindFirstButton"));
    m_bindFirst->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->addWidget(m_bindFirst);
    m_later = new TextLink(QStringLiteral("暂不设置"), 13.5);
    m_later->setObjectName(QStringLiteral("laterButton"));
    m_later->setMuted(true);
    connect(m_later, &QAbstractButton::clicked, this, [this] { dismiss(); });
    b->addWidget(m_later, 0, Qt::AlignHCenter);
    body()->addWidget(m_bodyB);
    refresh();
}

// The busy state of the button is the only record of a running request: submit() sets it and the
// answer clears it.
bool PasswordDialog::isSubmitting() const { return m_submit->isBusy(); }
bool PasswordDialog::isSendingCode() const { return m_codeButton->isSending(); }

// True only when both are missing: a user with a password but no e-mail still gets the form, and
// so does one with an e-mail but no password. It must stay the exact opposite of bodyA in
// refreshContent().
bool PasswordDialog::showsBindFirst() const
{
    const PasswordState s = passwordState();
    return !s.hasPassword && s.email.isEmpty();
}

void PasswordDialog::setUseEmailCode(bool use)
{
    m_useEmailCode = use;
    refresh();
}

void PasswordDialog::setShowPassword(bool show)
{
    m_passwords->setShown(show);
}

void PasswordDialog::bindEmailFirst()
{
    // The password dialog goes; once the e-mail is bound it comes back, now to set the password.
    QPointer<QWidget> context = m_context;
    closeWithResult(QDialog::Rejected);
    QWidget* from = context ? context.data() : parentWidget();
    // The callback holds the context and not this dialog, which has already been closed by the
    // time the binding is done.
    showSecurityEmailDialog(from, [context] { showPasswordDialog(context); });
}

void PasswordDialog::sendCode()
{
    if (!m_codeButton->isUsable())
        return;
    const QString email = passwordState().email;
    if (email.isEmpty()) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("您尚未绑定安全邮箱")));
        return;
    }
    m_codeButton->mailCode(email, QStringLiteral("change_pwd"));
}

// The checks run in the order proof, length, equality, and the first failure shows its message and
// ends the call before anything is sent. With an empty old password and "abc" as the new one, only
// the old password is asked for. The bind-first body has nothing to submit.
void PasswordDialog::submit()
{
    if (isSubmitting() || showsBindFirst())
        return;
    const bool hasPassword = passwordState().hasPassword;
    const QString oldPassword = m_old->text().trimmed();
    const QString code = m_code->text().trimmed();
    const QString newPassword = m_passwords->newPassword();
    const QString confirmation = m_passwords->confirmation();
    if (hasPassword && !m_useEmailCode && oldPassword.isEmpty()) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("请输入当前原密码")));
        return;
    }
    if (hasPassword && m_useEmailCode && code.isEmpty()) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("请输入邮箱收到的验证码")));
        return;
    }
    if (newPassword.size() < 6) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("新密码长度至少为 6 位")));
        return;
    }
    if (newPassword != confirmation) {
        showToast(ToastKind::Info, localizeText(QStringLiteral("两次输入的新密码不一致")));
        return;
    }
    // Only the active proof goes; a first password goes alone.
    const std::optional<QString> oldProof = hasPassword && !m_useEmailCode ? std::optional<QString>(oldPassword) : std::nullopt;
    const std::optional<QString> codeProof = hasPassword && m_useEmailCode ? std::optional<QString>(code) : std::nullopt;
    // Set before the call, because isSubmitting() reads it to turn away a second Return or click,
    // and an answer given at once must find it set in order to clear it.
    m_submit->setBusy(true);
    QPointer<PasswordDialog> self(this);
    AuthService::changePassword(codeProof, newPassword, oldProof, [self](bool changed) {
        // A closing dialog can still exist, so the pointer test alone would not keep a late answer
        // from closing it a second time.
        if (!self || self->isClosing())
            return;
        self->m_submit->setBusy(false);
        // After a refusal the dialog stays open with its fields as typed, ready for another try.
        if (changed)
            self->closeWithResult(QDialog::Accepted);
    });
}

QWidget* PasswordDialog::initialFocus() const
{
    if (showsBindFirst())
        return AccountCardDialog::initialFocus();
    // isVisibleTo() asks whether the field would show once the form does. isVisible() would be
    // false as long as the dialog is not on screen. Without the old password block, for a first
    // password or with a code as proof, the focus goes to the new password.
    return m_old->isVisibleTo(m_bodyA) ? m_old->edit() : m_passwords->newField()->edit();
}

void PasswordDialog::refreshContent()
{
    const PasswordState s = passwordState();
    const bool bound = !s.email.isEmpty();
    const bool bodyA = s.hasPassword || bound;
    header()->setIcon(s.hasPassword ? MaterialIconName("password") : MaterialIconName("lock_reset"));
    header()->setTitle(s.hasPassword ? QStringLiteral("修改登录密码") : QStringLiteral("设置登录密码"));
    m_bodyA->setVisible(bodyA);
    m_bodyB->setVisible(!bodyA);

    // Within the form, having no password implies a bound e-mail, so the notice has an address to
    // name whenever it can be seen.
    m_settingNotice->setVisible(!s.hasPassword);
    m_settingNotice->setText(localizeText(QStringLiteral("当前将为安全邮箱（")) + maskedCurrentUserEmail()
                             + localizeText(QStringLiteral("）设置登录密码。设置后可凭此邮箱与密码在各平台登录。")));
    // At most one proof block shows: a user without a password sees neither, and otherwise
    // m_useEmailCode picks one. submit() uses the same conditions to choose the proof it requires
    // and sends.
    m_oldBlock->setVisible(s.hasPassword && !m_useEmailCode);
    m_proofSwitch->setLinkText(bound ? QStringLiteral("忘记原密码？使用安全邮箱验证") : QStringLiteral("未绑定安全邮箱？点此绑定"));
    m_codeBlock->setVisible(s.hasPassword && m_useEmailCode);
    m_codeNotice->setText(localizeText(QStringLiteral("将发送验证码至：")) + maskedCurrentUserEmail());

    m_passwords->refresh();
    m_submit->setLabel(s.hasPassword ? QStringLiteral("确认修改密码") : QStringLiteral("确认设置密码"));

    m_bindFirstNotice->setTitle(localizeText(QStringLiteral("需先绑定安全邮箱")));
    m_bindFirstNotice->setText(localizeText(
        QStringLiteral("独立登录密码需配合安全邮箱作为登录账号使用。绑定后，您可在 Windows、Web 等全平台使用该邮箱与密码直接登录。")));
}

} // namespace tavo
