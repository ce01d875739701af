/*
 * Puts the workbench's set-up bar into the shared back-test view and supplies its calendar dialog
 * for choosing the period.
 */
#include "backtest/ui/date_range_calendar_dialog.h"
#include "backtest/ui/workbench_backtest_view.h"

#include "backtest/ui/workbench_backtest_setup_bar.h"

namespace tavo {

WorkbenchBacktestView::WorkbenchBacktestView(const WorkbenchBacktestViewConfig& config, QWidget* parent)
    : BacktestView(BacktestLayout::Workbench, config, parent)
{
    setObjectName(QStringLiteral("WorkbenchBacktestView"));
    m_panel = new WorkbenchBacktestSetupBar(this);
    setSetupPanel(m_panel);
    // refreshSetup() dereferences m_panel, so the bar is made before start(). Virtual calls made
    // from here reach this class's overrides, which they would not from the base constructor.
    start();
}

void WorkbenchBacktestView::showDateRangeDialog(const DateRange& initial, const QDateTime& first, const QDateTime& last,
                                                std::function<void(std::optional<DateRange>)> done)
{
    showDateRangeCalendarDialog(this, initial, first, last, std::move(done), this);
}

void WorkbenchBacktestView::refreshSetup()
{
    m_panel->refresh();
}

} // namespace tavo
