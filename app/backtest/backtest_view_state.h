#pragma once
// The state of the backtest view, one class for both layouts (inside the strategy editor page and
// in the strategy workbench): the set-up (period, capital, stocks, ratios, fees), stored per
// strategy at every change and mirrored into the strategy's uiMeta; the run, which saves the
// set-up into the strategy, asks strategy/test for each stock and merges the answers into one
// portfolio; and the bars and trade marks of the stock chosen for review.
//
// The view owns one, connects to changed() and calls start(); every field here is written only
// by this class. Late answers after dispose() change nothing.
#include "backtest/backtest_merge.h"
#include "backtest/backtest_result.h"
#include "base/json_fwd.h"
#include "base/value_notifier.h"
#include "charts/candle_data.h"
#include "charts/trade_marker.h"
#include "strategy/model/strategy_record.h"
#include "strategy/model/strategy_service.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavo {

enum class BacktestLayout { Editor, Workbench };

// The editor layout's result tabs.
enum class ResultTab { Performance = 0, KlineReview = 1, Trades = 2 };

struct BacktestViewParams {
    StrategyRecord strategy;
    // Asks the host to switch to editing the strategy.
    std::function<void()> onEditStrategy;
    // Run once the stored set-up has been loaded.
    bool autoRun = false;
    // Every strategy record the view changes. A run's save is handed over even when the view is
    // gone by then: the host guards its own lifetime.
    std::function<void(const StrategyRecord&)> onStrategyChanged;
    std::optional<QString> initialCode; // put first in the stock list
    std::optional<QString> initialName;
};

class BacktestViewState : public QObject {
    Q_OBJECT
public:
    // The capital a text that is no number stands for (the field's initial text).
    static constexpr double kDefaultCapital = 200000;

    BacktestViewState(BacktestLayout layout, BacktestViewParams params, QObject* parent = nullptr);
    ~BacktestViewState() override;

    // The stored set-up, then the names, then (with autoRun) the run; separate from construction
    // so the view can connect to changed() first.
    void start();
    // Stops listening; everything still under way finds the view gone.
    void dispose();
    bool isShown() const { return m_shown; }
    // The host rebuilt the view: the same strategy (by sid) is adopted without a change signal.
    void updateParams(BacktestViewParams params);

    // The stored set-up's key for a strategy id.
    static QString configKey(std::int64_t sid);
    // yyyy-MM-ddTHH:mm:ss.mmm in local time, no zone.
    static QString formatSetupDateTime(const QDateTime& t);
    // The stored form and the other ISO-8601 forms; nothing when unreadable.
    static std::optional<QDateTime> parseSetupDateTime(const QString& text);

    // --- Set-up ----------------------------------------------------------------------------------
    BacktestLayout layout() const { return m_layout; }
    const StrategyRecord& strategy() const { return m_strategy; }
    const QDateTime& startDate() const { return m_startDate; }
    const QDateTime& endDate() const { return m_endDate; }
    // The capital text as typed; every change stores the set-up.
    ValueNotifier<QString>& capital() { return m_capital; }
    // The capital the run and the merge use: the text's number, kDefaultCapital when it is none.
    double capitalValue() const;
    ValueNotifier<double>& chartHeight() { return m_chartHeight; }
    const QStringList& stockCodes() const { return m_stockCodes; }
    const QHash<QString, QString>& stockNames() const { return m_stockNames; }
    std::int64_t selectedPosition() const { return m_selectedPosition; }
    double buyPercent() const { return m_buyPercent; }
    double sellPercent() const { return m_sellPercent; }
    double tpPercent() const { return m_tpPercent; }
    double slPercent() const { return m_slPercent; }
    double buyFee() const { return m_buyFee; }
    double sellFee() const { return m_sellFee; }
    bool setupExpanded() const { return m_setupExpanded; } // editor layout
    ResultTab activeTab() const { return m_activeTab; }    // editor layout

    // Each changes one field and signals; the set-up parts call persistConfig() after their change.
    void setPeriod(const QDateTime& start, const QDateTime& end);
    void setStockCodes(const QStringList& codes);
    // Appends a code with its display name in one change (the add flow checks limit and duplicates).
    void appendStock(const QString& code, const QString& name);
    // Drops the code at the index from the list and from the legend's selection; its name stays.
    void removeStockAt(int index);
    void setRatios(double buyPercent, double sellPercent, double tpPercent, double slPercent);
    void setFees(double buyFee, double sellFee);
    void setSetupExpanded(bool expanded);
    void setActiveTab(ResultTab tab);
    void setChartSelection(const QSet<QString>& codes);
    void setFocusPending(bool pending);

