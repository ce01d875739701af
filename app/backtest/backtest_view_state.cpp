/*
 * Holds the state behind the backtest view: the set-up, the run and the review of one stock's
 * bars. A run first saves the strategy, then sends the test with the saved id, then merges the
 * rows and loads the bars of the first stock, each step starting from the callback of the one
 * before. The set-up is kept in the local database and partly in the strategy's own metadata.
 * Since answers can arrive late, callbacks check m_shown, and those of the review also the
 * selected code, before touching state; changed() tells the view to redraw.
 */
#include "backtest/backtest_view_state.h"

#include "backtest/backtest_trade_markers.h"
#include "base/json_reader.h"
#include "base/toast.h"
#include "net/api_client.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "stocks/kline_bar.h"
#include "stocks/stock_data_service.h"
#include "store/user_data.h"
#include "text/localization.h"
#include "strategy/model/pending_backtest_setup.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent>
#include <cmath>
#include <exception>

namespace tavo {

// What the bar parse of the review hands back from its worker.
struct ReviewBarsOutcome {
    CandleList candles; // null when the parse failed
    QString error;
};

namespace {

const QString kTag = QStringLiteral("Backtest");
const QString kReadFailed = QStringLiteral("从本地数据库读取回测配置失败: ");

// The order must match the ratios array in applySavedConfig, which pairs the two by index. The
// same keys are copied from the set-up into the strategy's metadata.
const char* const kRatioKeys[] = {"buyPercent", "sellPercent", "tpPercent", "slPercent", "buyFee", "sellFee"};

QString dayText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd"));
}

void infoToast(const QString& text)
{
    showInfoToast(localizeText(text));
}

// After a failed request: the client shows its own error toast once the error callback has run,
// and this one follows it.
void infoToastAfterClient(const QString& text)
{
    QTimer::singleShot(0, [text] { infoToast(text); });
}

Json metaCopy(const StrategyRecord& s)
{
    // Falls back to an empty object so that callers can assign keys even when the strategy has no
    // metadata.
    return s.uiMeta && s.uiMeta->is_object() ? *s.uiMeta : Json::object();
}

// Runs on a worker thread and touches no view state. A standard exception becomes error text with
// candles left null, which is how the finishing handler recognises a failure.
ReviewBarsOutcome parseReviewBars(const json::ParsedValue& list, const KlineParseOptions& options)
{
    ReviewBarsOutcome out;
    try {
        KlineParseError error;
        if (std::optional<KlineParseResult> r = parseKlineBars(list, options, &error))
            out.candles = makeCandleList(std::move(r->candles));
        else
            out.error = QStringLiteral("K线解析异常: ") + error.message;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace

BacktestViewState::BacktestViewState(BacktestLayout layout, BacktestViewParams params, QObject* parent)
    : QObject(parent), m_layout(layout), m_params(std::move(params))
{
    const QDateTime now = Clock::instance().now();
    m_endDate = now;
    // The period starts as the 365 days up to now, until a stored set-up replaces it.
    m_startDate = now.addDays(-365);
    m_reviewCandles = makeCandleList(CandleVector{});
    m_strategy = m_params.strategy;
    m_chartHeight.setValue(UserData::backtestChartHeight);
    putInitialCodeFirst();
}

BacktestViewState::~BacktestViewState() = default;

QString BacktestViewState::configKey(std::int64_t sid)
{
    return backtestSetupKey(sid);
}

QString BacktestViewState::formatSetupDateTime(const QDateTime& t)
{
    // Written in local time without a zone, such as 2024-03-05T09:30:00.000, which
    // parseSetupDateTime reads back through its local form.
    const QDateTime local = t.toLocalTime();
    return local.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
        + local.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

std::optional<QDateTime> BacktestViewState::parseSetupDateTime(const QString& text)
{
    // Local forms: a date, optionally a time with seconds and up to six fraction digits.
    static const QRegularExpression local(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,6}))?)?)?")));
    const QString t = text.trimmed();
    if (const QRegularExpressionMatch m = local.match(t); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Pads or cuts the fraction to milliseconds: 5 becomes 500 and 123456 becomes 123.
        const QString fraction = (m.captured(7) + QStringLiteral("000")).left(3);
        // Parts that were not captured convert to 0, so a bare date means midnight.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), fraction.toInt());
        // A text of the local form with an impossible date, such as 2024-02-30, ends here and is
        // not tried as a zoned time.
        if (!d.isValid() || !time.isValid())
            return std::nullopt;
        return QDateTime(d, time);
    }
    // With a zone: that moment in local time.
    const QDateTime zoned = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (zoned.isValid())
        return zoned.toLocalTime();
    return std::nullopt;
}

