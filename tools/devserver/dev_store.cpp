/*
 * Stores the server's records in SQLite through one named Qt connection per DevStore. open() locks
 * the folder, has openStoreFile check the file and create the tables, and sets an unreadable file
 * aside for one retry. After that the record methods send their SQL through run(), which looks the
 * connection up by name and ends in fail(), and so in an exception, on any error. Writes are
 * wrapped in transaction(), whose depth counter lets them nest. Qt ties a connection to the thread
 * that created it and the counter has no lock, so a store belongs to the thread that opened it.
 */
#include "tools/devserver/dev_store.h"

#include "tools/devserver/dev_users.h"

#include "platform/owner_only_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>

namespace tavo::dev {

namespace {

// The tables of the existing records, and the documents of every later route. New tables are
// added here with IF NOT EXISTS, so an older file takes them on at its next start.
const char* const kStoreSchema[] = {
    "CREATE TABLE IF NOT EXISTS users ("
    " id INTEGER PRIMARY KEY, phone TEXT NOT NULL, email TEXT NOT NULL, nickname TEXT NOT NULL,"
    " avatar_url TEXT NOT NULL, created_at TEXT NOT NULL, salt BLOB NOT NULL, password_hash BLOB NOT NULL,"
    " auction_push INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions (token_hash BLOB PRIMARY KEY, user_id INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sessions_user ON sessions(user_id)",
    "CREATE TABLE IF NOT EXISTS strategies (sid INTEGER PRIMARY KEY, owner_id INTEGER NOT NULL, record TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS strategies_owner ON strategies(owner_id)",
    "CREATE TABLE IF NOT EXISTS strategy_owners (owner_id INTEGER PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS watchlist_entries ("
    " user_id INTEGER NOT NULL, position INTEGER NOT NULL, entry TEXT NOT NULL, PRIMARY KEY (user_id, position))",
    "CREATE TABLE IF NOT EXISTS watchlist_groups ("
    " user_id INTEGER NOT NULL, position INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY (user_id, position))",
    "CREATE TABLE IF NOT EXISTS documents ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, kind TEXT NOT NULL, key TEXT NOT NULL,"
    " body TEXT NOT NULL, UNIQUE (user_id, kind, key))",
    "CREATE TABLE IF NOT EXISTS sequences (name TEXT PRIMARY KEY, next INTEGER NOT NULL)",
    "PRAGMA user_version = 1",
};

QString sqlErrorText(const QSqlError& e)
{
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// QtSql binds a null text or byte array as SQL NULL; an empty one must stay empty.
QVariant storeText(const QString& s)
{
    // The text columns are NOT NULL, so a null QString would make an insert fail; in a WHERE
    // clause, "= NULL" would match no row.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant storeBlob(const QByteArray& b)
{
    return b.isNull() ? QVariant(QByteArray("")) : QVariant(b);
}

// Stored as text, so the readers below pass it back through toUtf8() and parseJson().
QVariant storeJson(const Json& value)
{
    return QVariant(QString::fromUtf8(dumpJson(value)));
}

// The difference decides the file's fate: on Unreadable, open() moves the database aside and
// starts an empty one; on Failed it refuses and leaves the file in place. A passing error such as
// a busy database must therefore stay Failed.
enum class OpenResult { Opened, Unreadable, Failed };

// SQLite's codes for a file that is not a database, is damaged or cannot be opened.
OpenResult classify(const QSqlError& e, const QString& path)
{
    // SQLite's extended codes keep the primary code in the low byte: 267 & 0xFF is 11. An error
    // without a numeric code becomes 0 and so Failed.
    const int code = e.nativeErrorCode().toInt() & 0xFF;
    if (code == 11 || code == 26)
        return OpenResult::Unreadable;
    // Code 14 has many causes, a missing folder among them; it counts as unreadable only when the
    // file is there and this process may not read it.
    if (code == 14 && QFileInfo::exists(path) && !QFileInfo(path).isReadable())
        return OpenResult::Unreadable;
    return OpenResult::Failed;
}

// The accounts and their sessions are the user's own: every file of the database (SQLite gives
// -wal and -shm the main file's mode) is owner-only, as is its folder.
OpenResult openStoreFile(const QString& connection, const QString& path, QString* why)
{
    for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(f) && openToOthers(f) && !QFile::setPermissions(f, kOwnerOnlyFile)) {
            *why = QStringLiteral("cannot make %1 owner-only").arg(f);
            return OpenResult::Failed;
        }
    }
    if (!QFileInfo::exists(path)) {
        // Made owner-only before SQLite opens it; an empty file is an empty database.
        QFile file(path);
        // NewOnly fails if the file has appeared since the check above, so another's file is never
        // truncated.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile)) {
            *why = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
            return OpenResult::Failed;
        }
    }
    // On the retry after a move aside the connection name is already registered, so it is reused.
    // Passing false keeps database() from opening it before the path and options are set.
    QSqlDatabase d = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    d.setDatabaseName(path);
    // Options take effect at open(), so they are set first. A statement that meets a lock waits up
    // to 3000 ms before it fails as busy.
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!d.open()) {
        *why = sqlErrorText(d.lastError());
        return classify(d.lastError(), path);
    }
    const auto failed = [&](const QSqlError& e) {
        *why = sqlErrorText(e);
        d.close();
        return classify(e, path);
    };
    {
        // Reads every page: a damaged file shows now, not halfway through a later request.
        QSqlQuery check(d);
        if (!check.exec(QStringLiteral("PRAGMA quick_check")))
            return failed(check.lastError());
        // A sound database, a newly made empty one included, answers with the single row "ok";
        // otherwise the first row describes the damage and goes into the message.
        const QString verdict = check.next() ? check.value(0).toString() : QString();
        if (verdict != QLatin1String("ok")) {
            *why = QStringLiteral("integrity check: %1").arg(verdict.isEmpty() ? QStringLiteral("no answer") : verdict);
            check.finish();
            d.close();
            return OpenResult::Unreadable;
        }
    }
    // A commit is on disk before its answer goes out: a killed server loses nothing it confirmed.
    for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
        // WAL mode is remembered in the file, but synchronous belongs to the connection and has to
        // be set at every open.
        QSqlQuery q(d);
        if (!q.exec(QString::fromLatin1(sql)))
            return failed(q.lastError());
    }
    // Runs at every open, so each statement must bear repeating. IF NOT EXISTS leaves an existing
    // table as it is: a column added to a CREATE TABLE above does not reach older files.
    for (const char* sql : kStoreSchema) {
        QSqlQuery q(d);
        if (!q.exec(QString::fromLatin1(sql)))
            return failed(q.lastError());
    }
    return OpenResult::Opened;
}

