/*
 * Loads candlestick series for one stock or index, shows a cached copy while the server is asked,
 * and prepends older history on demand. load() raises the generation, looks in the process-wide
 * cache, then sends the request after an optional debounce and the login wait. Answers queue in
 * applyAnswer(), are parsed here or in a worker, and reach the chart in arrival order through
 * finishParseJob(). Timers, callbacks and jobs carry the generation they started with, and a
 * mismatch keeps them off the chart. Loader state and the cache belong to the UI thread; a worker
 * touches just the answer it was given.
 */
#include "stocks/kline_loader.h"

#include "account/auth_service.h"
#include "base/json_reader.h"
#include "base/stock_code_helpers.h"
#include "base/ui_presenter.h"
#include "net/api_client.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "stocks/stock_data_service.h"
#include "store/user_data.h"
#include "text/localization.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <cmath>
#include <exception>

namespace tavo {

// What a parse job hands back; a named type because KlineLoader::ParseJob holds one.
struct KlineParseOutcome {
    // No result means the parse failed; error then carries the parser's message or the exception's
    // text.
    std::optional<KlineParseResult> result;
    QString error;
};

namespace {

const QString kTag = QStringLiteral("KlineData");
const QString kPath = QStringLiteral("app/day/his");

// Oldest first; the process-wide cache shared by every loader (UI thread only).
QList<std::pair<QString, KlineCacheEntry>>& cache()
{
    // A fresh hit in load() moves its entry to the end, so the front is the one left unused the
    // longest and the first to be evicted.
    static QList<std::pair<QString, KlineCacheEntry>> entries;
    return entries;
}

qsizetype cacheIndex(const QString& key)
{
    const auto& entries = cache();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).first == key)
            return i;
    return -1;
}

void cacheRemove(const QString& key)
{
    const qsizetype i = cacheIndex(key);
    if (i >= 0)
        cache().removeAt(i);
}

