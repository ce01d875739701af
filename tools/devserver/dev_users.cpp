/*
 * Manages accounts, passwords, login tokens and email codes for the development server. Users and
 * sessions are loaded from the store by the constructor, looked up in memory, and written to both
 * places on change; email codes live in memory only. Passwords are kept as salted hashes and
 * tokens as plain hashes, so the readable token exists only in the return value of issueToken().
 * The lookups and create() hand out pointers or references into m_users, which must not be held
 * across a later create() or remove().
 */
#include "tools/devserver/dev_users.h"

#include "tools/devserver/dev_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <openssl/evp.h>

namespace tavo::dev {

namespace {
// The count is not saved with a user, so changing it makes every stored password hash fail to
// match.
constexpr int kIterations = 20000;
}

DevUsers::DevUsers(std::mt19937_64& random, DevStore& store)
    : m_random(random), m_store(store), m_users(store.users()), m_tokens(store.sessions())
{
}

// A persistent store draws from the system generator. Otherwise the bytes come from m_random, so a
// fixed seed gives the same salts and tokens on each run. Each byte costs one draw, of which the
// low 8 bits are kept.
QByteArray DevUsers::secretBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        out[i] = char((m_store.persistent() ? QRandomGenerator::system()->generate() : m_random()) & 0xFF);
    return out;
}

