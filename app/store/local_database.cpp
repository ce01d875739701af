/*
 * Keeps the stock rows and the key-value entries in one SQLite file, reached through a named QtSql
 * connection. open() checks the name and folder, reserves the name, then opens the file and
 * applies the schema; get() does this once for a shared instance that is closed when the
 * application object goes. An instance finds its connection by name through db(), and its
 * destructor gives up both the connection and the name. Writes run in a transaction, and stock
 * writes first take a new revision number. Errors come back as DbStatus or DbResult values.
 */
#include "store/local_database.h"

#include "platform/app_paths.h"
#include "platform/logger.h"
#include "platform/owner_only_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>

namespace tavo {

namespace {

const QString kTag = QStringLiteral("Database");

// Names of the instances open in this process (a second open of one is refused).
QSet<QString>& openNames()
{
    static QSet<QString> names;
    return names;
}

// Owns the instance shared through get(); resetting it closes the database and frees its name.
std::unique_ptr<LocalDatabase>& kept()
{
    static std::unique_ptr<LocalDatabase> instance;
    return instance;
}

QString errorText(const QSqlError& e)
{
    // A failure thus always carries a readable message, even when the driver gives none.
    return e.text().trimmed().isEmpty() ? QStringLiteral("unknown database error") : e.text().trimmed();
}

DbStatus exec(QSqlQuery& q)
{
    if (!q.exec())
        return DbStatus::failure(errorText(q.lastError()));
    return {};
}

DbStatus exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return DbStatus::failure(errorText(q.lastError()));
    return {};
}

// Runs fn in one transaction; anything fn reports rolls the whole write back.
template <class Fn>
DbStatus inTransaction(QSqlDatabase& db, Fn&& fn)
{
    if (!db.transaction())
        return DbStatus::failure(errorText(db.lastError()));
    DbStatus s = fn();
    if (!s.ok()) {
        db.rollback();
        return s;
    }
    if (!db.commit()) {
        // The text is read before the rollback, which may replace the connection's last error.
        // Rolling back after a failed commit keeps the transaction from staying open for the next
        // write.
        const QString e = errorText(db.lastError());
        db.rollback();
        return DbStatus::failure(e);
    }
    return {};
}

// Run in order on every open, so each statement must be repeatable on an existing database. The
// unique indexes on code and key are also what the ON CONFLICT clauses of the writes rely on;
// without them those statements fail.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS StockCode ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " code TEXT NOT NULL,"
    " industry TEXT,"
    " name TEXT NOT NULL,"
    " pinyin TEXT NOT NULL,"
    " pinyinShort TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS StockCode_code ON StockCode(code)",
    "CREATE INDEX IF NOT EXISTS StockCode_name ON StockCode(name)",
    "CREATE INDEX IF NOT EXISTS StockCode_pinyin ON StockCode(pinyin)",
    "CREATE INDEX IF NOT EXISTS StockCode_pinyinShort ON StockCode(pinyinShort)",
    "CREATE TABLE IF NOT EXISTS AppConfig ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key TEXT NOT NULL,"
    " value TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS AppConfig_key ON AppConfig(key)",
    "PRAGMA user_version = 1",
};

// The stock universe and the stored set-ups are the user's own, like the preferences: the folder
// and every file of the database (SQLite gives -wal and -shm the main file's mode) are owner only.
// Creates the main file owner-only before SQLite does, and narrows the files an older run left.
bool prepareOwnerOnlyFiles(const QString& path)
{
    // A file that cannot be narrowed is logged and does not stop the opening.
    for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                             path + QStringLiteral("-journal")})
        if (QFileInfo::exists(f) && openToOthers(f) && !QFile::setPermissions(f, kOwnerOnlyFile))
            Log::error(kTag, QStringLiteral("cannot make %1 owner-only").arg(f));
    if (QFileInfo::exists(path))
        return true;
    // NewOnly never truncates: if the file has appeared since the check above, the open fails and
    // the existing file is accepted.
    QFile file(path);
    // An empty file is an empty database to SQLite.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        return QFileInfo::exists(path);
    file.close();
    return true;
}

// SQLite's codes for a file that is not a database or is damaged.
bool isDamagedFile(const QSqlError& e)
{
    // An empty QSqlError, as returned when the file could not be created, matches neither code, so
    // nothing is moved aside then.
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("26") || code == QLatin1String("11");
}

// Reads by position, so the order must match kStockColumns. A NULL industry leaves the optional
// unset, while an empty text gives a set but empty one.
StockCode stockFrom(const QSqlQuery& q)
{
    StockCode s;
    s.id = q.value(0).toLongLong();
    s.code = q.value(1).toString();
    if (!q.value(2).isNull())
        s.industry = q.value(2).toString();
    s.name = q.value(3).toString();
    s.pinyin = q.value(4).toString();
    s.pinyinShort = q.value(5).toString();
    return s;
}

// QtSql binds a null QString as SQL NULL; an empty text must stay an empty text.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

