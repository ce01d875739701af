/*
 * Adds a pair of password fields to a caller's layout and keeps one visibility flag for them and
 * any further fields the caller registers. A click on the eye goes through setShown() to
 * refresh(), which hands the flag to each field. The constructor does not call refresh(), so the
 * owner has to do so for the eye's first tooltip.
 */
#include "account/ui/new_password_fields.h"

#include "account/ui/auth_text_field.h"
#include "text/localization.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace tavo {

NewPasswordFields::NewPasswordFields(QBoxLayout* into, QObject* owner) : QObject(owner)
{
    m_eye = new IconButton("visibility", 32, 18);
    m_eye->setObjectName(QStringLiteral("eyeButton"));
    connect(m_eye, &QAbstractButton::clicked, this, [this] { setShown(!m_shown); });
    m_new = new AuthTextField({QStringLiteral("新密码"), QStringLiteral("至少 6 位新密码"), "lock_outline", true,
                               AuthTextField::Keyboard::Text, m_eye});
    m_new->setObjectName(QStringLiteral("newPasswordField"));
    into->addWidget(m_new);
    m_confirm = new AuthTextField({QStringLiteral("确认新密码"), QStringLiteral("再次输入新密码"), "lock_reset", true,
                                   AuthTextField::Keyboard::Text, nullptr});
    m_confirm->setObjectName(QStringLiteral("confirmField"));
    connect(m_confirm->edit(), &QLineEdit::returnPressed, this, &NewPasswordFields::submitRequested);
    into->addWidget(m_confirm);
}

// Brings the field to the current state at once; refresh() keeps it there. Only the pointer is
// stored, so the field must stay alive as long as refresh() can run.
void NewPasswordFields::alsoShowAndHide(AuthTextField* field)
{
    m_others << field;
    field->setObscure(!m_shown);
}

void NewPasswordFields::setShown(bool shown)
{
    m_shown = shown;
    refresh();
}

void NewPasswordFields::refresh()
{
    for (AuthTextField* f : m_others)
        f->setObscure(!m_shown);
    m_new->setObscure(!m_shown);
    m_confirm->setObscure(!m_shown);
    // An open eye while the passwords are hidden, a struck-out one while they show.
    m_eye->setIcon(m_shown ? MaterialIconName("visibility_off") : MaterialIconName("visibility"));
    m_eye->setToolTip(localizeText(m_shown ? QStringLiteral("隐藏密码") : QStringLiteral("显示密码")));
}

QString NewPasswordFields::newPassword() const
{
    // The length check in PasswordDialog sees the trimmed text: " abc12 " counts as 5 characters.
    return m_new->text().trimmed();
}

QString NewPasswordFields::confirmation() const
{
    return m_confirm->text().trimmed();
}

} // namespace tavo