// A name beside the file that no earlier run took.
QString asideName(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    // If the stamped name is taken, "-2", "-3" and so on follow. The "-wal" name is tested too,
    // because the log is moved under the same base name.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")); ++n)
        aside = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    return aside;
}

} // namespace

DevStore::DevStore(QString connection, QString path) : m_connection(std::move(connection)), m_path(std::move(path)) {}

DevStore::~DevStore()
{
    {
        // The inner scope drops this handle before removeDatabase(), which needs every copy gone.
        // m_lock is destroyed after this body, so the folder stays locked until the database is
        // closed.
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::unique_ptr<DevStore> DevStore::open(const QString& dataDir, const Log& log, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return std::unique_ptr<DevStore>();
    };
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return refuse(QStringLiteral("the SQLite driver of Qt SQL is missing (package libqt6sql6-sqlite)"));
    // Qt keeps connection names for the whole process, and adding a name again replaces the
    // earlier connection; the counter gives each store its own: devstore-1, devstore-2.
    static std::atomic<int> connections{0};
    const QString connection = QStringLiteral("devstore-%1").arg(++connections);

    if (dataDir.isEmpty()) {
        std::unique_ptr<DevStore> store(new DevStore(connection, QString()));
        store->m_log = log;
        // Declared after store and so destroyed before it: on an early return the destructor finds
        // no handle left when it removes the connection. The data lives only as long as this
        // connection stays open.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        d.setDatabaseName(QStringLiteral(":memory:"));
        if (!d.open())
            return refuse(sqlErrorText(d.lastError()));
        for (const char* sql : kStoreSchema) {
            QSqlQuery q(d);
            if (!q.exec(QString::fromLatin1(sql)))
                return refuse(sqlErrorText(q.lastError()));
        }
        return store;
    }

    const QString dir = QDir(dataDir).absolutePath();
    if (!QDir().mkpath(dir))
        return refuse(QStringLiteral("cannot create the data folder %1").arg(dir));
    if (openToOthers(dir) && !QFile::setPermissions(dir, kOwnerOnlyFolder))
        return refuse(QStringLiteral("cannot make the data folder %1 owner-only").arg(dir));
    // One server per folder: a second one would write over the first one's records.
    auto lock = std::make_unique<QLockFile>(QDir(dir).filePath(QStringLiteral("devserver.lock")));
    lock->setStaleLockTime(0); // held for as long as the server runs; a dead holder's lock is taken over
    if (!lock->tryLock(0)) {
        qint64 pid = 0;
        QString host, app;
        // Only LockFailedError means that someone holds the lock; other errors, such as a folder
        // that cannot be written to, get the general message below.
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &app))
            return refuse(QStringLiteral("the data folder %1 is in use by another development server (process %2)")
                              .arg(dir)
                              .arg(pid));
        return refuse(QStringLiteral("cannot lock the data folder %1").arg(dir));
    }

    const QString path = QDir(dir).filePath(fileName());
    std::unique_ptr<DevStore> store(new DevStore(connection, path));
    // Handed to the store before the database is touched, so each refusal below also releases the
    // lock when the store is destroyed.
    store->m_lock = std::move(lock);
    store->m_log = log;
    QString why;
    OpenResult result = openStoreFile(connection, path, &why);
    if (result == OpenResult::Unreadable) {
        // Every start would fail on it: keep it (and its write-ahead log) for inspection and begin anew.
        const QString aside = asideName(path);
        // The main file goes first: if it cannot be moved, nothing has changed yet and the start
        // is refused.
        if (!QFile::rename(path, aside))
            return refuse(QStringLiteral("the database %1 cannot be read (%2) and cannot be moved aside").arg(path, why));
        // SQLite finds the log by the database's name plus "-wal". It has to follow the rename to
        // stay with its data, and must not lie beside the new, empty database.
        if (QFileInfo::exists(path + QStringLiteral("-wal")))
            QFile::rename(path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
        // Only an index of the log, which SQLite rebuilds when needed.
        QFile::remove(path + QStringLiteral("-shm"));
        if (log)
            log(QStringLiteral("the database %1 cannot be read (%2); it is kept as %3 and a new one begins")
                    .arg(path, why, aside));
        // Tried just once more; a second failure of either kind ends in the refusal below, with
        // the new reason in why.
        result = openStoreFile(connection, path, &why);
    }
    if (result != OpenResult::Opened)
        return refuse(QStringLiteral("cannot open the database %1: %2").arg(path, why));
    return store;
}