const QString kStockColumns = QStringLiteral("id, code, industry, name, pinyin, pinyinShort");

} // namespace

LocalDatabase::LocalDatabase(QString connection, QString path)
    : m_connection(std::move(connection)), m_path(std::move(path))
{
    // The counter is shared by the whole process, so a reopened database never repeats a revision
    // of an earlier instance.
    bumpStockRevision();
}

LocalDatabase::~LocalDatabase()
{
    {
        // The inner block drops this handle before removeDatabase(), which Qt requires to run with
        // no handle to the connection left. The false keeps the lookup from opening the
        // connection.
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    openNames().remove(m_connection);
}

QSqlDatabase LocalDatabase::db() const { return QSqlDatabase::database(m_connection, false); }

DbResult<LocalDatabase*> LocalDatabase::get()
{
    // Only a successful open is kept; after a failure the next call tries again.
    if (kept())
        return kept().get();
    auto opened = open(AppPaths::current().appDataDir(), QString::fromLatin1(kName));
    if (!opened.ok())
        return DbResult<LocalDatabase*>::failure(opened.error());
    kept() = std::move(opened.value());
    // Qt's registry of SQL connections is gone by the time statics are destroyed: close the
    // database while the application object still exists.
    static const bool closeAtExit = [] {
        // The static makes this registration happen once, even if the instance is closed and
        // opened again; the routine resets whichever instance is kept at that time.
        qAddPostRoutine([] { kept().reset(); });
        return true;
    }();
    Q_UNUSED(closeAtExit);
    return kept().get();
}

void LocalDatabase::closeForTests() { kept().reset(); }

DbResult<std::unique_ptr<LocalDatabase>> LocalDatabase::open(const QString& dir, const QString& name)
{
    using Result = DbResult<std::unique_ptr<LocalDatabase>>;
    // The name serves as the connection name, the entry in openNames() and the base of the file
    // name.
    if (name.isEmpty() || name.startsWith(QLatin1Char('_')))
        return Result::failure(QStringLiteral("invalid database name '%1'").arg(name));
    if (openNames().contains(name))
        return Result::failure(QStringLiteral("database '%1' is already open").arg(name));
    if (dir.isEmpty())
        return Result::failure(QStringLiteral("no application data folder"));
    if (!QDir().mkpath(dir))
        return Result::failure(QStringLiteral("cannot create the folder %1").arg(dir));
    if (openToOthers(dir) && !QFile::setPermissions(dir, kOwnerOnlyFolder))
        Log::error(kTag, QStringLiteral("cannot make the folder %1 owner-only").arg(dir));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return Result::failure(QStringLiteral("the SQLite driver of QtSql is missing"));

    const QString path = QDir(dir).absoluteFilePath(name + QStringLiteral(".db"));
    // Reserved only after the checks above, so their early returns leave no stale entry behind.
    openNames().insert(name);
    // From here on the destructor releases the connection and the name on every failure.
    std::unique_ptr<LocalDatabase> self(new LocalDatabase(name, path));

    auto tryOpen = [&]() -> std::pair<DbStatus, QSqlError> {
        // On the second attempt the connection is already registered and is used again; adding it
        // twice would replace it with a warning.
        QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                      : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Has to come before d.open(), since SQLite would otherwise create the file with its
        // default mode.
        if (!prepareOwnerOnlyFiles(path))
            return {DbStatus::failure(QStringLiteral("cannot create %1").arg(path)), QSqlError()};
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        if (!d.open())
            return {DbStatus::failure(errorText(d.lastError())), d.lastError()};
        for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
            QSqlQuery q(d);
            q.exec(QString::fromLatin1(sql)); // tuning only; a refusal is harmless
        }
        for (const char* sql : kSchema) {
            QSqlQuery q(d);
            if (!q.exec(QString::fromLatin1(sql))) {
                // SQLite may open a damaged file without complaint and report it only at the first
                // statement that reads it, so the error is passed on from here too. It is copied
                // and the connection closed before the caller renames the file.
                const QSqlError e = q.lastError();
                d.close();
                return {DbStatus::failure(errorText(e)), e};
            }
        }
        return {DbStatus(), QSqlError()};
    };

    auto [status, error] = tryOpen();
    if (!status.ok() && isDamagedFile(error)) {
        // A damaged file would fail every start: keep it aside for inspection and begin afresh.
        const QString aside = path + QStringLiteral(".corrupt");
        // QFile::rename() does not overwrite, so the copy from an earlier incident goes first; at
        // most one is kept.
        QFile::remove(aside);
        const bool moved = QFile::rename(path, aside);
        // The side files belong to the old main file and must not be applied to the new one.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        Log::error(kTag, QStringLiteral("damaged database %1 (%2), %3").arg(path, status.error(),
                         moved ? QStringLiteral("kept aside as ") + aside : QStringLiteral("could not be moved")));
        // Without the move a second attempt would only meet the same damaged file.
        if (moved)
            std::tie(status, error) = tryOpen();
    }
    if (!status.ok())
        return Result::failure(status.error());
    return Result(std::move(self));
}

