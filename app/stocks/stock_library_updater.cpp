/*
 * Decides when the stored stock list is stale, asks the server for its version or rows, adds
 * pinyin and writes the result through StockDataService. A search enters through ensureUpToDate,
 * which either answers at once or queues the caller until runInitialFill ends in finishFill.
 * Downloads pass from refreshStockList to saveStockList and computePinyin, handing a completion
 * along instead of blocking. m_filling and m_checking keep a second fill or check from starting
 * while one is under way. m_lastCheck is the in-memory copy of the stored check time and stays
 * empty until a fill or check has set it.
 */
#include "stocks/stock_library_updater.h"

#include "base/json_reader.h"
#include "base/ui_presenter.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "text/search_text_normalizer.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_pinyin_batch.h"
#include "stocks/stock_search.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>
#include <memory>

namespace tavo {

namespace {

const QString kListPath = QStringLiteral("app/stock/list");

// Wraps a completion so it is skipped once its context object is gone (a null context: always run).
template <class Fn>
Fn guarded(QObject* context, Fn fn)
{
    // An empty fn must come back unwrapped: inside the lambda it would look like a set function,
    // pass the callers' "if (done)" tests and throw when called.
    if (!context || !fn)
        return fn;
    QPointer<QObject> alive(context);
    return [alive, fn](auto&&... args) {
        if (alive)
            fn(std::forward<decltype(args)>(args)...);
    };
}

} // namespace

StockLibraryUpdater& StockLibraryUpdater::instance()
{
    static StockLibraryUpdater* updater = new StockLibraryUpdater(); // lives for the whole run
    return *updater;
}

StockLibraryUpdater::StockLibraryUpdater(ApiGet get, QObject* parent)
    : QObject(parent), m_get(std::move(get)), m_batch(&computeStockPinyinBatch)
{
}

StockLibraryUpdater::~StockLibraryUpdater() = default;

bool StockLibraryUpdater::isCheckDue(const std::optional<QDateTime>& last, const QDateTime& now)
{
    if (!last)
        return true;
    // Local time makes the day change and the 09:32 boundary follow the machine's zone, whatever
    // zone the stored time was in.
    const QDateTime l = last->toLocalTime();
    const QDateTime n = now.toLocalTime();
    if (l.date() != n.date())
        return true;
    const QDateTime boundary(n.date(), QTime(9, 32));
    // A check at 09:10 is due again at 09:35, although only 25 minutes passed, because the
    // boundary lies between them. From 09:40 to 11:30 no boundary is crossed and 110 minutes are
    // too few.
    if (l < boundary && n >= boundary)
        return true;
    // If the clock was set back within the day, the difference is negative and this test stays
    // false.
    return l.msecsTo(n) >= 2LL * 3600 * 1000;
}

void StockLibraryUpdater::toast(bool success, const QString& text)
{
    showToast(success ? ToastKind::Success : ToastKind::Error, text);
}

void StockLibraryUpdater::ensureUpToDate(QObject* context, Done done)
{
    // Guarded before it is queued, so a waiter whose context dies during the fill is skipped when
    // finishFill walks the list.
    done = guarded(context, std::move(done));
    if (m_initialized) {
        runPeriodicCheck({});
        if (done)
            done(DbStatus());
        return;
    }
    m_fillWaiters.push_back(std::move(done));
    if (m_filling)
        return;
    // Set before the fill starts, because the fill can end within the call and finishFill clears
    // the flag. Set afterwards, it would stay true and later callers would queue without an
    // answer.
    m_filling = true;
    runInitialFill();
}

void StockLibraryUpdater::runInitialFill()
{
    auto count = StockDataService::instance().stockCount();
    if (!count.ok()) {
        finishFill(count.status());
        return;
    }
    // With 5,500 stored rows the periodic check decides whether anything is downloaded; with 5,499
    // the whole list is fetched, whatever version is stored.
    if (count.value() >= kFilledLibraryCount) {
        runPeriodicCheck([this](const DbStatus& s) {
            // m_initialized is set only on success, so after a database error the next
            // ensureUpToDate runs the fill again.
            if (s.ok())
                m_initialized = true;
            finishFill(s);
        });
        return;
    }
    // The result is ignored: after a refused or timed-out download the fill still ends with the
    // database's status, and searches run on the rows there are.
    refreshStockList(false, true, this, [this](bool) {
        // Stored whatever the download gave, so a failing server is asked again only when due.
        const QDateTime now = Clock::instance().now();
        m_lastCheck = now;
        const DbStatus s = StockDataService::instance().storeLastCheckTime(now);
        if (s.ok())
            m_initialized = true;
        finishFill(s);
    });
}

void StockLibraryUpdater::finishFill(const DbStatus& status)
{
    m_filling = false;
    // The waiters are moved out first because a callback may call ensureUpToDate again and append
    // to m_fillWaiters, which would upset a loop over the member itself. With m_filling already
    // false, such a call can start a new fill after a failure.
    const auto waiters = std::move(m_fillWaiters);
    m_fillWaiters.clear();
    for (const Done& w : waiters) {
        if (w)
            w(status);
    }
}

// Reports success when nothing is due or another check is running, without waiting for that one.
// It fails only when the check time could not be read or stored; a failed request or download does
// not show in the status.
void StockLibraryUpdater::runPeriodicCheck(Done done)
{
    auto complete = [done](const DbStatus& s) {
        if (done)
            done(s);
    };
    if (m_checking) {
        complete(DbStatus());
        return;
    }
    const QDateTime now = Clock::instance().now();
    if (!isCheckDue(m_lastCheck, now)) {
        complete(DbStatus());
        return;
    }
    // From here on each way out has to clear m_checking, or no further check would start in this
    // run.
    m_checking = true;
    std::optional<QDateTime> last = m_lastCheck;
    if (!last) {
        auto loaded = StockDataService::instance().loadLastCheckTime();
        if (!loaded.ok()) {
            m_checking = false;
            complete(loaded.status());
            return;
        }
        last = loaded.value();
    }
    // This second test matters for a time just loaded: started at 10:20 with a stored check of
    // 10:00, the program sends no request and only remembers the time in m_lastCheck.
    if (!isCheckDue(last, now)) {
        m_lastCheck = last;
        m_checking = false;
        complete(DbStatus());
        return;
    }
    isVersionChanged(this, [this, complete](bool changed) {
        // Runs after a download, a failed one or none at all, and records the time in each case,
        // so the next attempt waits for the next due time. The clock is read again because the
        // requests may have taken a while.
        auto after = [this, complete](bool) {
            const QDateTime fresh = Clock::instance().now();
            m_lastCheck = fresh;
            const DbStatus s = StockDataService::instance().storeLastCheckTime(fresh);
            m_checking = false;
            complete(s);
        };
        if (changed)
            refreshStockList(false, false, this, after);
        else
            after(false);
    });
}

void StockLibraryUpdater::isVersionChanged(QObject* context, BoolDone done)
{
    done = guarded(context, std::move(done));
    ApiGetRequest request;
    request.path = kListPath;
    request.query = {{QStringLiteral("version_only"), QStringLiteral("true")}};
    request.rawBody = true;
    request.showError = false;
    m_get(request, this,
          [done](const Json& body) {
              const std::optional<QString> server = JsonReader(body).text("version");
              const auto stored = StockDataService::instance().storedListVersion();
              if (!stored.ok()) {
                  Log::debug(QStringLiteral("检查版本异常: ") + stored.error());
                  if (done)
                      done(false);
                  return;
              }
              // Versions are compared for equality only, not for which is newer. An answer without
              // a version counts as unchanged; an answer with one counts as changed when none is
              // stored.
              const bool changed = server && (!stored.value() || *stored.value() != *server);
              if (done)
                  done(changed);
          },
          [done](const ApiError& e) {
              // A failed request gives the same false as an equal version, so the periodic check
              // then leaves the list alone.
              Log::debug(QStringLiteral("检查版本失败: ") + e.localizedMessage());
              if (done)
                  done(false);
          });
}

void StockLibraryUpdater::refreshStockList(bool showToasts, bool forceFull, QObject* context, BoolDone done)
{
    done = guarded(context, std::move(done));
    // Shared by the timer and both response callbacks, since any of them may come first and all
    // outlive this function. The answered flag lets done run once at most.
    struct Call {
        bool answered = false;
        std::uint64_t timer = 0;
    };
    auto call = std::make_shared<Call>();
    BoolDone finish = [call, done](bool ok) {
        if (call->answered)
            return; // the caller already had its answer (time-out); the save itself went ahead
        call->answered = true;
        Clock::instance().cancel(call->timer);
        if (done)
            done(ok);
    };

    QString storedVersion;
    if (!forceFull) {
        const auto stored = StockDataService::instance().storedListVersion();
        if (!stored.ok()) {
            Log::debug(QStringLiteral("刷新股票列表异常: ") + stored.error());
            if (showToasts)
                toast(false, QStringLiteral("股票库更新失败"));
            finish(false);
            return;
        }
        storedVersion = stored.value().value_or(QString());
    }
    // Without a stored version there is no base for a partial answer, so the whole list is
    // requested and later saved as a replacement, just as with forceFull.
    const bool incremental = !storedVersion.isEmpty();

    // Started before m_get, so that if the answer comes within that call, finish already has the
    // timer's id to cancel.
    call->timer = Clock::instance().singleShot(kRefreshWaitMs, this, [this, call, done, showToasts] {
        if (call->answered)
            return;
        // From now on finish stays silent, but a late answer still passes through saveStockList
        // and can show that method's own toast.
        call->answered = true;
        Log::debug(QStringLiteral("刷新股票列表超时"));
        if (showToasts)
            toast(false, QStringLiteral("股票库更新超时"));
        if (done)
            done(false);
    });

    ApiGetRequest request;
    request.path = kListPath;
    if (incremental)
        request.query = {{QStringLiteral("version"), storedVersion}};
    request.quiet = true;
    request.showError = false;
    m_get(request, this,
          [this, incremental, showToasts, finish](const Json& data) {
              saveStockList(data, !incremental, showToasts, finish);
          },
          [this, showToasts, finish](const ApiError& e) {
              Log::debug(QStringLiteral("刷新股票列表失败: ") + e.localizedMessage());
              if (showToasts)
                  toast(false, QStringLiteral("股票库更新失败"));
              finish(false);
          });
}

// Checks the whole answer before anything is written, then stores rows and version in the callback
// of computePinyin. Each way out calls finish once, directly or through fail.
void StockLibraryUpdater::saveStockList(const Json& data, bool full, bool showToasts, const BoolDone& finish)
{
    auto fail = [this, showToasts, finish](const QString& error) {
        Log::debug(QStringLiteral("保存股票列表到数据库失败: ") + error);
        if (showToasts)
            toast(false, QStringLiteral("股票库更新失败"));
        finish(false);
    };

    const JsonReader answer(data);
    if (!answer.isObject()) {
        fail(QStringLiteral("the answer is not an object"));
        return;
    }
    // A missing "data" is treated like an empty list: an incremental save can still store the
    // version, while a full one is turned down in the callback below.
    const Json* list = answer.find("data");
    if (list && !list->is_array()) {
        fail(QStringLiteral("\"data\" is not a list"));
        return;
    }
    const std::optional<QString> version = answer.text("version");

    // A row without a text code or name fails the whole save: the stored universe stays as it was.
    QList<StockCode> rows;
    if (list) {
        rows.reserve(qsizetype(list->size()));
        int index = 0;
        for (const Json& element : *list) {
            const JsonReader row(element);
            const auto code = row.string("code");
            const auto name = row.string("name");
            if (!row.isObject() || !code || !name) {
                // The index counts from 0, so the third element is reported as row 2.
                fail(QStringLiteral("row %1 has no text code or name").arg(index));
                return;
            }
            StockCode s;
            s.code = *code;
            s.name = *name;
            s.industry = row.string("industry");
            rows.push_back(std::move(s));
            ++index;
        }
    }

    computePinyin(rows, [this, full, version, showToasts, finish, fail](const QList<StockCode>& records) {
        StockDataService& service = StockDataService::instance();
        const bool hasVersion = version && !version->isEmpty();
        // An empty full answer stops here, before replaceAllStocks could be given an empty list.
        // An empty incremental answer is ordinary and goes on to the version.
        if (records.isEmpty() && full) {
            Log::debug(QStringLiteral("服务端返回空股票列表，跳过更新"));
            if (showToasts)
                toast(false, QStringLiteral("服务端返回数据为空"));
            finish(false);
            return;
        }
        if (!records.isEmpty()) {
            const DbStatus s = full ? service.replaceAllStocks(records) : service.putStocks(records);
            if (!s.ok()) {
                fail(s.error());
                return;
            }
        }
        // The version is stored after the rows. If saving the rows fails, the old version remains
        // and a later check sees the difference again; the other order would mark missing rows as
        // up to date.
        if (hasVersion) {
            const DbStatus s = service.storeListVersion(*version);
            if (!s.ok()) {
                fail(s.error());
                return;
            }
        }
        if (showToasts)
            toast(true, QStringLiteral("股票库更新完成"));
        finish(true);
    });
}

void StockLibraryUpdater::computePinyin(const QList<StockCode>& rows,
                                        std::function<void(const QList<StockCode>&)> then)
{
    // Up to 200 rows are computed here and then runs before this method returns; from 201 rows on
    // it runs later, from the watcher or the timer.
    if (rows.size() <= kDirectPinyinRows) {
        then(m_batch(rows));
        return;
    }
    struct Job {
        bool done = false;
        std::uint64_t timer = 0;
    };
    auto job = std::make_shared<Job>();
    // Copied so that the worker and both fallbacks use the same function even if setPinyinBatch
    // replaces m_batch meanwhile.
    const PinyinBatch batch = m_batch;
    auto* watcher = new QFutureWatcher<QList<StockCode>>(this);
    // Connected before setFuture, so the signal of a quickly finished worker is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [job, watcher, then, batch, rows] {
        // The watcher is released here even when the timer came first. It is the sender of the
        // current signal, so it must not be deleted directly.
        watcher->deleteLater();
        if (job->done)
            return; // the calling thread already did the work
        job->done = true;
        Clock::instance().cancel(job->timer);
        QList<StockCode> result;
        try {
            // result() rethrows an exception thrown in the worker, which leads to the computation
            // on this thread.
            result = watcher->result();
        } catch (...) {
            Log::debug(QStringLiteral("拼音计算线程失败，改在当前线程计算"));
            result = batch(rows);
        }
        then(result);
    });
    // The worker is not stopped by the time-out; its late result is dropped because job->done is
    // set. This thread is busy until the batch is computed.
    job->timer = Clock::instance().singleShot(kWorkerWaitMs, this, [job, then, batch, rows] {
        if (job->done)
            return;
        job->done = true;
        Log::debug(QStringLiteral("拼音计算超时，改在当前线程计算"));
        then(batch(rows));
    });
    // The worker gets its own copy of the rows and shares nothing else.
    watcher->setFuture(QtConcurrent::run([batch, copy = rows] { return batch(copy); }));
}

void StockLibraryUpdater::searchStocks(const QString& query, QObject* context, SearchDone done)
{
    done = guarded(context, std::move(done));
    // The updater itself serves as context, since done already carries the caller's guard.
    ensureUpToDate(this, [query, done](const DbStatus& status) {
        using Result = DbResult<QList<StockCode>>;
        if (!done)
            return;
        if (!status.ok()) {
            done(Result::failure(status.error()));
            return;
        }
        done(searchFilledLibrary(query));
    });
}

DbResult<QList<StockCode>> StockLibraryUpdater::searchFilledLibrary(const QString& query)
{
    const QString text = normalizeSearchText(query);
    // An empty text would be contained in each index's code and name, so it is answered with an
    // empty success before matching.
    if (text.isEmpty())
        return QList<StockCode>();
    QList<StockCode> out = matchingCoreIndices(text.toLower(), normalizeSearchQuery(query));
    const auto matches = StockDataService::instance().searchStocks(query);
    if (!matches.ok())
        return matches.status();
    for (const StockCode& s : matches.value()) {
        if (!isBShareCode(s.code))
            out.push_back(s);
    }
    return out;
}

} // namespace tavo