void cacheStore(const QString& key, const QList<KlineBar>& bars, const CandleList& candles)
{
    // The old entry for the key goes first: keys stay unique, and refreshing a series in a full
    // cache does not push out another one.
    cacheRemove(key);
    auto& entries = cache();
    if (entries.size() >= KlineLoader::kCacheCapacity)
        entries.removeFirst();
    // The age of an entry counts from here; a later hit moves the entry but does not renew this
    // time.
    entries.append({key, KlineCacheEntry{bars, candles, Clock::instance().nowMs()}});
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString partText(const Json& request, const char* key)
{
    const JsonReader r(request);
    // A part that is absent becomes an empty string, so its place in the cache key stays blank.
    return r.text(key).value_or(QString());
}

int barCount()
{
    return UserData::klineCount;
}

// Sent without the verbose trace; errors are shown by the client as usual.
ApiRequestOptions barsRequest(const Json& body, QObject* context)
{
    ApiRequestOptions o;
    o.body = body;
    o.quiet = true;
    o.expect = ApiExpect::List;
    o.context = context;
    return o;
}

KlineParseOutcome parseOutcome(const json::ParsedValue& list, const KlineParseOptions& options)
{
    KlineParseOutcome out;
    // This also runs in a worker. Refusals and exceptions both end as an outcome without a result,
    // so finishParseJob() has a single failure case to handle.
    try {
        KlineParseError error;
        out.result = parseKlineBars(list, options, &error);
        if (!out.result)
            out.error = error.message;
    } catch (const std::exception& e) {
        out.result.reset();
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

QString periodName(const QString& period)
{
    if (period == kKlinePeriodWeek)
        return QStringLiteral("周K线");
    if (period == kKlinePeriodMonth)
        return QStringLiteral("月K线");
    return QStringLiteral("日K线");
}

} // namespace

QString klineNoticeText(const KlineLoadNotice& notice, const std::optional<QString>& shownCode, const QString& shownName)
{
    // The templates are localised, the codes and names are put in as they are.
    const bool otherShown = shownCode && !shownCode->isEmpty() && *shownCode != notice.code;
    // Code and name such as "000300.SH 沪深300", or the code alone when the shown series has no
    // name.
    const QString shown = otherShown ? (shownName.isEmpty() ? *shownCode : *shownCode + QLatin1Char(' ') + shownName) : QString();
    switch (notice.kind) {
    case KlineLoadNotice::Kind::None:
        return {};
    case KlineLoadNotice::Kind::Loading:
        if (otherShown)
            return localizeText(QStringLiteral("正在加载 %1 的K线，图表仍为 %2")).arg(notice.code, shown);
        return localizeText(QStringLiteral("正在加载 %1 的K线")).arg(notice.code);
    case KlineLoadNotice::Kind::Failed:
        // The arg() overload with several values fills all places in one pass, so a "%1" inside
        // the message is not taken for a place to fill.
        if (otherShown)
            return localizeText(QStringLiteral("%1 的K线加载失败：%2。图表仍为 %3")).arg(notice.code, notice.message, shown);
        return localizeText(QStringLiteral("%1 的K线加载失败：%2")).arg(notice.code, notice.message);
    case KlineLoadNotice::Kind::NoBars:
        return localizeText(QStringLiteral("%1 暂无%2数据")).arg(notice.code, localizeText(periodName(notice.period)));
    }
    return {};
}

// One answer between arrival and display. It copies the code, period and generation of its load,
// because the loader's own fields may have moved on by the time the parse ends.
struct KlineLoader::ParseJob {
    Answer kind = Answer::Series;
    int generation = 0;
    QString code;
    QString period;
    QString key;
    std::optional<QDate> target;
    // The answer was a list without elements; outcome is then left unfilled and must not be read
    // as a failed parse.
    bool empty = false;
    // Stays false while a worker parses; drainParseJobs() stops at the first job that is not
    // ready.
    bool ready = false;
    KlineParseOutcome outcome;
};

KlineLoader::KlineLoader(KlineLoaderHost* host, KlineLoaderOptions options, QObject* parent)
    : QObject(parent), m_host(host), m_options(options)
{
}

KlineLoader::~KlineLoader()
{
    dispose();
}

QString KlineLoader::noticeText() const
{
    return klineNoticeText(m_notice, m_shownCode, m_shownName);
}

void KlineLoader::setNotice(KlineLoadNotice::Kind kind, const QString& code, const QString& message)
{
    // The period is stored with the notice, so its text keeps naming the period it was raised for
    // even after m_period changes.
    m_notice = KlineLoadNotice{kind, kind == KlineLoadNotice::Kind::None ? QString() : code, m_period, message};
}

QString KlineLoader::chartKey() const
{
    // Empty until a series has been shown. The key follows m_period at once, so it changes on
    // changePeriod() even before the new bars arrive.
    if (!m_shownCode)
        return {};
    return *m_shownCode + QLatin1Char('_') + m_period;
}

void KlineLoader::rebuild()
{
    if (live() && m_host)
        m_host->klineStateChanged();
}

// --- Pure parts ----------------------------------------------------------------------------------

QString KlineLoader::normalizeCode(const QString& code, const QString& name)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The index test comes first and gets the name too, since the same digits can belong to an
    // index and to a stock, as 000001 does.
    if (isIndexCode(trimmed, name))
        return canonicalIndexCode(trimmed, name);
    return normalizeStockCode(trimmed);
}

QString KlineLoader::indexName(const QString& normalizedCode)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("0AMV"), QStringLiteral("活跃市值")},      {QStringLiteral("000001.SH"), QStringLiteral("上证指数")},
        {QStringLiteral("399001.SZ"), QStringLiteral("深证成指")}, {QStringLiteral("399106.SZ"), QStringLiteral("深证综指")},
        {QStringLiteral("399006.SZ"), QStringLiteral("创业板指")}, {QStringLiteral("000688.SH"), QStringLiteral("科创50")},
        {QStringLiteral("000300.SH"), QStringLiteral("沪深300")},  {QStringLiteral("000905.SH"), QStringLiteral("中证500")},
        {QStringLiteral("000510.SH"), QStringLiteral("中证A500")},
    };
    // The keys are in normalised form, so a raw code has to pass normalizeCode() first; an unknown
    // code gives an empty name.
    return names.value(normalizedCode);
}

