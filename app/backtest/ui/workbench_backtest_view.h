#pragma once
// The backtest view in the strategy workbench's right pane: the one-row set-up bar above the
// results; the period is chosen in a centred calendar dialog.
#include "backtest/ui/backtest_view.h"

namespace tavo {

class WorkbenchBacktestSetupBar;

class WorkbenchBacktestView : public BacktestView {
    Q_OBJECT
public:
    explicit WorkbenchBacktestView(const WorkbenchBacktestViewConfig& config, QWidget* parent = nullptr);

    WorkbenchBacktestSetupBar* panel() const { return m_panel; }

protected:
    void showDateRangeDialog(const DateRange& initial, const QDateTime& first, const QDateTime& last,
                             std::function<void(std::optional<DateRange>)> done) override;
    void refreshSetup() override;

private:
    WorkbenchBacktestSetupBar* m_panel = nullptr;
};

} // namespace tavo
