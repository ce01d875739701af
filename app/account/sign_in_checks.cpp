/*
 * Decides whether the login and registration input may be sent. Each form check stops at its first
 * problem and returns that text, so the order of the tests decides what the user reads. The form
 * checks share the two pattern tests, which keeps login and registration agreed on what counts as
 * a valid account.
 */
#include "account/sign_in_checks.h"

#include <QRegularExpression>

namespace tavo {

bool isValidEmailAccount(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[a-zA-Z0-9._%+\\-]+@[a-zA-Z0-9.\\-]+\\.[a-zA-Z]{2,}$"));
    return re.match(text).hasMatch();
}

bool isMainlandMobile(const QString& text)
{
    // [0-9], not \d: \d would also take other scripts' digits.
    static const QRegularExpression re(QStringLiteral("^1[3-9][0-9]{9}$"));
    return re.match(text).hasMatch();
}

std::optional<QString> loginInputProblem(const QString& account, const QString& password)
{
    if (account.isEmpty() || password.isEmpty())
        return QStringLiteral("请输入账号和密码");
    // The "@" alone picks the branch: "a@b" gets the e-mail text, "12345" the text naming both
    // kinds of account.
    if (account.contains(QLatin1Char('@'))) {
        if (!isValidEmailAccount(account))
            return QStringLiteral("请输入正确的邮箱格式");
    } else if (!isMainlandMobile(account)) {
        return QStringLiteral("请输入正确的手机号或邮箱");
    }
    return std::nullopt;
}

std::optional<QString> registerEmailProblem(const QString& email)
{
    if (email.isEmpty())
        return QStringLiteral("请输入注册邮箱地址");
    if (!isValidEmailAccount(email))
        return QStringLiteral("请输入正确的邮箱格式");
    return std::nullopt;
}

std::optional<QString> registrationProblem(const RegistrationInput& in)
{
    if (!in.agreementAccepted)
        return QStringLiteral("请阅读并同意用户协议和隐私政策");
    if (in.password.size() < 6)
        return QStringLiteral("密码长度至少为 6 位");
    if (in.password != in.confirmation)
        return QStringLiteral("两次输入的密码不一致");
    // Only the visible tab's fields are read, so leftovers in the other tab cannot stop the
    // submit.
    if (in.emailTab) {
        if (auto problem = registerEmailProblem(in.email))
            return problem;
        if (in.code.isEmpty())
            return QStringLiteral("请输入邮箱验证码");
        return std::nullopt;
    }
    if (in.phone.isEmpty())
        return QStringLiteral("请输入手机号");
    if (!isMainlandMobile(in.phone))
        return QStringLiteral("请输入正确的手机号");
    return std::nullopt;
}

} // namespace tavo