Json KlineLoader::aroundDateRequest(const QString& code, const QDate& baseDate, const QDateTime& now, int count,
                                    const QString& period)
{
    // Whole 24-hour days since local midnight of the base date; a base date in the future gives
    // zero or a negative number and so takes the limit form below.
    const std::int64_t elapsed = now.toMSecsSinceEpoch() - baseDate.startOfDay().toMSecsSinceEpoch();
    const std::int64_t days = elapsed / 86400000; // truncated towards zero
    Json map = Json::object();
    map["code"] = json::ss(code);
    // With count 200 and a base 300 days back, the window runs from 500 to 100 days ago. A base
    // exactly 200 days back, or a weekly or monthly period, asks for the latest 200 bars instead.
    if (period == kKlinePeriodDay && days > count) {
        map["limit"] = 0;
        map["start"] = json::ss(dateText(baseDate.addDays(-count)));
        map["end"] = json::ss(dateText(baseDate.addDays(count)));
    } else {
        map["limit"] = count;
        map["start"] = "";
        map["end"] = "";
    }
    return map;
}

std::optional<Json> KlineLoader::olderHistoryRequest(const QString& code, const QString& firstDate, int count,
                                                     const QString& period)
{
    // A longer date-time text is cut to its date part. An unreadable date gives no request, and
    // loadOlder() then sends nothing.
    const QDate first = QDate::fromString(firstDate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return std::nullopt;
    QDate end;
    std::int64_t span = 0;
    if (period == kKlinePeriodWeek) {
        // For a first bar on Wednesday 2024-05-15 this steps back 2 + 1 days to 2024-05-12, so the
        // week already shown is not asked for again.
        end = first.addDays(-(first.dayOfWeek() - 1) - 1); // the Sunday before that week
        // Each weekly bar gets 7.5 calendar days: a count of 100 spans 750 days, about 107 weeks.
        span = std::int64_t(std::trunc(count * 1.5 * 5));
    } else if (period == kKlinePeriodMonth) {
        // The last day of the previous month: a first bar of 2024-03-29 gives 2024-02-29.
        end = QDate(first.year(), first.month(), 1).addDays(-1);
        // Each monthly bar gets 33 days, more than the longest month, so the span holds at least
        // count months.
        span = std::int64_t(std::trunc(count * 1.5 * 22));
    } else {
        end = first.addDays(-1);
        // Weekends thin out daily bars: a count of 100 spans 150 calendar days, which hold about
        // 107 weekdays.
        span = std::int64_t(std::trunc(count * 1.5));
    }
    Json map = Json::object();
    map["code"] = json::ss(code);
    map["limit"] = 0;
    map["start"] = json::ss(dateText(end.addDays(-span)));
    map["end"] = json::ss(dateText(end));
    // Daily requests go without klt, the same rule load() applies.
    if (period != kKlinePeriodDay)
        map["klt"] = json::ss(period);
    return map;
}

QString KlineLoader::cacheKey(const QString& code, const QString& period, const Json& request)
{
    // Requests that differ in other fields share a key. In the limit form the base date is not
    // part of it, so loads around different recent dates reuse one series and differ just in the
    // bar they select.
    return QStringList{code, period, partText(request, "limit"), partText(request, "start"), partText(request, "end")}
        .join(QLatin1Char('|'));
}

int KlineLoader::cacheSize()
{
    return int(cache().size());
}

std::optional<KlineCacheEntry> KlineLoader::cacheEntry(const QString& key)
{
    const qsizetype i = cacheIndex(key);
    if (i < 0)
        return std::nullopt;
    // A copy; looking here neither checks the age nor changes the eviction order.
    return cache().at(i).second;
}

void KlineLoader::clearCacheForTests()
{
    cache().clear();
}

void KlineLoader::runWhenTokenReady(QObject* context, std::function<void()> action)
{
    // With a token at hand the action runs before this call returns, so callers must have their
    // state set up first.
    if (!AuthService::token().isEmpty()) {
        action();
        return;
    }
    // The action holds a plain pointer to its loader, which may be destroyed while the login runs;
    // the guard then drops the call.
    QPointer<QObject> guard(context);
    AuthService::addLoginStateListener([guard, action = std::move(action)] {
        if (guard)
            action();
    });
    // The login marks itself running only once the remembered password has been read; until then
    // a second waiting load must not start another one.
    static bool gateLoginStarted = false;
    if (AuthService::loginInProgress() || gateLoginStarted)
        return;
    gateLoginStarted = true;
    // Registered before the login starts, so the flag is cleared even if the login state changes
    // during the call below.
    AuthService::addLoginStateListener([] { gateLoginStarted = false; });
    AuthService::loginWithPassword(std::nullopt, std::nullopt, false);
}

// --- Loading -------------------------------------------------------------------------------------

void KlineLoader::loadForCode(const QString& code, const QString& name)
{
    // Without a base date this does nothing, while loadAroundDate() falls back to today.
    if (code.trimmed().isEmpty() || !m_baseDate)
        return;
    loadAroundDate(code, name);
}

void KlineLoader::loadAroundDate(const QString& code, const QString& name)
{
    // The base date also goes along as the target, so showSeries() can select that day's bar.
    const QDate base = m_baseDate.value_or(Clock::instance().now().date());
    load(code, aroundDateRequest(code, base, Clock::instance().now(), barCount(), m_period), name, base);
}

void KlineLoader::load(const QString& rawCode, Json request, const QString& name, std::optional<QDate> targetDate)
{
    if (!live())
        return;
    const QString trimmed = rawCode.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString code = normalizeCode(trimmed, name);
    if (code.isEmpty())
        return;
    // From here the requested code runs ahead of m_shownCode, which keeps naming the series on
    // screen until showSeries(). Inputs rejected above leave a running load undisturbed.
    m_requestedCode = code;
    const int generation = ++m_generation;
    // What was said about the previous load no longer holds.
    setNotice(KlineLoadNotice::Kind::None, code);

    if (!request.is_object())
        request = Json::object();
    // The code inside the request is normalised with the same name as rawCode, so the server is
    // asked for the form used in the cache key.
    if (auto it = request.find("code"); it != request.end() && it->is_string())
        *it = json::ss(normalizeCode(json::qs(it->get<std::string>()), name));
    if (m_period == kKlinePeriodDay)
        request.erase("klt");
    else
        request["klt"] = json::ss(m_period);

    // A given name wins, then the index table, then a lookup. When the code is already the one
    // shown, the known name simply stays.
    if (m_options.keepName) {
        if (!name.trimmed().isEmpty())
            m_name = name;
        else if (const QString known = indexName(code); !known.isEmpty())
            m_name = known;
        else if (m_shownCode != m_requestedCode)
            lookUpName(code);
    }

    const QString key = cacheKey(code, m_period, request);
    const bool startedBefore = m_loadStarted;
    m_loadStarted = true;
    std::optional<KlineCacheEntry> fresh;
    if (const qsizetype i = cacheIndex(key); i >= 0) {
        // The entry is taken out and put back only when usable: a stale or empty one leaves the
        // cache here, a fresh one moves to the end.
        auto entry = cache().takeAt(i);
        const KlineCacheEntry& e = entry.second;
        if (!e.bars.isEmpty() && e.candles && !e.candles->empty()
            && Clock::instance().nowMs() - e.storedAt <= kCacheFreshMs) {
            fresh = e;
            cache().append(std::move(entry));
        }
    }

    if (fresh) {
        showSeries(code, fresh->bars, fresh->candles, targetDate);
        m_waitingForData = false;
        m_loadingOlder = false;
        m_slowLoading = false;
        m_fadeInNext = false;
    } else {
        // The fade is meant for candles appearing on an empty chart; a series that replaces
        // another one does not ask for it.
        if (!hasCandles())
            m_fadeInNext = true;
        m_waitingForData = !hasCandles();
        m_loadingOlder = false;
        m_slowLoading = false;
    }
    rebuild();

    // A cached series is shown at once and still replaced by the server's answer.
    cancelDebounce();
    // The first load, or one with an empty chart, goes out at once. With candles on screen it
    // waits kDebounceMs, and a further load within that time cancels it, so quick switching sends
    // one request.
    if (startedBefore && hasCandles()) {
        m_debounceTimer = Clock::instance().singleShot(kDebounceMs, this, [this, generation, request, key, targetDate] {
            // The timer has fired, so its id is forgotten and cancelDebounce() will not cancel it
            // later.
            m_debounceTimer = 0;
            scheduleRequest(generation, request, key, targetDate);
        });
    } else {
        scheduleRequest(generation, request, key, targetDate);
    }
}

void KlineLoader::lookUpName(const QString& code)
{
    // The lookup answers at once; an error leaves the name as it is.
    const auto found = StockDataService::instance().findByCode(code);
    // The call can succeed without finding a stock, so both the status and the value are tested
    // before the name is taken.
    if (!live() || m_requestedCode != code || !found.ok() || !found.value())
        return;
    m_name = found.value()->name;
    rebuild();
}

void KlineLoader::scheduleRequest(int generation, const Json& request, const QString& key,
                                  const std::optional<QDate>& target)
{
    // Started before the token wait, so time spent logging in counts towards kSlowMs.
    startSlowTimer();
    runWhenTokenReady(this, [this, generation, request, key, target] { sendRequest(generation, request, key, target); });
}

void KlineLoader::startSlowTimer()
{
    cancelSlowTimer();
    m_slowTimer = Clock::instance().singleShot(kSlowMs, this, [this] {
        m_slowTimer = 0;
        if (!live())
            return;
        // An empty chart gets the slow-loading flag. A reload of the code already on screen gets
        // neither flag nor notice, since its old candles are still right.
        if (m_waitingForData) {
            m_slowLoading = true;
            rebuild();
        } else if (hasCandles() && m_requestedCode && m_requestedCode != m_shownCode
                   && m_notice.kind == KlineLoadNotice::Kind::None) {
            // The previous stock is still on screen while another one is asked for: the chart
            // area says so, or it would pass for the stock in the query.
            setNotice(KlineLoadNotice::Kind::Loading, *m_requestedCode);
            rebuild();
        }
    });
}

void KlineLoader::cancelSlowTimer()
{
    if (m_slowTimer)
        Clock::instance().cancel(m_slowTimer);
    m_slowTimer = 0;
}

void KlineLoader::cancelDebounce()
{
    if (m_debounceTimer)
        Clock::instance().cancel(m_debounceTimer);
    m_debounceTimer = 0;
}

void KlineLoader::sendRequest(int generation, const Json& request, const QString& key,
                              const std::optional<QDate>& target)
{
    // A superseded load never reaches the server.
    if (!live() || generation != m_generation)
        return;
    // The code has a value here: load() sets it with each new generation, and
    // cancelPendingLoads(), which clears it, raises the generation as well.
    const QString code = *m_requestedCode;
    ApiRequestOptions o = barsRequest(request, this);
    // A failed request leaves the bars on screen, cached or from an earlier load, and changes just
    // the flags and the notice.
    o.onError = [this, generation, code](const ApiError& error) {
        if (!live() || generation != m_generation)
            return;
        cancelSlowTimer();
        m_waitingForData = false;
        m_slowLoading = false;
        // Besides the client's toast, which goes by: the chart area keeps saying it.
        setNotice(KlineLoadNotice::Kind::Failed, code,
                  QStringLiteral("[%1] %2").arg(error.code).arg(error.localizedMessage()));
        rebuild();
    };
    o.onSuccessParsed = [this, generation, code, key, target](json::ParsedValue&& list) {
        if (!live() || generation != m_generation || m_requestedCode != code)
            return;
        try {
            cancelSlowTimer();
            // The waiting flags fall when the answer arrives, not when it is parsed, because a
            // long list may still spend time in a worker.
            m_waitingForData = false;
            m_slowLoading = false;
            rebuild();
            applyAnswer(Answer::Series, generation, code, std::move(list), key, target);
        } catch (const std::exception& e) {
            Log::error(kTag, QStringLiteral("K线状态更新异常: ") + QString::fromUtf8(e.what()));
            m_waitingForData = false;
            m_slowLoading = false;
            rebuild();
        }
    };
    ApiClient::instance().request(NWMethod::POST, kPath, std::move(o));
}

// The job joins the queue before any parsing, which fixes its place in arrival order. An empty
// list is ready at once, a long one goes to a worker, and the rest is parsed here.
void KlineLoader::applyAnswer(Answer kind, int generation, const QString& code, json::ParsedValue list, const QString& key,
                              const std::optional<QDate>& target)
{
    auto job = std::make_shared<ParseJob>();
    job->kind = kind;
    job->generation = generation;
    job->code = code;
    job->period = m_period;
    job->key = key;
    job->target = target;
    m_parseJobs.push_back(job);
    // An answer that reports no list size goes through the parser below, which decides about it
    // and supplies the message.
    const std::optional<std::size_t> size = list.listSize();
    if (size == std::size_t(0)) {
        job->empty = true;
        job->ready = true;
    } else if (size && *size >= std::size_t(kWorkerParseThreshold)) {
        auto* watcher = new QFutureWatcher<KlineParseOutcome>(this);
        // Connected before setFuture() so that a quick finish is not missed. The handler shares
        // ownership of the job: after cancelPendingLoads() empties the queue, a late result is
        // still stored without harm, but no longer found by the drain.
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
            job->outcome = watcher->result();
            job->ready = true;
            watcher->deleteLater();
            drainParseJobs();
        });
        // The worker owns the answer; nothing on the UI thread reads it again.
        watcher->setFuture(QtConcurrent::run(
            [list = std::move(list), options = currentKlineParseOptions()] { return parseOutcome(list, options); }));
        return;
    } else {
        job->outcome = parseOutcome(list, currentKlineParseOptions());
        job->ready = true;
    }
    // This job may stay queued if an earlier one is still in a worker.
    drainParseJobs();
}