// Makes sure the stock the view was opened for is in the list. It is added at the front only when
// absent; one already there keeps its place. It is called again after a stored set-up, because
// that replaces the whole list.
void BacktestViewState::putInitialCodeFirst()
{
    const QString code = m_params.initialCode.value_or(QString());
    if (code.isEmpty())
        return;
    if (!m_stockCodes.contains(code))
        m_stockCodes.prepend(code);
    const QString name = m_params.initialName.value_or(QString());
    if (!name.isEmpty())
        m_stockNames.insert(code, name);
}

void BacktestViewState::start()
{
    if (m_started)
        return;
    m_started = true;
    // The stored set-up comes first so that an automatic run uses it instead of the defaults.
    loadSavedConfig();
    if (m_params.autoRun && m_shown && !m_stockCodes.isEmpty())
        runBacktest();
    // Also covers the case where no stored set-up was applied and the names were therefore not
    // looked up yet.
    loadStockNames();
    // Connected only after loading, so from here on a change of the capital is stored at once.
    connect(&m_capital, &ChangeNotifier::changed, this, [this] {
        if (!m_applying && m_shown)
            persistConfig();
    });
}

void BacktestViewState::dispose()
{
    // Requests already under way are not cancelled here; their callbacks see this flag and leave
    // the state alone.
    m_shown = false;
    disconnect(&m_capital, nullptr, this, nullptr);
}

void BacktestViewState::updateParams(BacktestViewParams params)
{
    const bool sameStrategy = params.strategy.sid == m_params.strategy.sid;
    m_params = std::move(params);
    m_strategy = m_params.strategy;
    // The new strategy is taken over in either case, but changed() is sent only for another sid.
    // The host's answer to handOver with the same strategy thus causes no redraw from here.
    if (!sameStrategy)
        Q_EMIT changed();
}

double BacktestViewState::capitalValue() const
{
    bool ok = false;
    const double v = m_capital.value().trimmed().toDouble(&ok);
    // Only text that is not a finite number gets the default. A typed 0 or -5 is returned as it is
    // and is refused by runBacktest.
    return ok && std::isfinite(v) ? v : kDefaultCapital;
}

// Like the other setters down to setFees, this changes memory and announces it; storing takes a
// separate persistConfig.
void BacktestViewState::setPeriod(const QDateTime& start, const QDateTime& end)
{
    m_startDate = start;
    m_endDate = end;
    Q_EMIT changed();
}

void BacktestViewState::setStockCodes(const QStringList& codes)
{
    m_stockCodes = codes;
    Q_EMIT changed();
}

void BacktestViewState::appendStock(const QString& code, const QString& name)
{
    m_stockCodes.append(code);
    m_stockNames.insert(code, name);
    Q_EMIT changed();
}

void BacktestViewState::removeStockAt(int index)
{
    if (index < 0 || index >= m_stockCodes.size())
        return;
    const QString code = m_stockCodes.takeAt(index);
    // The curve and the metrics keep covering the codes still in the list.
    m_chartSelection.remove(code);
    Q_EMIT changed();
}

void BacktestViewState::setRatios(double buyPercent, double sellPercent, double tpPercent, double slPercent)
{
    m_buyPercent = buyPercent;
    m_sellPercent = sellPercent;
    m_tpPercent = tpPercent;
    m_slPercent = slPercent;
    Q_EMIT changed();
}

void BacktestViewState::setFees(double buyFee, double sellFee)
{
    m_buyFee = buyFee;
    m_sellFee = sellFee;
    Q_EMIT changed();
}

void BacktestViewState::setSetupExpanded(bool expanded)
{
    m_setupExpanded = expanded;
    Q_EMIT changed();
}

void BacktestViewState::setActiveTab(ResultTab tab)
{
    m_activeTab = tab;
    Q_EMIT changed();
}

void BacktestViewState::setChartSelection(const QSet<QString>& codes)
{
    m_chartSelection = codes;
    Q_EMIT changed();
}

void BacktestViewState::setFocusPending(bool pending)
{
    m_focusPending = pending;
    Q_EMIT changed();
}

