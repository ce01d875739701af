#pragma once
// The one K-line loading helper of every chart page. The page owns one and hears about changes
// through KlineLoaderHost. It holds one stock's series at a time, fetches it with app/day/his,
// drops stale answers by a generation counter, debounces rapid switching while a chart is shown,
// serves recent series from a process-wide cache, loads older history at the chart's left edge
// and keeps the selected bar in step with the chart's crosshair.
#include "base/json_fwd.h"
#include "base/value_notifier.h"
#include "stocks/kline_bar.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace tavo {

class KlineLoaderHost {
public:
    virtual ~KlineLoaderHost() = default;
    // The loader's state changed: redraw from it.
    virtual void klineStateChanged() = 0;
};

// How the hosts differ.
struct KlineLoaderOptions {
    enum class Reload { AroundDate, Latest };
    Reload reload = Reload::AroundDate;
    bool keepName = true;      // the single-stock page shows names from its own list
};

// Day, week and month bars.
inline const QString kKlinePeriodDay = QStringLiteral("101");
inline const QString kKlinePeriodWeek = QStringLiteral("102");
inline const QString kKlinePeriodMonth = QStringLiteral("103");

// What the chart area says about the latest load, over the chart or in its place: a load of
// another stock that is taking long while the previous one is still shown, a failed load, an
// answer without bars.
struct KlineLoadNotice {
    enum class Kind { None, Loading, Failed, NoBars };
    Kind kind = Kind::None;
    QString code;    // normalised code of that load
    QString period;  // its period
    QString message; // Failed: why, as shown to the user
    bool operator==(const KlineLoadNotice&) const = default;
};

// The notice in the user's words; shownCode and shownName name the series still on screen (none
// while nothing is shown). Empty for Kind::None.
QString klineNoticeText(const KlineLoadNotice& notice, const std::optional<QString>& shownCode, const QString& shownName);

struct KlineCacheEntry {
    QList<KlineBar> bars;
    CandleList candles; // never null
    std::int64_t storedAt = 0;
};

class KlineLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 80;
    static constexpr int kSlowMs = 2000;
    static constexpr int kCacheCapacity = 30;
    static constexpr std::int64_t kCacheFreshMs = 45000;
    // Longer answers are parsed in a worker; the UI thread only swaps the result in.
    static constexpr int kWorkerParseThreshold = 300;

    explicit KlineLoader(KlineLoaderHost* host, KlineLoaderOptions options = {}, QObject* parent = nullptr);
    ~KlineLoader() override;

    // --- What hosts read --------------------------------------------------------------------------
    // The series handed to the chart: a new list whenever it changes; never null.
    const CandleList& candles() const { return m_candles; }
    bool hasCandles() const { return !m_candles->empty(); }
    const QList<KlineBar>& bars() const { return m_bars; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool waitingForData() const { return m_waitingForData; }
    // A load asked for and still inside its debounce, not yet sent.
    bool loadDebouncing() const { return m_debounceTimer != 0; }
    bool slowLoading() const { return m_slowLoading; }
    bool loadStarted() const { return m_loadStarted; }
    bool fadeInNext() const { return m_fadeInNext; }
    const std::optional<QString>& shownCode() const { return m_shownCode; }
    const std::optional<QString>& name() const { return m_name; }
    const std::optional<QString>& requestedCode() const { return m_requestedCode; }
    int generation() const { return m_generation; }
    const QString& period() const { return m_period; }
    ValueNotifier<std::optional<KlineBar>>& selectedBar() { return m_selectedBar; }
    const std::optional<KlineBar>& targetBar() const { return m_targetBar; }
    const KlineLoadNotice& notice() const { return m_notice; }
    // klineNoticeText of the notice and the series on screen.
    QString noticeText() const;
    // The chart's reset key "<code>_<period>", empty while nothing was shown.
    QString chartKey() const;

    const std::optional<QDate>& baseDate() const { return m_baseDate; }
    void setBaseDate(std::optional<QDate> date) { m_baseDate = std::move(date); }

    // --- Loading ----------------------------------------------------------------------------------
    // Nothing without a code or a base date; else loadAroundDate.
    void loadForCode(const QString& code, const QString& name = {});
    // The request around the base date, with the base date as the target date.
    void loadAroundDate(const QString& code, const QString& name = {});
    // The core: hosts that want the latest bars pass {code, limit = bar count}.
    void load(const QString& code, Json request, const QString& name = {}, std::optional<QDate> targetDate = {});
    void changePeriod(const QString& period);
    // The period of the next load, without reloading the series on screen.
    void setPeriodWithoutReload(const QString& period) { m_period = period; }
    void reloadCurrent();
    // The chart's left-edge callback: the history before the first bar.
    void loadOlder();
    // Drops every load on its way (their answers are ignored), stops the debounce and slow timers
    // and empties the chart: no candles, bars, shown code or selected bar, nothing loading.
    void cancelPendingLoads();
    // The chart's crosshair callback (index -1: nothing selected); applied after the current frame.
    void onChartSelection(const CandlePtr& candle, int index);
    // Display settings changes redraw the host.
    void listenToDisplaySettings();
    // Stops timers and listeners; no late answer reaches the host afterwards.
    void dispose();

    // --- Pure parts (also for tests) ---------------------------------------------------------------
    // Index codes become their canonical form, everything else the six-digit form.
    static QString normalizeCode(const QString& code, const QString& name = {});
    // The index-name table; empty for other codes.
    static QString indexName(const QString& normalizedCode);
    // {code, limit, start, end} around the base date at `now`.
    static Json aroundDateRequest(const QString& code, const QDate& baseDate, const QDateTime& now, int barCount,
                                  const QString& period);
    // {code, limit 0, start, end[, klt]} for the history before firstDate; nothing when it does not parse.
    static std::optional<Json> olderHistoryRequest(const QString& code, const QString& firstDate, int barCount,
                                                   const QString& period);
    static QString cacheKey(const QString& code, const QString& period, const Json& request);

    // The process-wide cache of series (UI thread only).
    static int cacheSize();
    static std::optional<KlineCacheEntry> cacheEntry(const QString& key);
    static void clearCacheForTests();

    // The sign-in gate shared by all loaders: runs the action now when a token is held, else after
    // the next login attempt ends (starting one silent login with the remembered credentials).
    static void runWhenTokenReady(QObject* context, std::function<void()> action);

private:
    struct ParseJob;
    enum class Answer { Series, Older };

    void rebuild();
    bool live() const { return !m_disposed; }
    void scheduleRequest(int generation, const Json& request, const QString& key, const std::optional<QDate>& target);
    void sendRequest(int generation, const Json& request, const QString& key, const std::optional<QDate>& target);
    void applyAnswer(Answer kind, int generation, const QString& code, json::ParsedValue list, const QString& key,
                     const std::optional<QDate>& target);
    void drainParseJobs();
    void finishParseJob(ParseJob& job);
    void showSeries(const QString& code, QList<KlineBar> bars, CandleList candles, const std::optional<QDate>& target);
    void mergeOlder(QList<KlineBar> bars, CandleVector candles);
    void reportParseFailure(const QString& code, const QString& message);
    void setNotice(KlineLoadNotice::Kind kind, const QString& code, const QString& message = {});
    void startSlowTimer();
    void cancelSlowTimer();
    void cancelDebounce();
    void applySelection(const CandlePtr& candle, int index);
    void lookUpName(const QString& code);

    KlineLoaderHost* m_host;
    KlineLoaderOptions m_options;
    CandleList m_candles = makeCandleList(CandleVector{});
    QList<KlineBar> m_bars;
    bool m_loadingOlder = false;
    bool m_waitingForData = false;
    bool m_slowLoading = false;
    bool m_loadStarted = false;
    bool m_fadeInNext = false;
    std::uint64_t m_slowTimer = 0;
    std::uint64_t m_debounceTimer = 0;
    std::optional<QString> m_shownCode;
    std::optional<QString> m_name;
    std::optional<QString> m_requestedCode;
    int m_generation = 0;
    QString m_period = kKlinePeriodDay;
    ValueNotifier<std::optional<KlineBar>> m_selectedBar;
    std::optional<KlineBar> m_targetBar;
    KlineLoadNotice m_notice;
    // The name of the series on screen (the loader's own name follows the latest load).
    QString m_shownName;
    std::optional<QDate> m_baseDate;
    bool m_disposed = false;
    QMetaObject::Connection m_displayListener;
    // Answers being parsed, applied strictly in the order they arrived.
    std::deque<std::shared_ptr<ParseJob>> m_parseJobs;
};

} // namespace tavo