// No salt here: the same token must always give the same key, or userForToken could not look it
// up.
QByteArray DevUsers::tokenHash(const QString& token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

QByteArray DevUsers::hash(const QByteArray& salt, const QString& password) const
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                      int(salt.size()), kIterations, EVP_sha256(), int(out.size()),
                      reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

DevUser& DevUsers::ensureDemo()
{
    if (DevUser* u = findByAccount(demoPhone()))
        return *u;
    // create() has already stored the user with a derived nickname and the current time, hence the
    // second save after the fields are replaced.
    DevUser& u = create(demoPhone(), demoEmail(), demoPassword());
    u.nickname = QStringLiteral("演示用户");
    u.avatarUrl = demoAvatarPath();
    u.createdAt = QStringLiteral("2024-03-18 09:30:00");
    save(u);
    return u;
}

DevUser* DevUsers::findByAccount(const QString& account)
{
    const QString a = account.trimmed();
    if (a.isEmpty())
        return nullptr;
    // Phones must match exactly, emails in any case. The first match wins.
    for (DevUser& u : m_users)
        if ((!u.phone.isEmpty() && u.phone == a) || (!u.email.isEmpty() && u.email.compare(a, Qt::CaseInsensitive) == 0))
            return &u;
    return nullptr;
}

DevUser* DevUsers::findById(qint64 id)
{
    for (DevUser& u : m_users)
        if (u.id == id)
            return &u;
    return nullptr;
}

// Does not look for an existing account, so call findByAccount first, as ensureDemo does. An empty
// password leaves salt and hash empty, and checkPassword then refuses every login by password.
DevUser& DevUsers::create(const QString& phone, const QString& email, const QString& password)
{
    DevUser u;
    u.id = m_store.nextId(QStringLiteral("user"), 10001);
    u.phone = phone;
    u.email = email;
    u.nickname = phone.isEmpty() ? email.section(QLatin1Char('@'), 0, 0) : QStringLiteral("用户") + phone.right(4);
    // Written in UTC+8 whatever the time zone of the machine.
    u.createdAt = QDateTime::currentDateTimeUtc().toOffsetFromUtc(8 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!password.isEmpty()) {
        u.salt = secretBytes(16);
        u.passwordHash = hash(u.salt, password);
    }
    m_store.putUser(u);
    m_users.append(u);
    return m_users.last();
}

// Writes to the store only; the caller is expected to have changed the entry in m_users itself.
void DevUsers::save(const DevUser& user)
{
    m_store.putUser(user);
}

void DevUsers::remove(qint64 id)
{
    m_store.removeUser(id);
    m_users.removeIf([id](const DevUser& u) { return u.id == id; });
    m_tokens.removeIf([id](const auto& session) { return session.value() == id; });
}

void DevUsers::setPassword(DevUser& user, const QString& password)
{
    // A new salt each time, set before hashing because the hash depends on it.
    user.salt = secretBytes(16);
    user.passwordHash = hash(user.salt, password);
    save(user);
}

bool DevUsers::checkPassword(const DevUser& user, const QString& password) const
{
    if (user.passwordHash.isEmpty() || password.isEmpty())
        return false;
    const QByteArray h = hash(user.salt, password);
    // The loop below indexes both arrays by the length of h, so the lengths must agree first.
    if (h.size() != user.passwordHash.size())
        return false;
    // Constant-time compare.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < h.size(); ++i)
        diff |= (unsigned char)(h[i] ^ user.passwordHash[i]);
    return diff == 0;
}

QString DevUsers::issueToken(qint64 userId)
{
    // 24 bytes become 48 hex characters.
    const QString token = QString::fromLatin1(secretBytes(24).toHex());
    m_store.putSession(tokenHash(token), userId);
    m_tokens.insert(tokenHash(token), userId);
    return token;
}

DevUser* DevUsers::userForToken(const QString& token)
{
    if (token.isEmpty())
        return nullptr;
    const auto it = m_tokens.constFind(tokenHash(token));
    return it == m_tokens.cend() ? nullptr : findById(*it);
}

void DevUsers::revokeToken(const QString& token)
{
    m_store.removeSession(tokenHash(token));
    m_tokens.remove(tokenHash(token));
}

QString DevUsers::issueEmailCode(const QString& email, const QString& purpose)
{
    // Padded to six digits: 4217 becomes "004217".
    const QString code = QStringLiteral("%1").arg(int(m_random() % 1000000), 6, 10, QLatin1Char('0'));
    // A new code replaces the earlier one for the same address and purpose. m_lastCode ignores the
    // purpose and keeps the newest code, even after it was used.
    m_codes.insert(email.toLower() + QLatin1Char('|') + purpose, code);
    m_lastCode.insert(email.toLower(), code);
    return code;
}

bool DevUsers::takeEmailCode(const QString& email, const QString& purpose, const QString& code)
{
    const QString key = email.toLower() + QLatin1Char('|') + purpose;
    // The empty check matters: value() returns an empty string for an unknown key, which an empty
    // code would match.
    if (code.isEmpty() || m_codes.value(key) != code)
        return false;
    m_codes.remove(key);
    return true;
}

Json DevUsers::userMap(const DevUser& u, const QString& baseUrl)
{
    Json m = Json::object();
    m["id"] = u.id;
    m["phone"] = u.phone.toStdString();
    m["email"] = u.email.toStdString();
    m["nickname"] = u.nickname.toStdString();
    const bool ownPicture = u.avatarUrl.startsWith(QLatin1String("avatars/"));
    // Own pictures are stored as relative paths and joined directly, so baseUrl must end with a
    // slash. Other addresses pass unchanged.
    m["avatarUrl"] = (ownPicture ? baseUrl + u.avatarUrl : u.avatarUrl).toStdString();
    m["createdAt"] = u.createdAt.toStdString();
    m["feishuWebhook"] = "";
    m["feishuEnabled"] = false;
    m["weworkWebhook"] = "";
    m["weworkEnabled"] = false;
    m["dingtalkWebhook"] = "";
    m["dingtalkEnabled"] = false;
    m["customWebhook"] = "";
    m["customEnabled"] = false;
    m["weworkAppUserid"] = "";
    m["weworkAppEnabled"] = false;
    // Tells only whether a password exists; the hash and salt stay out of the map.
    m["hasPassword"] = !u.passwordHash.isEmpty();
    m["auctionPushEnabled"] = u.auctionPushEnabled;
    return m;
}

} // namespace tavo::dev