void BacktestViewState::openKlineReview()
{
    // Already open with the set-up folded: nothing changes, so no redraw is asked for.
    if (m_activeTab == ResultTab::KlineReview && !m_setupExpanded)
        return;
    m_activeTab = ResultTab::KlineReview;
    m_setupExpanded = false;
    Q_EMIT changed();
}

void BacktestViewState::focusReviewCandle(CandlePtr candle)
{
    // Set before the candle, so that code reacting to the new candle already finds the request
    // pending.
    m_focusPending = true;
    m_hoveredCandle.setValue(std::move(candle));
    Q_EMIT changed();
}

// --- Stored set-up --------------------------------------------------------------------------------

Json BacktestViewState::setupMap() const
{
    // One snapshot of the inputs serves both the local database and the backtestConfig sent with a
    // run. Stock names are left out, as loadStockNames finds them again by code.
    Json codes = Json::array();
    for (const QString& c : m_stockCodes)
        codes.push_back(json::ss(c));
    Json m = Json::object();
    m["stockCodes"] = std::move(codes);
    // The text as typed, not the parsed number, so an unfinished entry comes back unchanged.
    m["capital"] = json::ss(m_capital.value());
    m["startDate"] = json::ss(formatSetupDateTime(m_startDate));
    m["endDate"] = json::ss(formatSetupDateTime(m_endDate));
    m["selectedPosition"] = m_selectedPosition;
    m["buyPercent"] = double(m_buyPercent);
    m["sellPercent"] = double(m_sellPercent);
    m["tpPercent"] = double(m_tpPercent);
    m["slPercent"] = double(m_slPercent);
    m["buyFee"] = double(m_buyFee);
    m["sellFee"] = double(m_sellFee);
    return m;
}

// Stores the set-up in two places: whole under the strategy's sid in the local database, and the
// ratios and fees in the strategy's metadata, which goes to the host.
void BacktestViewState::persistConfig()
{
    const Json setup = setupMap();
    // Without a positive sid there is no key to store under, and only the host gets the change. A
    // failed write is logged and does not hold back the hand-over.
    if (m_strategy.sid > 0) {
        const DbStatus stored = StockDataService::instance().putConfigValue(configKey(m_strategy.sid), json::dump(setup));
        if (!stored.ok())
            Log::warning(kTag, QStringLiteral("保存回测配置失败: ") + stored.error());
    }
    Json meta = metaCopy(m_strategy);
    for (const char* key : kRatioKeys)
        meta[key] = setup.at(key);
    StrategyRecord copy = m_strategy.withUiMeta(std::move(meta));
    copy.quantity = 100;
    m_strategy = copy;
    handOver(copy);
}

void BacktestViewState::handOver(const StrategyRecord& record)
{
    if (m_params.onStrategyChanged)
        m_params.onStrategyChanged(record);
}

// Looks for a set-up in the local database first and uses the strategy's backtestConfig only when
// the entry is absent or empty. A read error ends the search, and each failure is logged without
// stopping the view from opening.
void BacktestViewState::loadSavedConfig()
{
    if (m_strategy.sid <= 0)
        return;
    try {
        std::optional<Json> setup;
        const DbResult<std::optional<QString>> entry = StockDataService::instance().getConfigValue(configKey(m_strategy.sid));
        if (!entry.ok()) {
            Log::debug(kReadFailed + entry.error());
            return;
        }
        if (entry.value() && !entry.value()->isEmpty()) {
            QString error;
            std::optional<Json> doc = json::parse(entry.value()->toUtf8(), &error);
            if (!doc || !doc->is_object()) {
                // Unreadable: ignored, and no fallback to what the strategy carries.
                Log::debug(kReadFailed + (doc ? QStringLiteral("不是对象") : error));
                return;
            }
            setup = std::move(*doc);
        } else if (m_strategy.uiMeta && m_strategy.uiMeta->is_object()) {
            const auto it = m_strategy.uiMeta->find("backtestConfig");
            if (it != m_strategy.uiMeta->end() && it->is_object())
                setup = *it;
        }
        if (setup && m_shown) {
            applySavedConfig(*setup);
            // The stored list may bring codes whose names are not known yet.
            loadStockNames();
        }
    } catch (const std::exception& e) {
        Log::debug(kReadFailed + QString::fromUtf8(e.what()));
    }
}