void KlineLoader::drainParseJobs()
{
    // If a long answer is in a worker and a short one arrives after it, the short one waits and
    // both are applied in order once the worker ends. Otherwise the earlier answer would overwrite
    // the later one in the cache.
    while (!m_parseJobs.empty() && m_parseJobs.front()->ready) {
        const std::shared_ptr<ParseJob> job = m_parseJobs.front();
        // Taken off the queue before it is applied: the host is notified in there and may cause
        // another drain or clear the queue, and the local pointer keeps the job alive.
        m_parseJobs.pop_front();
        finishParseJob(*job);
    }
}

void KlineLoader::finishParseJob(ParseJob& job)
{
    if (!live())
        return;
    const bool older = job.kind == Answer::Older;
    // The cached series is removed even when the load has been superseded, since the server now
    // has no bars for that key.
    if (job.empty) {
        if (!older)
            cacheRemove(job.key);
        if (older ? !(job.generation == m_generation && m_shownCode == job.code) : job.generation != m_generation)
            return;
        m_waitingForData = false;
        m_slowLoading = false;
        // An empty answer for a new series clears the chart; an empty one for older history leaves
        // the bars as they are.
        if (!older) {
            m_bars.clear();
            m_candles = makeCandleList(CandleVector{});
            m_selectedBar.setValue(std::nullopt);
            m_targetBar.reset();
            setNotice(KlineLoadNotice::Kind::NoBars, job.code);
        }
        rebuild();
        return;
    }
    // Parsing in a worker lets newer loads start meanwhile: the same checks as on arrival.
    const bool current = job.generation == m_generation
                         && (older ? (m_shownCode == job.code && m_period == job.period) : m_requestedCode == job.code);
    if (!job.outcome.result) {
        Log::error(kTag, QStringLiteral("K线状态更新失败: ") + job.outcome.error);
        // A superseded failure is only logged. Older history passes an empty code, which gives the
        // toast but no notice in the chart area.
        if (current && !older)
            reportParseFailure(job.code, job.outcome.error);
        else if (current)
            reportParseFailure(QString(), job.outcome.error);
        return;
    }
    KlineParseResult& parsed = *job.outcome.result;
    // The series is good for its key even when the user has moved on meanwhile.
    if (!older && !job.key.isEmpty() && !parsed.bars.isEmpty() && !parsed.candles.empty()) {
        CandleList list = makeCandleList(std::move(parsed.candles));
        // Stored before the bars are moved into showSeries(); the other way round the cache would
        // get the emptied list.
        cacheStore(job.key, parsed.bars, list);
        if (current) {
            m_waitingForData = false;
            m_slowLoading = false;
            showSeries(job.code, std::move(parsed.bars), std::move(list), job.target);
            rebuild();
        }
        return;
    }
    // Reached by older history and by a series without usable bars, neither of which is cached.
    if (!current)
        return;
    m_waitingForData = false;
    m_slowLoading = false;
    if (older)
        mergeOlder(std::move(parsed.bars), std::move(parsed.candles));
    else
        showSeries(job.code, std::move(parsed.bars), makeCandleList(std::move(parsed.candles)), job.target);
    rebuild();
}

