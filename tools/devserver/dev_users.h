#pragma once
// Accounts, sessions and e-mail codes of the development server. Passwords are kept only as
// salted PBKDF2 hashes.
#include "tools/devserver/dev_json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <random>

namespace tavo::dev {

struct DevUser {
    qint64 id = 0;
    QString phone;
    QString email;
    QString nickname;
    QString avatarUrl;
    QString createdAt;
    QByteArray salt;
    QByteArray passwordHash; // empty: no password set
    bool auctionPushEnabled = false;
};

class DevUsers {
public:
    explicit DevUsers(std::mt19937_64& random) : m_random(random) {}

    // The demo account, created on first call.
    static QString demoPhone() { return QStringLiteral("13800138000"); }
    static QString demoEmail() { return QStringLiteral("demo@tavo.dev"); }
    static QString demoPassword() { return QStringLiteral("tavo1234"); }
    DevUser& ensureDemo();

    DevUser* findByAccount(const QString& account); // phone or e-mail
    DevUser* findById(qint64 id);
    DevUser& create(const QString& phone, const QString& email, const QString& password);
    void remove(qint64 id);
    bool checkPassword(const DevUser& user, const QString& password) const;

    QString issueToken(qint64 userId);
    DevUser* userForToken(const QString& token);
    void revokeToken(const QString& token) { m_tokens.remove(token); }
    bool tokenKnown(const QString& token) const { return m_tokens.contains(token); }

    QString issueEmailCode(const QString& email, const QString& purpose);
    // True once for a matching code; the code is used up.
    bool takeEmailCode(const QString& email, const QString& purpose, const QString& code);
    QString lastEmailCode(const QString& email) const { return m_lastCode.value(email.toLower()); }

    // The user-info answer: all eighteen fields in their order.
    static Json userMap(const DevUser& user);

private:
    QByteArray hash(const QByteArray& salt, const QString& password) const;
    QByteArray randomBytes(int n);

    std::mt19937_64& m_random;
    QList<DevUser> m_users;
    QHash<QString, qint64> m_tokens;
    QHash<QString, QString> m_codes;    // "email|purpose" -> code
    QHash<QString, QString> m_lastCode; // email -> last code
    qint64 m_nextId = 10001;
};

} // namespace tavo::dev
