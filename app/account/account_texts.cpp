/*
 * Builds the display strings of the account screens from a user record: accountCentreTexts masks
 * phone and e-mail through helpers and passes the fixed wording through localizeText.
 */
#include "account/account_texts.h"

#include "account/masked_email.h"
#include "text/localization.h"

namespace tavo {

QString maskedPhone(const QString& phone)
{
    // Only indexes 3 to 6 are hidden, however long the number is: "13812348000" gives "138 ****
    // 8000", and "+8613812348000" gives "+86 **** 2348000".
    if (phone.size() < 11)
        return phone;
    return phone.left(3) + QStringLiteral(" **** ") + phone.mid(7);
}

QString accountDateText(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return localizeText(QStringLiteral("未知"));
    // "2024-03-18T09:30:15" becomes "2024-03-18 09:30"; a bare date such as "2024-03-18" is
    // shorter than 16 and is returned whole.
    t = t.replace(QLatin1Char('T'), QLatin1Char(' ')).trimmed();
    return t.size() >= 16 ? t.left(16) : t;
}

AccountCentreTexts accountCentreTexts(const std::optional<UserInfo>& user)
{
    const UserInfo u = user.value_or(UserInfo{});
    const QString email = maskedEmail(u.email);
    AccountCentreTexts out;
    out.emailBound = !u.email.isEmpty();
    out.hasPassword = u.hasPassword;
    // Names and addresses are shown as the user wrote them; only the wording around them converts.
    if (!u.nickname.isEmpty())
        out.displayName = u.nickname;
    else if (!u.phone.isEmpty())
        out.displayName = maskedPhone(u.phone);
    else if (!u.email.isEmpty())
        out.displayName = email;
    else
        out.displayName = localizeText(QStringLiteral("未登录"));
    // Without a nickname the display name is already the phone or e-mail, so this line stays
    // unset. The phone wins when both exist.
    if (!u.nickname.isEmpty() && (!u.phone.isEmpty() || !u.email.isEmpty()))
        out.accountLine = localizeText(QStringLiteral("账号: ")) + (u.phone.isEmpty() ? email : maskedPhone(u.phone));
    out.registrationLine = localizeText(QStringLiteral("注册于: ")) + accountDateText(u.createdAt);
    out.securityEmailEntry = out.emailBound ? localizeText(QStringLiteral("安全邮箱: ")) + email
                                            : localizeText(QStringLiteral("绑定安全邮箱"));
    out.passwordEntry = localizeText(out.hasPassword ? QStringLiteral("修改密码") : QStringLiteral("设置密码"));
    return out;
}

} // namespace tavo
