#pragma once
// The local database "zentra_desk" in the application-data folder: the stock universe
// (StockCode) and the key-value entries (AppConfig). SQLite through QtSql, used from the UI thread.
// Codes and keys are unique (an insert with an existing one replaces that record); name, pinyin
// and initials are indexed. Every write runs in one transaction.
#include "store/app_config.h"
#include "base/db_result.h"
#include "base/stock_code.h"

#include <QList>
#include <QString>
#include <memory>

class QSqlDatabase;

namespace tavo {

class LocalDatabase {
public:
    static constexpr const char* kName = "zentra_desk";

    // The database of this run: opened in AppPaths' data folder on the first call and kept.
    // Only an opened database is kept, so after a failure the next call tries again.
    static DbResult<LocalDatabase*> get();
    // Closes the kept database (tests start each case from a fresh folder).
    static void closeForTests();

    // Opens or creates the database `name` in `dir`. Refused: an empty name, one beginning with
    // "_", and a name that is already open.
    static DbResult<std::unique_ptr<LocalDatabase>> open(const QString& dir, const QString& name);

    ~LocalDatabase();
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    const QString& filePath() const { return m_path; }

    // StockCode
    DbResult<std::optional<StockCode>> stockByCode(const QString& code) const;
    DbResult<std::int64_t> stockCount() const;
    // Inserts, replacing records with the same code (their ids are kept).
    DbStatus putStocks(const QList<StockCode>& stocks);
    // Deletes every record and inserts the new ones, in one transaction.
    DbStatus replaceAllStocks(const QList<StockCode>& stocks);
    // Every record, in id order.
    DbResult<QList<StockCode>> allStocks() const;
    // Changes with every stock write of any database (and differs between two opened ones), so
    // a copy of the records held elsewhere knows when it is stale.
    std::uint64_t stockRevision() const { return m_stockRevision; }

    // AppConfig
    DbResult<std::optional<AppConfig>> configByKey(const QString& key) const;
    DbStatus putConfig(const QString& key, const QString& value);
    DbStatus deleteConfig(const QString& key);

private:
    LocalDatabase(QString connection, QString path);
    QSqlDatabase db() const;
    DbStatus upsertStocks(QSqlDatabase& db, const QList<StockCode>& stocks);

    void bumpStockRevision();

    QString m_connection;
    QString m_path;
    std::uint64_t m_stockRevision = 0;
};

} // namespace tavo