void KlineLoader::reportParseFailure(const QString& code, const QString& message)
{
    // The previous series and the cache stay as they were.
    showToast(ToastKind::Info, localizeText(QStringLiteral("K线解析异常: ") + message));
    // A new series that could not be read also says so in the chart area; older history does not.
    if (!code.isEmpty())
        setNotice(KlineLoadNotice::Kind::Failed, code, localizeText(QStringLiteral("K线解析异常: ") + message));
    m_waitingForData = false;
    m_slowLoading = false;
    rebuild();
}

void KlineLoader::showSeries(const QString& code, QList<KlineBar> bars, CandleList candles,
                             const std::optional<QDate>& target)
{
    m_shownCode = code;
    m_bars = std::move(bars);
    m_candles = std::move(candles);
    // The name in the last bar replaces the one given or looked up, so the server has the final
    // word when names are kept.
    if (m_options.keepName && !m_bars.isEmpty() && !m_bars.last().name.isEmpty())
        m_name = m_bars.last().name;
    m_shownName = !m_bars.isEmpty() && !m_bars.last().name.isEmpty() ? m_bars.last().name
                                                                      : (m_options.keepName ? m_name.value_or(QString()) : QString());
    setNotice(KlineLoadNotice::Kind::None, code);
    m_targetBar.reset();
    // The match is on the exact date text. A target without a bar of its own, such as a weekend,
    // finds nothing, and the last bar is selected instead.
    if (target) {
        const QString wanted = dateText(*target);
        for (const KlineBar& b : std::as_const(m_bars))
            if (b.date == wanted) {
                m_targetBar = b;
                break;
            }
    }
    if (m_targetBar)
        m_selectedBar.setValue(m_targetBar);
    else
        m_selectedBar.setValue(m_bars.isEmpty() ? std::nullopt : std::optional<KlineBar>(m_bars.last()));
}