// Three outcomes: a failure if the query fails, a success with an empty optional if the code is
// unknown, otherwise the row. configByKey() answers in the same way.
DbResult<std::optional<StockCode>> LocalDatabase::stockByCode(const QString& code) const
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT %1 FROM StockCode WHERE code = ? LIMIT 1").arg(kStockColumns));
    q.addBindValue(text(code));
    if (auto s = exec(q); !s.ok())
        return s;
    if (!q.next())
        return std::optional<StockCode>();
    return std::optional<StockCode>(stockFrom(q));
}

DbResult<std::int64_t> LocalDatabase::stockCount() const
{
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM StockCode")))
        return DbResult<std::int64_t>::failure(errorText(q.lastError()));
    if (!q.next())
        return DbResult<std::int64_t>::failure(QStringLiteral("no count"));
    return std::int64_t(q.value(0).toLongLong());
}

// Opens no transaction of its own; the callers wrap it so that an error on one row undoes the
// earlier ones. A known code is updated in place and keeps its id, and if a code occurs twice in
// the list the later entry wins.
DbStatus LocalDatabase::upsertStocks(QSqlDatabase& d, const QList<StockCode>& stocks)
{
    QSqlQuery q(d);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO StockCode (code, industry, name, pinyin, pinyinShort) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(code) DO UPDATE SET industry = excluded.industry, name = excluded.name, "
            "pinyin = excluded.pinyin, pinyinShort = excluded.pinyinShort")))
        return DbStatus::failure(errorText(q.lastError()));
    // A typed null is bound as SQL NULL and marks a missing industry; text() would store an empty
    // text instead.
    const QVariant noText(QMetaType::fromType<QString>());
    for (const StockCode& s : stocks) {
        q.bindValue(0, text(s.code));
        q.bindValue(1, s.industry ? text(*s.industry) : noText);
        q.bindValue(2, text(s.name));
        q.bindValue(3, text(s.pinyin));
        q.bindValue(4, text(s.pinyinShort));
        if (auto st = exec(q); !st.ok())
            return st;
    }
    return {};
}

void LocalDatabase::bumpStockRevision()
{
    static std::atomic<std::uint64_t> counter{0};
    m_stockRevision = ++counter;
}

DbStatus LocalDatabase::putStocks(const QList<StockCode>& stocks)
{
    // Also after a failed write: the copy is read again rather than trusted.
    bumpStockRevision();
    QSqlDatabase d = db();
    return inTransaction(d, [&] { return upsertStocks(d, stocks); });
}

DbStatus LocalDatabase::replaceAllStocks(const QList<StockCode>& stocks)
{
    bumpStockRevision();
    QSqlDatabase d = db();
    return inTransaction(d, [&] {
        // Deletion and insertion share the transaction, so a failed insert brings the old rows
        // back. An empty list simply empties the table. AUTOINCREMENT does not reuse ids, so the
        // new rows get higher ones.
        if (auto s = exec(d, QStringLiteral("DELETE FROM StockCode")); !s.ok())
            return s;
        return upsertStocks(d, stocks);
    });
}

DbResult<QList<StockCode>> LocalDatabase::allStocks() const
{
    QSqlQuery q(db());
    // The rows are read once from front to back, so QtSql need not cache them. Ordering by id
    // gives the order in which the codes were first inserted.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM StockCode ORDER BY id").arg(kStockColumns)))
        return DbResult<QList<StockCode>>::failure(errorText(q.lastError()));
    QList<StockCode> out;
    while (q.next())
        out.push_back(stockFrom(q));
    return out;
}

DbResult<std::optional<AppConfig>> LocalDatabase::configByKey(const QString& key) const
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT id, key, value FROM AppConfig WHERE key = ? LIMIT 1"));
    q.addBindValue(text(key));
    if (auto s = exec(q); !s.ok())
        return s;
    if (!q.next())
        return std::optional<AppConfig>();
    return std::optional<AppConfig>(AppConfig{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
}

// Inserts the entry or, if the key exists, changes its value and keeps its id. A null value is
// stored as empty text, which meets the NOT NULL column.
DbStatus LocalDatabase::putConfig(const QString& key, const QString& value)
{
    QSqlDatabase d = db();
    return inTransaction(d, [&] {
        QSqlQuery q(d);
        q.prepare(QStringLiteral("INSERT INTO AppConfig (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
        q.addBindValue(text(key));
        q.addBindValue(text(value));
        return exec(q);
    });
}

// Deleting a key that is not there matches no row and still succeeds.
DbStatus LocalDatabase::deleteConfig(const QString& key)
{
    QSqlDatabase d = db();
    return inTransaction(d, [&] {
        QSqlQuery q(d);
        q.prepare(QStringLiteral("DELETE FROM AppConfig WHERE key = ?"));
        q.addBindValue(text(key));
        return exec(q);
    });
}

} // namespace tavo
