#pragma once
// The workbench layout's set-up: one row that never folds (strategy and its edit chip, the
// period box, the capital field 80 wide, the settings chip, "添加股票" with the stock chips, and
// "开始回测"). It plays no haptic taps.
#include <QWidget>

class QLabel;

namespace tavo {

class BacktestStockChips;
class CompactTextField;
class ElidedLabel;
class GradientButton;
class PositionRiskChip;
class SetupPill;
class WorkbenchBacktestView;

class WorkbenchBacktestSetupBar : public QWidget {
    Q_OBJECT
public:
    explicit WorkbenchBacktestSetupBar(WorkbenchBacktestView* view);

    ElidedLabel* strategyName() const { return m_name; }
    SetupPill* editChip() const { return m_edit; }
    SetupPill* periodBox() const { return m_period; }
    CompactTextField* capitalField() const { return m_capital; }
    PositionRiskChip* positionRiskChip() const { return m_risk; }
    SetupPill* addStockButton() const { return m_add; }
    BacktestStockChips* stockChips() const { return m_chips; }
    GradientButton* startButton() const { return m_start; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkbenchBacktestView* m_view;
    QLabel* m_strategyLabel = nullptr;
    ElidedLabel* m_name = nullptr;
    SetupPill* m_edit = nullptr;
    QWidget* m_divider = nullptr;
    QLabel* m_periodLabel = nullptr;
    SetupPill* m_period = nullptr;
    QLabel* m_capitalLabel = nullptr;
    CompactTextField* m_capital = nullptr;
    PositionRiskChip* m_risk = nullptr;
    SetupPill* m_add = nullptr;
    BacktestStockChips* m_chips = nullptr;
    GradientButton* m_start = nullptr;
};

} // namespace tavo
