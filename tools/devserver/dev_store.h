#pragma once
// What the development server keeps across restarts: accounts, sessions, strategies, watchlists and
// any route's per-user JSON documents, in one SQLite database ("devserver.db" in the data folder),
// or in a private in-memory database when there is no data folder. Every write runs in a
// transaction; a read or write that fails throws DevStoreError, which the server answers with an
// HTTP 500 (so a route needs no error handling of its own).
#include "tools/devserver/dev_json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QLockFile;
class QSqlQuery;

namespace tavo::dev {

struct DevUser;

class DevStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DevDocument {
    QString key;
    Json body;
};

// One user's watchlist: the entries as the client sent them, and the group names in the order
// they were made.
struct DevWatchlist {
    Json entries = Json::array();
    QStringList groups;
};

class DevStore {
public:
    using Log = std::function<void(const QString&)>;
    static QString fileName() { return QStringLiteral("devserver.db"); }

    // dataDir empty: a private database in memory. Otherwise the folder (made owner-only) with its
    // database (created owner-only); a database that cannot be read is moved aside (kept, with
    // its write-ahead log) and a new one begun, which `log` says. Nothing, with the reason in
    // `error`, when the folder cannot be made, another server uses it, or no database opens.
    static std::unique_ptr<DevStore> open(const QString& dataDir, const Log& log, QString* error);
    ~DevStore();
    DevStore(const DevStore&) = delete;
    DevStore& operator=(const DevStore&) = delete;

    bool persistent() const { return !m_path.isEmpty(); }
    // The database file; empty in memory.
    const QString& filePath() const { return m_path; }

    // Runs fn in one transaction: committed when fn returns, rolled back when it throws (the
    // exception goes on). Transactions inside fn, as every write below runs in one, join it.
    void transaction(const std::function<void()>& fn);
    // The next number of a named sequence, from `first` up; a number is never handed out twice.
    qint64 nextId(const QString& sequence, qint64 first = 1);

    // Per-user documents: any JSON value under (user, kind, key), e.g. (user, "reminder", "42").
    // User 0 holds the server's own. A kind's documents list in the order their keys were first
    // put; putting an existing key replaces its value in place.
    std::optional<Json> document(qint64 userId, const QString& kind, const QString& key);
    QList<DevDocument> documents(qint64 userId, const QString& kind);
    void putDocument(qint64 userId, const QString& kind, const QString& key, const Json& body);
    // False when there was no such document.
    bool removeDocument(qint64 userId, const QString& kind, const QString& key);
    // All of one user's documents of a kind at once, in the given order.
    void replaceDocuments(qint64 userId, const QString& kind, const QList<DevDocument>& documents);

    // The records of the accounts, strategy and watchlist code, which keep them in memory too and
    // read them all once at start.
    QList<DevUser> users();
    void putUser(const DevUser& user);
    // With everything the user owns: sessions, strategies, watchlist, documents.
    void removeUser(qint64 userId);
    // Sessions by the SHA-256 of their token (the token itself is never stored).
    QHash<QByteArray, qint64> sessions();
    void putSession(const QByteArray& tokenHash, qint64 userId);
    void removeSession(const QByteArray& tokenHash);
    // owner -> sid -> record. The owner is the account the record is listed for; the record's own
    // userId may differ (0: an official strategy).
    QMap<qint64, QMap<qint64, Json>> strategies();
    // The accounts whose strategies were set up (given their starters, or seeded), even if none is left.
    QSet<qint64> strategyOwners();
    void putStrategy(qint64 ownerId, qint64 sid, const Json& record);
    void removeStrategy(qint64 ownerId, qint64 sid);
    // Replaces all of an owner's strategies and records the owner as set up.
    void replaceStrategies(qint64 ownerId, const QMap<qint64, Json>& records);
    void addStrategyOwner(qint64 ownerId);
    QHash<qint64, DevWatchlist> watchlists();
    DevWatchlist watchlist(qint64 userId);
    void putWatchlist(qint64 userId, const DevWatchlist& watchlist);

private:
    DevStore(QString connection, QString path);
    // Prepares, binds and runs one statement; throws on failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    [[noreturn]] void fail(const QString& what, const QString& detail);

    QString m_connection;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    Log m_log;
    int m_depth = 0; // open transaction levels
};

} // namespace tavo::dev
