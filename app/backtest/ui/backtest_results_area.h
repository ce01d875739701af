#pragma once
// The results under the backtest set-up, in either layout. Editor: the tab bar (only with
// results), the stock chooser (review and trades tabs, 2 stocks or more), and the tab's content:
// the performance page, the review slot, the trades slot, or "该回测期间内未触发交易". Workbench: two
// columns 5 : 6, the performance column on the left, the review slot above the trades slot on the
// right. The review and the trade list fill their slots from elsewhere.
#include "backtest/backtest_view_state.h"
#include "base/refresh_hub.h"
#include "charts/equity_curve_series.h"

#include <QScrollArea>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tavo {

class BacktestMetricsGrid;
class EquityCurveChart;
class ResultTabBar;
class ReviewStockChooser;
class StockRankingTable;

// What the equity chart is given for the view's state: the codes with a result in set-up order,
// the capital (200000 when its text is no number) split over the codes the run sent.
EquityCurveInput backtestEquityInput(const BacktestViewState& state, bool dark);

// The heading, the curve box (200 high in the editor, 240 in the workbench), the metrics, the
// ranking heading (with "查看K线信号" in the editor, only with results) and the ranking table.
class BacktestPerformanceColumn : public QScrollArea, public Refreshable {
    Q_OBJECT
public:
    BacktestPerformanceColumn(BacktestViewState& state, QWidget* parent = nullptr);

    void showState();
    EquityCurveChart* chart() const { return m_chart; }
    QWidget* curveBox() const { return m_curveBox; }
    QLabel* placeholder() const { return m_placeholder; }
    BacktestMetricsGrid* metricsGrid() const { return m_grid; }
    StockRankingTable* rankingTable() const { return m_ranking; }
    QAbstractButton* reviewLink() const { return m_link; } // editor only

    // It scrolls up and down only: never narrower than what it holds.
    QSize minimumSizeHint() const override;
    void refresh() override;

private:
    BacktestViewState& m_state;
    QLabel* m_curveTitle = nullptr;
    QWidget* m_curveBox = nullptr;
    QStackedWidget* m_curveStack = nullptr;
    EquityCurveChart* m_chart = nullptr;
    QLabel* m_placeholder = nullptr;
    BacktestMetricsGrid* m_grid = nullptr;
    QLabel* m_rankingTitle = nullptr;
    QAbstractButton* m_link = nullptr;
    StockRankingTable* m_ranking = nullptr;
};

class BacktestResultsArea : public QWidget, public Refreshable {
    Q_OBJECT
public:
    BacktestResultsArea(BacktestViewState& state, QWidget* parent = nullptr);

    // Brings everything up to date with the state.
    void showState();

    BacktestPerformanceColumn* performance() const { return m_performance; }
    // Editor layout only (null in the workbench).
    ResultTabBar* tabBar() const { return m_tabBar; }
    ReviewStockChooser* stockChooser() const { return m_chooser; }
    QLabel* noTradesLabel() const { return m_noTrades; }
    // The widget the editor's content shows now.
    QWidget* currentContent() const;

    // Containers the K-line review and the trade list go into; empty here.
    QWidget* reviewSlot() const { return m_reviewSlot; }
    QWidget* tradesSlot() const { return m_tradesSlot; }

    void refresh() override;

private:
    void buildEditor();
    void buildWorkbench();
    void tapTab(ResultTab tab);

    BacktestViewState& m_state;
    BacktestPerformanceColumn* m_performance = nullptr;
    ResultTabBar* m_tabBar = nullptr;
    ReviewStockChooser* m_chooser = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_noTrades = nullptr;
    QWidget* m_reviewSlot = nullptr;
    QWidget* m_tradesSlot = nullptr;
    QWidget* m_rightColumn = nullptr;
};

} // namespace tavo