// Applies a stored map key by key; absent keys keep their current values. It is not all or
// nothing: if tpPercent holds text, the codes, capital, dates, buyPercent and sellPercent are
// already replaced when the exception leaves.
void BacktestViewState::applySavedConfig(const Json& map)
{
    // Keeps the handler on m_capital from writing the set-up back while only part of it has been
    // applied.
    m_applying = true;
    const auto finish = [this] {
        m_applying = false;
        Q_EMIT changed();
    };
    try {
        const JsonReader r(map);
        if (const Json* codes = r.array("stockCodes")) {
            // Collected aside, so a bad element leaves the current stock list whole.
            QStringList list;
            for (const Json& c : *codes) {
                if (!c.is_string())
                    throw BacktestFormatError("回测配置格式不正确：stockCodes 应为文本列表");
                list << json::qs(c.get_ref<const std::string&>());
            }
            m_stockCodes = list;
        }
        putInitialCodeFirst();
        if (const Json* capital = r.find("capital"))
            m_capital.setValue(json::asAnyText(*capital).value_or(QString()));
        for (const auto& [key, target] : {std::pair{"startDate", &m_startDate}, std::pair{"endDate", &m_endDate}}) {
            // A date that cannot be read is skipped and the present one stays, whereas a ratio of
            // the wrong kind below throws.
            if (const std::optional<QString> text = r.string(key))
                if (const std::optional<QDateTime> t = parseSetupDateTime(*text))
                    *target = *t;
        }
        double* const ratios[] = {&m_buyPercent, &m_sellPercent, &m_tpPercent, &m_slPercent, &m_buyFee, &m_sellFee};
        for (std::size_t i = 0; i < std::size(kRatioKeys); ++i) {
            const Json* v = r.find(kRatioKeys[i]);
            if (!v)
                continue;
            if (!v->is_number())
                throw BacktestFormatError(std::string("回测配置格式不正确：") + kRatioKeys[i] + " 应为数字");
            *ratios[i] = v->get<double>();
        }
    } catch (...) {
        // The flag must be cleared on this path too, or later changes of the capital would never
        // be stored. The redraw shows what was applied before the error.
        finish();
        throw;
    }
    finish();
}

// Looks up names for codes that have none and skips codes already found in this pass. Failed
// lookups are ignored, and changed() is sent only when at least one name was added.
void BacktestViewState::loadStockNames()
{
    const QStringList codes = m_stockCodes;
    QHash<QString, QString> found;
    for (const QString& code : codes) {
        if (m_stockNames.contains(code) || found.contains(code))
            continue;
        const DbResult<std::optional<StockCode>> r = StockDataService::instance().findByCode(code);
        if (r.ok() && r.value())
            found.insert(code, r.value()->name);
    }
    if (found.isEmpty() || !m_shown)
        return;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        m_stockNames.insert(it.key(), it.value());
    Q_EMIT changed();
}

// --- Run ------------------------------------------------------------------------------------------

void BacktestViewState::runBacktest()
{
    // A second start would race the first: whichever ended last would decide what is shown.
    if (m_running)
        return;
    // The checks run before any state is cleared, so a refused start leaves the earlier results on
    // screen.
    if (m_strategy.buyExpr.trimmed().isEmpty()) {
        infoToast(QStringLiteral("请先添加至少 1 条买入条件"));
        return;
    }
    if (m_stockCodes.isEmpty()) {
        infoToast(QStringLiteral("请至少添加一只回测股票"));
        return;
    }
    const double capital = capitalValue();
    if (!(capital > 0)) {
        infoToast(QStringLiteral("请输入有效的初始资金"));
        return;
    }
    m_running = true;
    m_results.clear();
    m_sentCodes.clear();
    // The totals go with the curve: a run that fails shows neither, never the figures of an
    // earlier run beside an empty curve.
    m_totals = {};
    m_mergedNetValues.clear();
    m_dateLabels.clear();
    // An empty list rather than null; the old bars and marks belong to the run being replaced.
    m_reviewCandles = makeCandleList(CandleVector{});
    m_reviewMarkers.clear();
    m_hoveredCandle.setValue(nullptr);
    Q_EMIT changed();

    // Period and codes are fixed here, since the user can edit them while the save is under way.
    // The capital was read above for the same reason.
    const QString start = dayText(m_startDate);
    const QString end = dayText(m_endDate);
    const QStringList codes = m_stockCodes;
    try {
        const Json setup = setupMap();
        Json meta = metaCopy(m_strategy);
        // The full set-up travels inside the strategy, which is what loadSavedConfig falls back to
        // where the local database has no entry.
        meta["backtestConfig"] = setup;
        for (const char* key : kRatioKeys)
            meta[key] = setup.at(key);
        StrategyRecord record = m_strategy.withUiMeta(std::move(meta));
        record.quantity = 100;
        record.max = 0;
        // The callback can outlive this object, so it holds a guarded pointer and its own copy of
        // the host's callback instead of using this.
        QPointer<BacktestViewState> self(this);
        const auto onChanged = m_params.onStrategyChanged;
        // No context: a save that reached the server is handed to the host even after the view went.
        m_service.saveStrategy(record, nullptr, [self, onChanged, capital, codes, start, end](std::optional<StrategyRecord> saved) {
            const bool shown = self && self->m_shown;
            // Without a valid sid there is nothing to test. The toast appears even if the view has
            // gone, but state changes only while it is shown.
            if (!saved || saved->sid < 1) {
                infoToastAfterClient(QStringLiteral("同步回测参数失败"));
                if (shown)
                    self->stopRunning();
                return;
            }
            // The save is still reported to the host, but no test is started for a view that is no
            // longer shown.
            if (!shown) {
                if (onChanged)
                    onChanged(*saved);
                return;
            }
            self->runSaved(*saved, capital, codes, start, end);
        });
    } catch (const std::exception& e) {
        failRun(QString::fromUtf8(e.what()));
    }
}

