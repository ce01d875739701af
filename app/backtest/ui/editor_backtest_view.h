#pragma once
// The backtest view inside the strategy editor page: the set-up card (or its summary bar once
// results exist and it was folded) above the results; the period is chosen in a bottom sheet.
#include "backtest/ui/backtest_view.h"

namespace tavo {

class EditorBacktestSetupPanel;

class EditorBacktestView : public BacktestView {
    Q_OBJECT
public:
    explicit EditorBacktestView(const EditorBacktestViewConfig& config, QWidget* parent = nullptr);

    EditorBacktestSetupPanel* panel() const { return m_panel; }

protected:
    void showDateRangeDialog(const DateRange& initial, const QDateTime& first, const QDateTime& last,
                             std::function<void(std::optional<DateRange>)> done) override;
    void refreshSetup() override;

private:
    EditorBacktestSetupPanel* m_panel = nullptr;
};

} // namespace tavo
