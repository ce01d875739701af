/*
 * Asks for the local database on each call and returns a failed open as the status, so no call
 * needs another made before it. The check time and the list version are stored as text through the
 * config entries. Searching normalises the query, then works on an in-memory copy of all stocks
 * that is renewed when the database's revision differs.
 */
#include "stocks/stock_data_service.h"

#include "store/local_database.h"
#include "text/search_text_normalizer.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace tavo {

StockDataService& StockDataService::instance()
{
    // Callers share this one object and its stock copy, which has no lock, so searchStocks must
    // not run on two threads at once.
    static StockDataService service;
    return service;
}

DbResult<std::optional<StockCode>> StockDataService::findByCode(const QString& code)
{
    auto db = LocalDatabase::get();
    if (!db.ok())
        return db.status();
    return db.value()->stockByCode(code);
}

DbResult<std::int64_t> StockDataService::stockCount()
{
    auto db = LocalDatabase::get();
    if (!db.ok())
        return db.status();
    return db.value()->stockCount();
}

DbStatus StockDataService::putConfigValue(const QString& key, const QString& value)
{
    auto db = LocalDatabase::get();
    if (!db.ok())
        return db.status();
    return db.value()->putConfig(key, value);
}

DbResult<std::optional<QString>> StockDataService::getConfigValue(const QString& key)
{
    auto db = LocalDatabase::get();
    if (!db.ok())
        return db.status();
    auto entry = db.value()->configByKey(key);
    if (!entry.ok())
        return entry.status();
    // A missing key is a success holding an empty optional, so callers test ok() first and the
    // value second.
    if (!entry.value())
        return std::optional<QString>();
    return std::optional<QString>(entry.value()->value);
}

DbStatus StockDataService::deleteConfigValue(const QString& key)
{
    auto db = LocalDatabase::get();
    if (!db.ok())
        return db.status();
    return db.value()->deleteConfig(key);
}

DbStatus StockDataService::storeLastCheckTime(const QDateTime& localTime)
{
    return putConfigValue(kLastCheckTimeKey, formatCheckTime(localTime));
}

DbResult<std::optional<QDateTime>> StockDataService::loadLastCheckTime()
{
    auto text = getConfigValue(kLastCheckTimeKey);
    if (!text.ok())
        return text.status();
    if (!text.value())
        return std::optional<QDateTime>();
    return parseCheckTime(*text.value());
}

DbResult<std::optional<QString>> StockDataService::storedListVersion()
{
    return getConfigValue(kListVersionKey);
}

DbStatus StockDataService::storeListVersion(const QString& version)
{
    return putConfigValue(kListVersionKey, version);
}

DbStatus StockDataService::replaceAllStocks(const QList<StockCode>& stocks)
{
    auto db = LocalDatabase::get();
    if (!db.ok())
        return db.status();
    return db.value()->replaceAllStocks(stocks);
}

DbStatus StockDataService::putStocks(const QList<StockCode>& stocks)
{
    auto db = LocalDatabase::get();
    if (!db.ok())
        return db.status();
    return db.value()->putStocks(stocks);
}

DbResult<QList<StockCode>> StockDataService::searchStocks(const QString& query)
{
    const QString text = normalizeSearchText(query);
    if (text.isEmpty())
        return QList<StockCode>();
    const QString lower = text.toLower();
    QString key = normalizeSearchQuery(query);
    // A query that normalizeSearchQuery reduces to nothing is searched by its lower-case text
    // instead.
    if (key.isEmpty())
        key = lower;
    auto db = LocalDatabase::get();
    if (!db.ok())
        return db.status();
    // Read before the rows, so a change arriving in between leaves the older number stored and the
    // next search reads again. The stored number is unset at first, which makes the first search
    // load the stocks.
    const std::uint64_t revision = db.value()->stockRevision();
    if (m_universeRevision != revision) {
        auto rows = db.value()->allStocks();
        if (!rows.ok())
            return rows.status();
        m_universe = StockUniverse(rows.value());
        m_universeRevision = revision;
    }
    return m_universe.search(lower, key, kSearchQueryLimit, kSearchResultLimit);
}

QString StockDataService::formatCheckTime(const QDateTime& localTime)
{
    // Our clock has millisecond precision, so the optional microsecond digits never appear.
    return localTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

std::optional<QDateTime> StockDataService::parseCheckTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
        "(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Parts left out of the text capture as empty and convert to 0, so 2025-12-15 alone means
    // midnight.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The fraction is cut or padded to three digits, not rounded: 5 becomes 500 and 123456 becomes
    // 123.
    const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern checks digits only, so month 13 or hour 25 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time);
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        // +05:30 becomes 0530, giving 5 * 3600 + 30 * 60 = 19800 seconds; -08 has no minutes and
        // gives -28800.
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        offset = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offset = -offset;
    }
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

} // namespace tavo
