#pragma once
// The gateway to the local database: stock lookup, count and search, the stock-list writes of
// the library update, and the AppConfig key-value entries of the rest of the application.
// Opens the database on first use; database errors come back as values.
#include "base/db_result.h"
#include "base/stock_code.h"
#include "stocks/stock_universe.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tavo {

class StockDataService {
public:
    static StockDataService& instance();

    static constexpr int kSearchQueryLimit = 80;
    static constexpr int kSearchResultLimit = 50;

    DbResult<std::optional<StockCode>> findByCode(const QString& code);
    DbResult<std::int64_t> stockCount();

    DbStatus putConfigValue(const QString& key, const QString& value);
    DbResult<std::optional<QString>> getConfigValue(const QString& key);
    DbStatus deleteConfigValue(const QString& key);

    // Library bookkeeping: the local time of the last check, and the server's list version.
    DbStatus storeLastCheckTime(const QDateTime& localTime);
    // Nothing when absent or unparsable.
    DbResult<std::optional<QDateTime>> loadLastCheckTime();
    DbResult<std::optional<QString>> storedListVersion();
    DbStatus storeListVersion(const QString& version);

    // A full download replaces the universe in one transaction; an incremental one replaces
    // records by code.
    DbStatus replaceAllStocks(const QList<StockCode>& stocks);
    DbStatus putStocks(const QList<StockCode>& stocks);

    // At most 50 records, ranked (see stock_search.h); empty for a query that normalises to nothing.
    // Matches against a copy of the universe in memory, read once after each change.
    DbResult<QList<StockCode>> searchStocks(const QString& query);

    // ISO-8601 local time without zone: 2025-12-15T09:32:00.000.
    static QString formatCheckTime(const QDateTime& localTime);
    static std::optional<QDateTime> parseCheckTime(const QString& text);

    static inline const QString kLastCheckTimeKey = QStringLiteral("last_check_time");
    static inline const QString kListVersionKey = QStringLiteral("stock_list_version");

private:
    StockDataService() = default;

    StockUniverse m_universe;
    std::optional<std::uint64_t> m_universeRevision; // the database's stock revision it was read at
};

} // namespace tavo