void KlineLoader::mergeOlder(QList<KlineBar> bars, CandleVector candles)
{
    if (m_bars.isEmpty()) {
        m_bars = std::move(bars);
        m_candles = makeCandleList(std::move(candles));
        return;
    }
    // Only bars dated before the current first one are added ("yyyy-MM-dd" compares as text).
    const QString first = m_bars.first().date;
    // The index of the first bar that is not older, assuming ascending dates. With the chart
    // starting at 2024-03-04 and an answer of 02-29, 03-01, 03-04, cut is 2 and two bars are
    // added; -1 means all of them are older.
    qsizetype cut = -1;
    for (qsizetype i = 0; i < bars.size(); ++i)
        if (!(bars.at(i).date < first)) {
            cut = i;
            break;
        }
    if (cut == 0)
        return;
    if (cut < 0)
        cut = bars.size();
    QList<KlineBar> mergedBars = bars.mid(0, cut);
    // Bars and candles have the same length and order, so one cut serves both and their indexes
    // stay matched.
    CandleVector mergedCandles(candles.begin(), candles.begin() + cut);
    mergedBars.append(m_bars);
    mergedCandles.insert(mergedCandles.end(), m_candles->begin(), m_candles->end());
    m_bars = std::move(mergedBars);
    m_candles = makeCandleList(std::move(mergedCandles)); // a new list: the chart compares by identity
}