// The log gets the statement and the detail, the exception only the detail. It never returns,
// which lets callers go on without checking a result.
void DevStore::fail(const QString& what, const QString& detail)
{
    if (m_log)
        m_log(QStringLiteral("database error (%1): %2").arg(what, detail));
    throw DevStoreError(QStringLiteral("服务器数据读写失败：%1").arg(detail).toStdString());
}

// Values fill the question marks in order, the first one at index 0. The returned query stands
// before its first row, so callers must call next() before reading a value.
QSqlQuery DevStore::run(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(sql))
        fail(sql, sqlErrorText(q.lastError()));
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values.at(i));
    if (!q.exec())
        fail(sql, sqlErrorText(q.lastError()));
    return q;
}

// SQLite has no nested BEGIN, so only the outermost call begins, commits or rolls back; inner ones
// just count. replaceDocuments runs at depth 1 and each putDocument inside it at 2. An inner
// failure undoes nothing by itself: the exception has to reach the outermost call, and an fn that
// swallows it lets the earlier writes be committed.
void DevStore::transaction(const std::function<void()>& fn)
{
    if (m_depth > 0) {
        ++m_depth;
        try {
            fn();
        } catch (...) {
            --m_depth;
            throw;
        }
        --m_depth;
        return;
    }
    QSqlDatabase d = QSqlDatabase::database(m_connection, false);
    if (!d.transaction())
        fail(QStringLiteral("begin"), sqlErrorText(d.lastError()));
    // Set only once BEGIN has succeeded; a failed begin leaves the depth at 0 and the next call
    // starts afresh.
    m_depth = 1;
    try {
        fn();
    } catch (...) {
        m_depth = 0;
        d.rollback();
        throw;
    }
    m_depth = 0;
    if (!d.commit()) {
        // Read before the rollback, which can replace the connection's last error. The rollback is
        // needed because SQLite may keep the transaction open after a failed commit, and the next
        // begin would then fail.
        const QString detail = sqlErrorText(d.lastError());
        d.rollback();
        fail(QStringLiteral("commit"), detail);
    }
}

