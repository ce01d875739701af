/*
 * Puts the set-up panel on top of the shared backtest view and passes the view's refresh and
 * date-picking hooks on to it.
 */
#include "backtest/ui/date_range_dialog.h"
#include "backtest/ui/editor_backtest_view.h"

#include "backtest/ui/editor_backtest_setup_panel.h"

namespace tavo {

EditorBacktestView::EditorBacktestView(const EditorBacktestViewConfig& config, QWidget* parent)
    : BacktestView(BacktestLayout::Editor, config, parent)
{
    setObjectName(QStringLiteral("EditorBacktestView"));
    m_panel = new EditorBacktestSetupPanel(this);
    setSetupPanel(m_panel);
    // Comes last: refreshSetup() uses m_panel unchecked.
    start();
}

void EditorBacktestView::showDateRangeDialog(const DateRange& initial, const QDateTime& first, const QDateTime& last,
                                             std::function<void(std::optional<DateRange>)> done)
{
    // The tavo:: prefix is needed, as the member of the same name hides the free function.
    tavo::showDateRangeDialog(this, initial, first, last, std::move(done), this);
}

void EditorBacktestView::refreshSetup()
{
    m_panel->refresh();
}

} // namespace tavo