void KlineLoader::changePeriod(const QString& period)
{
    if (period == m_period)
        return;
    // Set before the reload, which reads m_period for the request and the cache key. With nothing
    // shown yet, the new period simply waits for the next load.
    m_period = period;
    reloadCurrent();
}

void KlineLoader::reloadCurrent()
{
    if (!m_shownCode)
        return;
    // Reloads what is on screen, not a code that is still being asked for.
    const QString code = *m_shownCode;
    const QString name = m_name.value_or(QString());
    if (m_options.reload == KlineLoaderOptions::Reload::AroundDate) {
        loadAroundDate(code, name);
        return;
    }
    Json map = Json::object();
    map["code"] = json::ss(code);
    map["limit"] = barCount();
    // No target date is given here, so showSeries() selects the last bar.
    load(code, std::move(map), name);
}

void KlineLoader::loadOlder()
{
    if (!live() || m_loadingOlder || m_bars.isEmpty() || !m_shownCode)
        return;
    const QString code = *m_shownCode;
    const QString period = m_period;
    // Read but not raised: fetching history does not cancel a running load, while a new load makes
    // this request stale.
    const int generation = m_generation;
    const auto request = olderHistoryRequest(code, m_bars.first().date, barCount(), period);
    if (!request)
        return;
    m_loadingOlder = true;
    runWhenTokenReady(this, [this, code, period, generation, request = *request] {
        ApiRequestOptions o = barsRequest(request, this);
        o.onError = [this, generation](const ApiError&) {
            // load() has already reset the flag for its own generation, so a late error must not
            // clear one that a newer request has set.
            if (live() && generation == m_generation)
                m_loadingOlder = false;
        };
        o.onSuccessParsed = [this, code, period, generation](json::ParsedValue&& list) {
            if (!live() || generation != m_generation || m_shownCode != code || m_period != period)
                return;
            m_loadingOlder = false;
            // The empty key keeps older history out of the cache; cached series stay as the server
            // answered them for their own request.
            applyAnswer(Answer::Older, generation, code, std::move(list), QString(), std::nullopt);
        };
        ApiClient::instance().request(NWMethod::POST, kPath, std::move(o));
    });
}