// The row holds the number to give next. With first = 1 a new sequence returns 1 and stores 2; if
// it later stands at 3 and a caller passes first = 100, that call returns 100 and stores 101.
qint64 DevStore::nextId(const QString& sequence, qint64 first)
{
    qint64 id = first;
    transaction([&] {
        {
            // The inner scope ends this SELECT before its row is written.
            QSqlQuery q = run(QStringLiteral("SELECT next FROM sequences WHERE name = ?"), {storeText(sequence)});
            if (q.next())
                id = std::max(first, q.value(0).toLongLong());
        }
        run(QStringLiteral("INSERT INTO sequences (name, next) VALUES (?, ?) "
                           "ON CONFLICT(name) DO UPDATE SET next = excluded.next"),
            {storeText(sequence), id + 1});
    });
    return id;
}

// Nothing comes back both when there is no such row and when its body cannot be parsed.
std::optional<Json> DevStore::document(qint64 userId, const QString& kind, const QString& key)
{
    QSqlQuery q = run(QStringLiteral("SELECT body FROM documents WHERE user_id = ? AND kind = ? AND key = ?"),
                      {userId, storeText(kind), storeText(key)});
    if (!q.next())
        return std::nullopt;
    return parseJson(q.value(0).toString().toUtf8());
}

QList<DevDocument> DevStore::documents(qint64 userId, const QString& kind)
{
    QSqlQuery q = run(QStringLiteral("SELECT key, body FROM documents WHERE user_id = ? AND kind = ? ORDER BY seq"),
                      {userId, storeText(kind)});
    QList<DevDocument> out;
    // A body that cannot be parsed is skipped without a log line; its row stays in the table.
    while (q.next())
        if (auto body = parseJson(q.value(1).toString().toUtf8()))
            out.append({q.value(0).toString(), std::move(*body)});
    return out;
}

// The upsert changes only body, so the row keeps its seq and with it its place in documents().
// INSERT OR REPLACE would delete the row and add it again at the end.
void DevStore::putDocument(qint64 userId, const QString& kind, const QString& key, const Json& body)
{
    transaction([&] {
        run(QStringLiteral("INSERT INTO documents (user_id, kind, key, body) VALUES (?, ?, ?, ?) "
                           "ON CONFLICT(user_id, kind, key) DO UPDATE SET body = excluded.body"),
            {userId, storeText(kind), storeText(key), storeJson(body)});
    });
}

bool DevStore::removeDocument(qint64 userId, const QString& kind, const QString& key)
{
    bool removed = false;
    transaction([&] {
        // The count is read inside the transaction, but a failed commit throws, so true is
        // returned only once the enclosing level has finished without error.
        removed = run(QStringLiteral("DELETE FROM documents WHERE user_id = ? AND kind = ? AND key = ?"),
                      {userId, storeText(kind), storeText(key)})
                      .numRowsAffected()
                  > 0;
    });
    return removed;
}

// Old rows go first and the new ones get rising seq values, which gives the list order. A key that
// occurs twice keeps its first place with its last value: a=1, b=2, a=3 lists as a=3, b=2. A
// failure midway brings the old documents back.
void DevStore::replaceDocuments(qint64 userId, const QString& kind, const QList<DevDocument>& documents)
{
    transaction([&] {
        run(QStringLiteral("DELETE FROM documents WHERE user_id = ? AND kind = ?"), {userId, storeText(kind)});
        for (const DevDocument& doc : documents)
            putDocument(userId, kind, doc.key, doc.body);
    });
}

