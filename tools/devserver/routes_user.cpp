// Account and session paths.
#include "tools/devserver/dev_server.h"

#include <QRegularExpression>

namespace tavo::dev {

namespace {
bool looksLikeEmail(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(s).hasMatch();
}

DevReply login(DevServer& server, const DevRequest& req)
{
    QString account = req.field("account");
    if (account.isEmpty())
        account = req.field("phone");
    const QString password = req.field("password");
    if (account.isEmpty() || password.isEmpty())
        return DevReply::refuse(400, QStringLiteral("请输入账号和密码"));
    DevUser* user = server.users().findByAccount(account);
    if (!user || !server.users().checkPassword(*user, password))
        return DevReply::refuse(1001, QStringLiteral("账号或密码错误"));
    Json data = Json::object();
    data["token"] = server.users().issueToken(user->id).toStdString();
    data["user"] = DevUsers::userMap(*user);
    return DevReply::ok(data);
}

DevReply userInfo(DevServer& server, const DevRequest& req)
{
    if (req.token.isEmpty())
        return DevReply::unauthorized();
    if (!req.user)
        return DevReply::unauthorized();
    Json user = DevUsers::userMap(*req.user);
    user.update(channelValues(server, req.user->id));
    return DevReply::ok(user);
}

DevReply sendEmailCode(DevServer& server, const DevRequest& req)
{
    const QString email = req.field("email").trimmed();
    const QString purpose = req.field("purpose");
    static const QStringList purposes = {QStringLiteral("register"), QStringLiteral("bind"), QStringLiteral("change_pwd"),
                                         QStringLiteral("reset_pwd")};
    if (!looksLikeEmail(email))
        return DevReply::refuse(400, QStringLiteral("邮箱格式不正确"));
    if (!purposes.contains(purpose))
        return DevReply::refuse(400, QStringLiteral("验证码用途无效"));
    if (purpose == QLatin1String("register") && server.users().findByAccount(email))
        return DevReply::refuse(409, QStringLiteral("该邮箱已注册"));
    const QString code = server.users().issueEmailCode(email, purpose);
    server.log(QStringLiteral("e-mail code for %1 (%2): %3").arg(email, purpose, code));
    return DevReply::ok();
}

DevReply registerAccount(DevServer& server, const DevRequest& req)
{
    const QString phone = req.field("phone").trimmed();
    const QString email = req.field("email").trimmed();
    const QString code = req.field("code").trimmed();
    const QString password = req.field("password");
    if (phone.isEmpty() && email.isEmpty())
        return DevReply::refuse(400, QStringLiteral("请输入手机号或邮箱"));
    if (password.size() < 6)
        return DevReply::refuse(400, QStringLiteral("密码至少 6 位"));
    if (!email.isEmpty()) {
        if (!looksLikeEmail(email))
            return DevReply::refuse(400, QStringLiteral("邮箱格式不正确"));
        if (!server.users().takeEmailCode(email, QStringLiteral("register"), code))
            return DevReply::refuse(400, QStringLiteral("验证码错误或已过期"));
    }
    if ((!phone.isEmpty() && server.users().findByAccount(phone)) || (!email.isEmpty() && server.users().findByAccount(email)))
        return DevReply::refuse(409, QStringLiteral("账号已存在"));
    const DevUser& user = server.users().create(phone, email, password);
    server.log(QStringLiteral("registered user %1").arg(user.id));
    return DevReply::ok();
}
} // namespace

void registerUserRoutes(DevServer& server)
{
    server.addRoute("POST", QStringLiteral("app/user/login"), login);
    server.addRoute("GET", QStringLiteral("app/user/info"), userInfo);
    server.addRoute("POST", QStringLiteral("app/user/email/send-code"), sendEmailCode);
    server.addRoute("POST", QStringLiteral("app/user/register"), registerAccount);
}

} // namespace tavo::dev
