// Account and session paths.
#include "tools/devserver/dev_png.h"
#include "tools/devserver/dev_server.h"

#include <QRegularExpression>

namespace tavo::dev {

namespace {
// Answers the account requests of the dev server: login, profile, registration, e-mail codes,
// password changes and deletion. Each handler checks its input first and returns a refusal at the
// first failure, so state changes come only after the checks. Handlers that act for a signed-in
// user read req.user and answer unauthorized when it is null. E-mail proof takes two requests:
// sendEmailCode issues a code for an address and a purpose, and a later handler hands the same
// pair to takeEmailCode. Accounts, codes and tokens are reached through server.users(), which the
// handlers share.
bool looksLikeEmail(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(s).hasMatch();
}

DevReply login(DevServer& server, const DevRequest& req)
{
    // The name may come as "account" or, when that is empty, as "phone"; both go through the same
    // lookup.
    QString account = req.field("account");
    if (account.isEmpty())
        account = req.field("phone");
    const QString password = req.field("password");
    if (account.isEmpty() || password.isEmpty())
        return DevReply::refuse(400, QStringLiteral("请输入账号和密码"));
    DevUser* user = server.users().findByAccount(account);
    // An unknown account and a wrong password get the same answer, so the reply does not tell
    // which one failed. The null test must stay first, as checkPassword takes the dereferenced
    // user.
    if (!user || !server.users().checkPassword(*user, password))
        return DevReply::refuse(1001, QStringLiteral("账号或密码错误"));
    Json data = Json::object();
    data["token"] = server.users().issueToken(user->id).toStdString();
    data["user"] = DevUsers::userMap(*user, server.baseUrl());
    return DevReply::ok(data);
}

DevReply userInfo(DevServer& server, const DevRequest& req)
{
    if (req.token.isEmpty())
        return DevReply::unauthorized();
    if (!req.user)
        return DevReply::unauthorized();
    Json user = DevUsers::userMap(*req.user, server.baseUrl());
    // Merges the channel values into the top level of the user object; on an equal key the channel
    // value would win. channelValues fills in blanks, so the keys are there even for a user who
    // saved none.
    user.update(channelValues(server, req.user->id));
    return DevReply::ok(user);
}

DevReply sendEmailCode(DevServer& server, const DevRequest& req)
{
    const QString email = req.field("email").trimmed();
    const QString purpose = req.field("purpose");
    // These words must match the ones the other handlers pass to takeEmailCode; a new purpose has
    // to be added here before a code can be requested for it.
    static const QStringList purposes = {QStringLiteral("register"), QStringLiteral("bind"), QStringLiteral("change_pwd"),
                                         QStringLiteral("reset_pwd")};
    if (!looksLikeEmail(email))
        return DevReply::refuse(400, QStringLiteral("邮箱格式不正确"));
    if (!purposes.contains(purpose))
        return DevReply::refuse(400, QStringLiteral("验证码用途无效"));
    // Only "register" needs an address that is still free; the other purposes pass this point even
    // when an account holds it.
    if (purpose == QLatin1String("register") && server.users().findByAccount(email))
        return DevReply::refuse(409, QStringLiteral("该邮箱已注册"));
    const QString code = server.users().issueEmailCode(email, purpose);
    // The reply carries no code, so this log line is where a developer can read it.
    server.log(QStringLiteral("e-mail code for %1 (%2): %3").arg(email, purpose, code));
    return DevReply::ok();
}

DevReply registerAccount(DevServer& server, const DevRequest& req)
{
    // Phone, e-mail and code are trimmed, but the password is taken as typed, so spaces in it
    // count.
    const QString phone = req.field("phone").trimmed();
    const QString email = req.field("email").trimmed();
    const QString code = req.field("code").trimmed();
    const QString password = req.field("password");
    if (phone.isEmpty() && email.isEmpty())
        return DevReply::refuse(400, QStringLiteral("请输入手机号或邮箱"));
    if (password.size() < 6)
        return DevReply::refuse(400, QStringLiteral("密码至少 6 位"));
    // The code is needed only when an e-mail is given; a phone alone registers without one.
    if (!email.isEmpty()) {
        if (!looksLikeEmail(email))
            return DevReply::refuse(400, QStringLiteral("邮箱格式不正确"));
        if (!server.users().takeEmailCode(email, QStringLiteral("register"), code))
            return DevReply::refuse(400, QStringLiteral("验证码错误或已过期"));
    }
    // Checked here although sendEmailCode did so for the e-mail: the address may have been taken
    // since the code was issued, and the phone has not been looked up before.
    if ((!phone.isEmpty() && server.users().findByAccount(phone)) || (!email.isEmpty() && server.users().findByAccount(email)))
        return DevReply::refuse(409, QStringLiteral("账号已存在"));
    const DevUser& user = server.users().create(phone, email, password);
    server.log(QStringLiteral("registered user %1").arg(user.id));
    return DevReply::ok();
}

// Shared by changePassword and resetPassword. registerAccount has its own literal 6, and the
// refusal texts name the number too, so a new value must be carried there.
constexpr int kMinPasswordLength = 6;

// POST app/user/email/bind {email, code}: the "bind" code mailed to the address proves it; an
// address another account holds is refused. A bound address is replaced without asking for the old.
DevReply bindEmail(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString email = req.field("email").trimmed();
    const QString code = req.field("code").trimmed();
    if (email.isEmpty() || code.isEmpty())
        return DevReply::refuse(400, QStringLiteral("请输入邮箱和验证码"));
    if (!looksLikeEmail(email))
        return DevReply::refuse(400, QStringLiteral("邮箱格式不正确"));
    // Finding the caller's own account is no conflict: user 7 may bind again the address user 7
    // already holds, while user 8 gets 409.
    if (const DevUser* holder = server.users().findByAccount(email); holder && holder->id != req.user->id)
        return DevReply::refuse(409, QStringLiteral("该邮箱已被其他账号绑定"));
    if (!server.users().takeEmailCode(email, QStringLiteral("bind"), code))
        return DevReply::refuse(400, QStringLiteral("验证码错误或已过期"));
    // The change is made on the user object first and then handed to save.
    req.user->email = email;
    server.users().save(*req.user);
    server.log(QStringLiteral("user %1 bound a security e-mail").arg(req.user->id));
    return DevReply::ok();
}

// POST app/user/password {oldPassword?, newPassword, emailCode?}: a first password needs no
// proof but a bound e-mail (the e-mail is then the login account); a change needs the right old
// password or a "change_pwd" code mailed to the bound e-mail.
DevReply changePassword(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    DevUser& user = *req.user;
    const QString newPassword = req.field("newPassword");
    const QString oldPassword = req.field("oldPassword");
    const QString code = req.field("emailCode").trimmed();
    if (newPassword.size() < kMinPasswordLength)
        return DevReply::refuse(400, QStringLiteral("新密码长度至少为 6 位"));
    // The order decides which proof counts. When both are sent, the old password is used and the
    // code is ignored, so a wrong old password is refused even beside a good code.
    if (user.passwordHash.isEmpty()) {
        if (user.email.isEmpty())
            return DevReply::refuse(400, QStringLiteral("请先绑定安全邮箱"));
    } else if (!oldPassword.isEmpty()) {
        if (!server.users().checkPassword(user, oldPassword))
            return DevReply::refuse(400, QStringLiteral("原密码错误"));
    } else if (!code.isEmpty()) {
        if (user.email.isEmpty() || !server.users().takeEmailCode(user.email, QStringLiteral("change_pwd"), code))
            return DevReply::refuse(400, QStringLiteral("验证码错误或已过期"));
    } else {
        return DevReply::refuse(400, QStringLiteral("请输入原密码或邮箱验证码"));
    }
    server.users().setPassword(user, newPassword);
    server.log(QStringLiteral("user %1 set a new password").arg(user.id));
    return DevReply::ok();
}

// POST app/user/reset-password {email, code, newPassword, phone?}: no session; a "reset_pwd"
// code mailed to an account's bound e-mail, and the account's phone when one is given.
DevReply resetPassword(DevServer& server, const DevRequest& req)
{
    const QString email = req.field("email").trimmed();
    const QString code = req.field("code").trimmed();
    const QString newPassword = req.field("newPassword");
    const QString phone = req.field("phone").trimmed();
    if (email.isEmpty() || code.isEmpty())
        return DevReply::refuse(400, QStringLiteral("请输入邮箱和验证码"));
    if (newPassword.size() < kMinPasswordLength)
        return DevReply::refuse(400, QStringLiteral("新密码长度至少为 6 位"));
    DevUser* user = server.users().findByAccount(email);
    if (!user || user->email.compare(email, Qt::CaseInsensitive) != 0)
        return DevReply::refuse(404, QStringLiteral("该邮箱未绑定任何账号"));
    if (!phone.isEmpty() && phone != user->phone)
        return DevReply::refuse(400, QStringLiteral("手机号与账号不匹配"));
    // Comes last, so a request with a wrong phone is refused before the code is looked at.
    if (!server.users().takeEmailCode(email, QStringLiteral("reset_pwd"), code))
        return DevReply::refuse(400, QStringLiteral("验证码错误或已过期"));
    server.users().setPassword(*user, newPassword);
    server.log(QStringLiteral("user %1 reset the password").arg(user->id));
    return DevReply::ok();
}

// POST app/user/delete: the account, everything it keeps and its sessions go. The demo account is
// made again at the next start.
DevReply deleteAccount(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    // Copied before the removal, because the later calls and the log still need the id once the
    // user is gone.
    const qint64 id = req.user->id;
    server.users().remove(id);
    server.favorites().remove(id);
    server.favoriteGroups().remove(id);
    server.log(QStringLiteral("deleted user %1").arg(id));
    return DevReply::ok();
}

// GET avatars/demo.png: the demo account's picture (not an API path).
DevReply demoAvatar(DevServer&, const DevRequest&)
{
    // Drawn on the first request and reused for later ones.
    static const QByteArray png = sampleAvatarPng(160);
    DevReply r;
    r.rawBody = true;
    r.body = png;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    return r;
}
} // namespace

// The handlers have internal linkage, so this table is how requests reach them. The avatar path
// comes from DevUsers, so the route follows a change made there.
void registerUserRoutes(DevServer& server)
{
    server.addRoute("POST", QStringLiteral("app/user/email/bind"), bindEmail);
    server.addRoute("POST", QStringLiteral("app/user/password"), changePassword);
    server.addRoute("POST", QStringLiteral("app/user/reset-password"), resetPassword);
    server.addRoute("POST", QStringLiteral("app/user/delete"), deleteAccount);
    server.addRoute("GET", DevUsers::demoAvatarPath(), demoAvatar);
    server.addRoute("POST", QStringLiteral("app/user/login"), login);
    server.addRoute("GET", QStringLiteral("app/user/info"), userInfo);
    server.addRoute("POST", QStringLiteral("app/user/email/send-code"), sendEmailCode);
    server.addRoute("POST", QStringLiteral("app/user/register"), registerAccount);
}

} // namespace tavo::dev