QList<DevUser> DevStore::users()
{
    // The columns are read by position below, so this list and the value() indices must change
    // together.
    QSqlQuery q = run(QStringLiteral("SELECT id, phone, email, nickname, avatar_url, created_at, salt, password_hash, "
                                     "auction_push FROM users ORDER BY id"));
    QList<DevUser> out;
    while (q.next()) {
        DevUser u;
        u.id = q.value(0).toLongLong();
        u.phone = q.value(1).toString();
        u.email = q.value(2).toString();
        u.nickname = q.value(3).toString();
        u.avatarUrl = q.value(4).toString();
        u.createdAt = q.value(5).toString();
        u.salt = q.value(6).toByteArray();
        u.passwordHash = q.value(7).toByteArray();
        u.auctionPushEnabled = q.value(8).toBool();
        out.append(u);
    }
    return out;
}

// Replaces the whole row with the same id, so u must be complete. Phone and email have no unique
// index: a duplicate is not refused here.
void DevStore::putUser(const DevUser& u)
{
    transaction([&] {
        run(QStringLiteral("INSERT OR REPLACE INTO users (id, phone, email, nickname, avatar_url, created_at, salt, "
                           "password_hash, auction_push) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {u.id, storeText(u.phone), storeText(u.email), storeText(u.nickname), storeText(u.avatarUrl),
             storeText(u.createdAt), storeBlob(u.salt), storeBlob(u.passwordHash), u.auctionPushEnabled ? 1 : 0});
    });
}

// The schema has no foreign keys and nothing cascades: a new table with rows per user needs its
// own DELETE in this list.
void DevStore::removeUser(qint64 userId)
{
    transaction([&] {
        run(QStringLiteral("DELETE FROM users WHERE id = ?"), {userId});
        for (const char* sql : {"DELETE FROM sessions WHERE user_id = ?", "DELETE FROM strategies WHERE owner_id = ?",
                                "DELETE FROM strategy_owners WHERE owner_id = ?", "DELETE FROM watchlist_entries WHERE user_id = ?",
                                "DELETE FROM watchlist_groups WHERE user_id = ?", "DELETE FROM documents WHERE user_id = ?"})
            run(QString::fromLatin1(sql), {userId});
    });
}

QHash<QByteArray, qint64> DevStore::sessions()
{
    QSqlQuery q = run(QStringLiteral("SELECT token_hash, user_id FROM sessions"));
    QHash<QByteArray, qint64> out;
    while (q.next())
        out.insert(q.value(0).toByteArray(), q.value(1).toLongLong());
    return out;
}

// The hash is the primary key: storing it again moves the session to the new user, while one user
// may hold many sessions.
void DevStore::putSession(const QByteArray& tokenHash, qint64 userId)
{
    transaction([&] {
        run(QStringLiteral("INSERT OR REPLACE INTO sessions (token_hash, user_id) VALUES (?, ?)"), {storeBlob(tokenHash), userId});
    });
}

// A hash that is not stored deletes nothing and is no error.
void DevStore::removeSession(const QByteArray& tokenHash)
{
    transaction([&] { run(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {storeBlob(tokenHash)}); });
}

QMap<qint64, QMap<qint64, Json>> DevStore::strategies()
{
    QSqlQuery q = run(QStringLiteral("SELECT owner_id, sid, record FROM strategies ORDER BY sid"));
    QMap<qint64, QMap<qint64, Json>> out;
    while (q.next()) {
        auto record = parseJson(q.value(2).toString().toUtf8());
        // One damaged record is logged and left out instead of failing the whole load; its row is
        // not deleted.
        if (!record) {
            if (m_log)
                m_log(QStringLiteral("strategy %1 cannot be read and is left out").arg(q.value(1).toLongLong()));
            continue;
        }
        out[q.value(0).toLongLong()].insert(q.value(1).toLongLong(), std::move(*record));
    }
    return out;
}

QSet<qint64> DevStore::strategyOwners()
{
    QSqlQuery q = run(QStringLiteral("SELECT owner_id FROM strategy_owners"));
    QSet<qint64> out;
    while (q.next())
        out.insert(q.value(0).toLongLong());
    return out;
}