void BacktestViewState::runSaved(const StrategyRecord& saved, double capital, const QStringList& codes, const QString& start,
                                 const QString& end)
{
    try {
        // Taken over before the test is sent, so that a strategy saved for the first time has its
        // sid from now on and later changes are stored under it.
        m_strategy = saved;
        handOver(saved);
        // The codes cannot be empty, as runBacktest refuses an empty list. A capital of 100000
        // over 4 codes sends 25000 for each stock.
        const double share = capital / double(codes.size());
        m_service.runBacktest(codes, end, {saved.sid}, start, m_buyFee, share, m_sellFee, this,
                              [this, capital, codes](QList<Json> rows) { finishRun(rows, capital, codes); });
    } catch (const std::exception& e) {
        failRun(QString::fromUtf8(e.what()));
    }
}

// Turns the server's rows into the shown results. All of it is computed in local variables and
// moved into the members only at the end, so an exception while parsing or merging never leaves a
// curve beside totals of another run.
void BacktestViewState::finishRun(const QList<Json>& rows, double capital, const QStringList& codes)
{
    try {
        BacktestResultList results;
        for (qsizetype j = 0; j < rows.size(); ++j) {
            const Json& row = rows[j];
            const auto it = row.find("code");
            QString code;
            if (it != row.end() && !it->is_null())
                code = json::asAnyText(*it).value_or(QString());
            else if (j < codes.size())
                code = codes[j];
            if (!code.isEmpty())
                fileBacktestResult(results, code, parseBacktestResult(row));
        }
        if (results.isEmpty()) {
            infoToastAfterClient(QStringLiteral("回测未返回有效结果"));
            if (m_shown)
                stopRunning();
            return;
        }
        const double share = capital / double(codes.size());
        MergedCurves curves = mergeBacktestCurves(results, codes, share);
        QStringList labels = spreadDateLabels(m_startDate, m_endDate, int(curves.netValues.size()));
        // Needs the merged curve, whose last point is the final value of the portfolio.
        const BacktestTotals totals = backtestRunTotals(results, curves.netValues, capital);
        if (!m_shown)
            return;
        m_results = std::move(results);
        m_sentCodes = codes;
        m_mergedNetValues = std::move(curves.netValues);
        m_mergedBenchmark = std::move(curves.benchmark);
        m_dateLabels = std::move(labels);
        m_totals = totals;
        // Taken from the present list rather than the sent one, so a stock removed during the run
        // does not start out selected.
        m_chartSelection = QSet<QString>(m_stockCodes.cbegin(), m_stockCodes.cend());
        // Reset here instead of through stopRunning, so that a single changed() covers both the
        // results and the end of the run.
        m_running = false;
        if (m_layout == BacktestLayout::Editor)
            m_setupExpanded = false;
        Q_EMIT changed();
        // Started after the results are in place, because applyBars looks up the trades for its
        // marks in m_results.
        if (!m_stockCodes.isEmpty())
            loadStockKlines(m_stockCodes.first());
    } catch (const std::exception& e) {
        failRun(QString::fromUtf8(e.what()));
    }
}

