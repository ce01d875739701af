#pragma once
// Keeps the stored stock universe current with little traffic: a fresh installation downloads the
// whole list once; afterwards only the list's version is asked for, at most once per check
// window (a new day, the 09:32 boundary, or two hours), and the list is downloaded again only when
// the version changed. Pinyin is computed here, in a worker for large lists. Searches go through
// searchStocks, which fills the library first when needed.
//
// Completion callbacks run on the UI thread, possibly before the call returns, and are skipped
// when their context object is gone.
#include "net/api_get.h"
#include "base/db_result.h"
#include "base/stock_code.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace tavo {

class StockLibraryUpdater : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const DbStatus& status)>;
    using BoolDone = std::function<void(bool ok)>;
    using SearchDone = std::function<void(const DbResult<QList<StockCode>>& result)>;
    using PinyinBatch = std::function<QList<StockCode>(const QList<StockCode>& rows)>;

    static StockLibraryUpdater& instance();
    explicit StockLibraryUpdater(ApiGet get = defaultApiGet(), QObject* parent = nullptr);
    ~StockLibraryUpdater() override;

    static constexpr std::int64_t kFilledLibraryCount = 5500; // fewer: download the whole list
    static constexpr int kDirectPinyinRows = 200;              // more: compute in a worker
    static constexpr int kWorkerWaitMs = 5000;                 // then compute on this thread
    static constexpr int kRefreshWaitMs = 30000;               // the caller of a refresh waits this long

    // Completes when the first fill of this run is done (shared by concurrent callers), or at once
    // when it is, after starting a periodic check that is not waited for.
    void ensureUpToDate(QObject* context, Done done);
    // Downloads and saves the list (incremental when a version is stored and not forced); true
    // when saved. Gives false after 30 s; a later answer is still saved.
    void refreshStockList(bool showToasts, bool forceFull, QObject* context, BoolDone done);
    // Asks the server for the list's version only; true when it differs from the stored one.
    void isVersionChanged(QObject* context, BoolDone done);

    // The entry point of every stock search: the matching core indices (table order), then the
    // database matches without B shares. Fails when the first fill or the database failed.
    void searchStocks(const QString& query, QObject* context, SearchDone done);
    // The search over the library as it is now: core indices first, then the database's
    // matches without B shares.
    static DbResult<QList<StockCode>> searchFilledLibrary(const QString& query);

    // Due without a last check, on another calendar day, across 09:32 today, or after 2 whole hours.
    static bool isCheckDue(const std::optional<QDateTime>& last, const QDateTime& now);

    bool isInitialized() const { return m_initialized; }
    bool isChecking() const { return m_checking; }
    bool isFilling() const { return m_filling; }
    std::optional<QDateTime> lastCheckTime() const { return m_lastCheck; }

    // Tests: replace the pinyin computation (to slow the worker down).
    void setPinyinBatch(PinyinBatch batch) { m_batch = std::move(batch); }

private:
    void runInitialFill();
    void finishFill(const DbStatus& status);
    void runPeriodicCheck(Done done);
    void saveStockList(const Json& data, bool full, bool showToasts, const BoolDone& finish);
    void computePinyin(const QList<StockCode>& rows, std::function<void(const QList<StockCode>&)> then);
    void toast(bool success, const QString& text);

    ApiGet m_get;
    PinyinBatch m_batch;
    bool m_initialized = false;
    bool m_filling = false;
    bool m_checking = false;
    std::optional<QDateTime> m_lastCheck;
    std::vector<Done> m_fillWaiters;
};

} // namespace tavo
