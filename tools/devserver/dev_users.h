#pragma once
// Accounts, sessions and e-mail codes of the development server. Passwords are kept only as
// salted PBKDF2 hashes, sessions only as the SHA-256 of their token. Accounts and sessions live in
// memory and in the store (read once at start); e-mail codes only in memory.
#include "tools/devserver/dev_json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <random>

namespace tavo::dev {

class DevStore;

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
    // Reads the store's accounts and sessions.
    DevUsers(std::mt19937_64& random, DevStore& store);

    // The demo account, created (and kept) on the first call that finds none.
    static QString demoPhone() { return QStringLiteral("13800138000"); }
    static QString demoEmail() { return QStringLiteral("demo@tavo.dev"); }
    static QString demoPassword() { return QStringLiteral("tavo1234"); }
    DevUser& ensureDemo();

    DevUser* findByAccount(const QString& account); // phone or e-mail
    DevUser* findById(qint64 id);
    DevUser& create(const QString& phone, const QString& email, const QString& password);
    // Keeps a changed account (nickname, password, settings) in the store.
    void save(const DevUser& user);
    void remove(qint64 id);
    bool checkPassword(const DevUser& user, const QString& password) const;
    // A new salt and hash for the password (kept at once).
    void setPassword(DevUser& user, const QString& password);

    QString issueToken(qint64 userId);
    DevUser* userForToken(const QString& token);
    void revokeToken(const QString& token);
    bool tokenKnown(const QString& token) const { return m_tokens.contains(tokenHash(token)); }

    QString issueEmailCode(const QString& email, const QString& purpose);
    // True once for a matching code; the code is used up.
    bool takeEmailCode(const QString& email, const QString& purpose, const QString& code);
    QString lastEmailCode(const QString& email) const { return m_lastCode.value(email.toLower()); }

    // The user-info answer: all eighteen fields in their order. An avatar kept as a path of this
    // server ("avatars/...") is answered as an address under baseUrl.
    static Json userMap(const DevUser& user, const QString& baseUrl);
    // The demo account's avatar, a picture this server serves.
    static QString demoAvatarPath() { return QStringLiteral("avatars/demo.png"); }

private:
    QByteArray hash(const QByteArray& salt, const QString& password) const;
    static QByteArray tokenHash(const QString& token);
    // Salts and tokens. From the seeded generator only while nothing is kept: it starts over at
    // every run, so a kept database would see the tokens of an earlier run handed out again.
    QByteArray secretBytes(int n);

    std::mt19937_64& m_random;
    DevStore& m_store;
    QList<DevUser> m_users;
    QHash<QByteArray, qint64> m_tokens; // SHA-256 of the token -> user
    QHash<QString, QString> m_codes;    // "email|purpose" -> code
    QHash<QString, QString> m_lastCode; // email -> last code
};

} // namespace tavo::dev
