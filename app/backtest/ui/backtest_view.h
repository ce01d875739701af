#pragma once
// What the two layouts of the backtest view share: the state, the column of set-up on top,
// the centred spinner while a run is under way and the result area below, and the set-up
// actions (add and remove stocks, the period dialog). EditorBacktestView and
// WorkbenchBacktestView add their own set-up panel and period dialog.
#include "backtest/backtest_date_range.h"
#include "backtest/backtest_view_state.h"
#include "base/refresh_hub.h"
#include "strategy/ui/strategy_screen_hooks.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavo {

class BacktestResultsArea;
class ProgressSpinner;

class BacktestView : public QWidget, public Refreshable, public StrategyPaneView {
    Q_OBJECT
public:
    static constexpr int kMaxStocks = 10;

    ~BacktestView() override;

    BacktestViewState& state() const { return *m_state; }
    BacktestLayout layout() const { return m_state->layout(); }

    // The area under the set-up that shows the results; hidden while a run is under way.
    QWidget* resultArea() const { return m_resultArea; }
    QVBoxLayout* resultLayout() const { return m_resultLayout; }
    QWidget* runningBox() const { return m_runningBox; }
    // The overview inside the result area: tabs, curve, metrics, ranking, the review's and trades' slots.
    BacktestResultsArea* results() const { return m_results; }
    QWidget* setupPanel() const { return m_setupPanel; }

    // --- Set-up actions --------------------------------------------------------------------------
    // The add-stock button: the limit, then the stock search dialog, then addStock.
    void promptAddStock();
    // Adds one code: the limit and duplicates are tested again, the name looked up locally.
    void addStock(const QString& code);
    void removeStockAt(int index);
    // The period box: the layout's dialog on the current period; a range comes back stored.
    void openDateRangeDialog();
    // What the layout's dialog is given: the current period held within its bounds.
    DateRange dialogInitialRange(const QDateTime& now) const;
    void runBacktest() { m_state->runBacktest(); }
    void editStrategy();

    void setHostStrategy(const StrategyRecord& strategy) override;
    void refresh() override;

Q_SIGNALS:
    // After each change of the state has been shown.
    void stateShown();

protected:
    BacktestView(BacktestLayout layout, const BacktestViewConfig& config, QWidget* parent);
    // The subclass puts its panel in, then calls start().
    void setSetupPanel(QWidget* panel);
    void start();
    // Shows the layout's date range dialog; done gets the range, or nothing when it was dismissed.
    virtual void showDateRangeDialog(const DateRange& initial, const QDateTime& first, const QDateTime& last,
                                     std::function<void(std::optional<DateRange>)> done) = 0;
    // Brings the set-up panel up to date with the state.
    virtual void refreshSetup() = 0;
    // Brings the result area up to date with the state (the result views fill it).
    virtual void refreshResults() {}

private:
    void showState();

    BacktestViewParams m_params;
    BacktestViewState* m_state = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_setupPanel = nullptr;
    QWidget* m_runningBox = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QWidget* m_resultArea = nullptr;
    QVBoxLayout* m_resultLayout = nullptr;
    BacktestResultsArea* m_results = nullptr;
};

BacktestViewParams backtestViewParams(const BacktestViewConfig& config);

} // namespace tavo