    // The set-up object as it is stored and as uiMeta's backtestConfig holds it.
    Json setupMap() const;
    // Stores the set-up (strategies with a sid) and hands the host a copy of the strategy with
    // the ratios and fees in its uiMeta.
    void persistConfig();
    // The stored entry, or uiMeta's backtestConfig when there is none (never after an unreadable one).
    void loadSavedConfig();
    // Applies a set-up map in one change without storing anything. Throws BacktestFormatError
    // at a value of the wrong kind, after what came before it was applied.
    void applySavedConfig(const Json& map);
    // Looks up the codes that have no name yet.
    void loadStockNames();

    // --- Run -------------------------------------------------------------------------------------
    bool running() const { return m_running; }
    void runBacktest();
    const BacktestResultList& results() const { return m_results; }
    // The codes the last run sent (the capital was split over them).
    const QStringList& sentCodes() const { return m_sentCodes; }
    const QList<double>& mergedNetValues() const { return m_mergedNetValues; }
    const QStringList& dateLabels() const { return m_dateLabels; }
    const QList<double>& mergedBenchmark() const { return m_mergedBenchmark; }
    const QSet<QString>& chartSelection() const { return m_chartSelection; }
    const BacktestTotals& totals() const { return m_totals; }
    // The totals over the stocks kept selected in the legend.
    BacktestSummary mergeBacktestResults() const;

    // --- Review ----------------------------------------------------------------------------------
    const std::optional<QString>& selectedCode() const { return m_selectedCode; }
    const CandleList& reviewCandles() const { return m_reviewCandles; }
    const QList<TradeMarker>& reviewMarkers() const { return m_reviewMarkers; }
    bool barsLoading() const { return m_barsLoading; }
    ValueNotifier<CandlePtr>& hoveredCandle() { return m_hoveredCandle; }
    bool focusPending() const { return m_focusPending; }
    // Editor layout: the K-line review tab with the set-up collapsed, in one change.
    void openKlineReview();
    // A trade asks the review to centre its candle: the flag and the candle in one change.
    void focusReviewCandle(CandlePtr candle);
    // The frame that centred the candle is done; nothing is rebuilt for it.
    void endFocusPending() { m_focusPending = false; }
    // Loads the stock's day bars over the period and marks its trades; returns once sent.
    void loadStockKlines(const QString& code);

Q_SIGNALS:
    void changed();

private:
    void putInitialCodeFirst();
    void handOver(const StrategyRecord& record);
    void runSaved(const StrategyRecord& saved, double capital, const QStringList& codes, const QString& start, const QString& end);
    void finishRun(const QList<Json>& rows, double capital, const QStringList& codes);
    void failRun(const QString& error);
    void stopRunning();
    void applyBars(const QString& code, const CandleList& candles);
    void endBarsLoading(const QString& code);

    BacktestLayout m_layout;
    BacktestViewParams m_params;
    StrategyService m_service;
    bool m_started = false;
    bool m_shown = true;
    bool m_applying = false; // the capital listener ignores the changes of an apply

    QDateTime m_startDate;
    QDateTime m_endDate;
    ValueNotifier<QString> m_capital{QStringLiteral("200000")};
    ValueNotifier<double> m_chartHeight{450.0};
    QStringList m_stockCodes;
    QHash<QString, QString> m_stockNames;
    bool m_running = false;
    bool m_setupExpanded = true;
    ResultTab m_activeTab = ResultTab::Performance;
    BacktestResultList m_results;
    QStringList m_sentCodes;
    QList<double> m_mergedNetValues;
    QStringList m_dateLabels;
    QList<double> m_mergedBenchmark;
    QSet<QString> m_chartSelection;
    BacktestTotals m_totals;
    std::optional<QString> m_selectedCode;
    CandleList m_reviewCandles;
    QList<TradeMarker> m_reviewMarkers;
    bool m_barsLoading = false;
    ValueNotifier<CandlePtr> m_hoveredCandle;
    StrategyRecord m_strategy;
    std::int64_t m_selectedPosition = 100;
    double m_buyPercent = 100;
    double m_sellPercent = 100;
    double m_tpPercent = 100;
    double m_slPercent = 100;
    double m_buyFee = 0.0003;
    double m_sellFee = 0.0013;
    bool m_focusPending = false;
};

} // namespace tavo