// The sid alone is the primary key, so a sid already stored under another owner moves to this one.
// The owner is not marked as set up here.
void DevStore::putStrategy(qint64 ownerId, qint64 sid, const Json& record)
{
    transaction([&] {
        run(QStringLiteral("INSERT OR REPLACE INTO strategies (sid, owner_id, record) VALUES (?, ?, ?)"),
            {sid, ownerId, storeJson(record)});
    });
}

// Both must match: a sid that belongs to another owner is left alone.
void DevStore::removeStrategy(qint64 ownerId, qint64 sid)
{
    transaction([&] { run(QStringLiteral("DELETE FROM strategies WHERE sid = ? AND owner_id = ?"), {sid, ownerId}); });
}

// An empty map leaves the owner without strategies but still marked as set up. The nested writes
// join this transaction, so the old set survives a failure.
void DevStore::replaceStrategies(qint64 ownerId, const QMap<qint64, Json>& records)
{
    transaction([&] {
        run(QStringLiteral("DELETE FROM strategies WHERE owner_id = ?"), {ownerId});
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            putStrategy(ownerId, it.key(), it.value());
        addStrategyOwner(ownerId);
    });
}

void DevStore::addStrategyOwner(qint64 ownerId)
{
    transaction([&] { run(QStringLiteral("INSERT OR IGNORE INTO strategy_owners (owner_id) VALUES (?)"), {ownerId}); });
}

// A user appears once the first row is found in either table, so one without entries or groups is
// missing from the result, and one with groups only has an empty entries array. Unreadable entries
// are skipped.
QHash<qint64, DevWatchlist> DevStore::watchlists()
{
    QHash<qint64, DevWatchlist> out;
    {
        QSqlQuery q = run(QStringLiteral("SELECT user_id, entry FROM watchlist_entries ORDER BY user_id, position"));
        while (q.next())
            if (auto entry = parseJson(q.value(1).toString().toUtf8()))
                out[q.value(0).toLongLong()].entries.push_back(std::move(*entry));
    }
    QSqlQuery q = run(QStringLiteral("SELECT user_id, name FROM watchlist_groups ORDER BY user_id, position"));
    while (q.next())
        out[q.value(0).toLongLong()].groups.append(q.value(1).toString());
    return out;
}

// A user without rows gets an empty watchlist, not an error.
DevWatchlist DevStore::watchlist(qint64 userId)
{
    DevWatchlist out;
    {
        QSqlQuery q = run(QStringLiteral("SELECT entry FROM watchlist_entries WHERE user_id = ? ORDER BY position"), {userId});
        while (q.next())
            if (auto entry = parseJson(q.value(0).toString().toUtf8()))
                out.entries.push_back(std::move(*entry));
    }
    QSqlQuery q = run(QStringLiteral("SELECT name FROM watchlist_groups WHERE user_id = ? ORDER BY position"), {userId});
    while (q.next())
        out.groups.append(q.value(0).toString());
    return out;
}

// Old rows must go first, as the new positions start at 0 again and would clash with them on the
// key (user_id, position). Entries that are not an array count as none, so the stored ones are
// still cleared.
void DevStore::putWatchlist(qint64 userId, const DevWatchlist& watchlist)
{
    transaction([&] {
        run(QStringLiteral("DELETE FROM watchlist_entries WHERE user_id = ?"), {userId});
        run(QStringLiteral("DELETE FROM watchlist_groups WHERE user_id = ?"), {userId});
        qint64 position = 0;
        if (watchlist.entries.is_array())
            for (const Json& entry : watchlist.entries)
                run(QStringLiteral("INSERT INTO watchlist_entries (user_id, position, entry) VALUES (?, ?, ?)"),
                    {userId, position++, storeJson(entry)});
        // Groups have their own table and count from 0 again.
        position = 0;
        for (const QString& name : watchlist.groups)
            run(QStringLiteral("INSERT INTO watchlist_groups (user_id, position, name) VALUES (?, ?, ?)"),
                {userId, position++, storeText(name)});
    });
}

} // namespace tavo::dev