void KlineLoader::cancelPendingLoads()
{
    if (!live())
        return;
    // Requests under way are not recalled; their answers fail the generation check when they come
    // in. The cache and m_period are kept.
    ++m_generation;
    cancelDebounce();
    cancelSlowTimer();
    m_parseJobs.clear();
    m_bars.clear();
    m_candles = makeCandleList(CandleVector{});
    m_shownCode.reset();
    m_requestedCode.reset();
    m_name.reset();
    m_shownName.clear();
    m_targetBar.reset();
    m_waitingForData = false;
    m_slowLoading = false;
    m_loadingOlder = false;
    m_fadeInNext = false;
    setNotice(KlineLoadNotice::Kind::None, {});
    // Set after the bars and codes are cleared, so whoever reacts to the selection sees the
    // emptied state.
    m_selectedBar.setValue(std::nullopt);
    rebuild();
}

void KlineLoader::onChartSelection(const CandlePtr& candle, int index)
{
    // After the current frame: the chart calls this while it paints.
    QTimer::singleShot(0, this, [this, candle, index] { applySelection(candle, index); });
}

void KlineLoader::applySelection(const CandlePtr& candle, int index)
{
    if (!live() || m_bars.isEmpty())
        return;
    const KlineBar& fallback = m_targetBar ? *m_targetBar : m_bars.last();
    const KlineBar* chosen = &fallback;
    if (index != -1 && candle) {
        // The index is trusted only if the times agree, because bars may change between the paint
        // and this call. After 200 older bars are prepended, index 5 means bar 205, and the search
        // by time finds it.
        if (index >= 0 && index < m_bars.size() && m_bars.at(index).time() == candle->time) {
            chosen = &m_bars.at(index);
        } else {
            for (const KlineBar& b : std::as_const(m_bars))
                if (b.time() == candle->time) {
                    chosen = &b;
                    break;
                }
        }
    }
    m_selectedBar.setValue(*chosen);
}

void KlineLoader::listenToDisplaySettings()
{
    // Drops the earlier connection, so calling this twice does not rebuild twice per change.
    disconnect(m_displayListener);
    m_displayListener = connect(&UserData::displayRevision(), &ChangeNotifier::changed, this, [this] { rebuild(); });
}

void KlineLoader::dispose()
{
    // The owner may call this ahead of the destructor, which calls it again; the second call does
    // nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_displayListener);
    cancelSlowTimer();
    cancelDebounce();
    m_parseJobs.clear();
    // Quietly: the host may be half destroyed when its loader goes.
    m_selectedBar.blockSignals(true);
    m_selectedBar.setValue(std::nullopt);
}

} // namespace tavo