// The common end for exceptions from the three steps of a run. The toast and the log entry come
// even when the view is gone; the detail goes to the log only.
void BacktestViewState::failRun(const QString& error)
{
    infoToast(QStringLiteral("回测失败，请检查网络或策略条件"));
    logErrorWithTag(QStringLiteral("回测汇总计算异常: ") + error, kTag);
    if (!m_shown)
        return;
    m_results.clear();
    m_sentCodes.clear();
    stopRunning();
}

void BacktestViewState::stopRunning()
{
    m_running = false;
    Q_EMIT changed();
}

BacktestSummary BacktestViewState::mergeBacktestResults() const
{
    // Worked out anew on each call, so a changed legend selection takes effect without another
    // run.
    return mergeBacktestSummary(m_results, m_sentCodes, m_chartSelection, capitalValue(), m_totals);
}

// --- Review ---------------------------------------------------------------------------------------

void BacktestViewState::loadStockKlines(const QString& code)
{
    // Also serves as the tag of the request: an answer whose code no longer equals it is dropped.
    // If B is chosen while A is loading, A's bars never replace B's.
    m_selectedCode = code;
    m_barsLoading = true;
    m_hoveredCandle.setValue(nullptr);
    Q_EMIT changed();

    Json body = Json::object();
    body["code"] = json::ss(code.trimmed());
    body["limit"] = 0;
    body["start"] = json::ss(dayText(m_startDate));
    body["end"] = json::ss(dayText(m_endDate));
    ApiRequestOptions o;
    o.body = std::move(body);
    o.quiet = true;
    o.expect = ApiExpect::List;
    o.context = this;
    o.onSuccessParsed = [this, code](json::ParsedValue&& list) {
        if (!m_shown || m_selectedCode != code)
            return;
        // Parsing runs on a worker thread to keep the interface responsive, and the watcher brings
        // the outcome back to this object's thread.
        auto* watcher = new QFutureWatcher<ReviewBarsOutcome>(this);
        // Connected before the future is set, so that a parse that finishes at once is not missed.
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, code] {
            const ReviewBarsOutcome out = watcher->result();
            watcher->deleteLater();
            if (!out.candles) {
                logErrorWithTag(QStringLiteral("加载K线失败: ") + localizeText(out.error), kTag);
                endBarsLoading(code);
                return;
            }
            applyBars(code, out.candles);
        });
        // The parse options are read while the lambda is created, on the calling thread, so the
        // worker uses a fixed copy.
        watcher->setFuture(QtConcurrent::run(
            [list = std::move(list), options = currentKlineParseOptions()] { return parseReviewBars(list, options); }));
    };
    o.onError = [this, code](const ApiError& e) {
        logErrorWithTag(QStringLiteral("加载K线失败: ") + localizeText(e.message), kTag);
        endBarsLoading(code);
    };
    try {
        // An exception while sending would leave the loading state on for good, so it ends the
        // same way as a failed request.
        ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/day/his"), std::move(o));
    } catch (const std::exception& e) {
        logErrorWithTag(QStringLiteral("选择个股获取K线发生异常: ") + QString::fromUtf8(e.what()), kTag);
        endBarsLoading(code);
    }
}

void BacktestViewState::applyBars(const QString& code, const CandleList& candles)
{
    // Checked again, because another stock may have been chosen while the worker was parsing.
    if (!m_shown || m_selectedCode != code)
        return;
    QList<TradeMarker> markers;
    // Building the marks is kept apart: if it throws, the candles are still shown, just without
    // marks.
    try {
        if (const BacktestResult* result = findBacktestResult(m_results, code))
            markers = buildTradeMarkers(result->data);
    } catch (const std::exception& e) {
        logErrorWithTag(QStringLiteral("加载K线失败: ") + QString::fromUtf8(e.what()), kTag);
    }
    m_reviewCandles = candles;
    m_reviewMarkers = std::move(markers);
    m_barsLoading = false;
    Q_EMIT changed();
}

// Ends the loading state after a failure, but only for the stock still selected; a late error for
// an earlier one must not stop the indicator of the request now running.
void BacktestViewState::endBarsLoading(const QString& code)
{
    if (!m_shown || m_selectedCode != code)
        return;
    m_barsLoading = false;
    Q_EMIT changed();
}

} // namespace tavo
