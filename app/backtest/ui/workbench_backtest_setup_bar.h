#pragma once
// The workbench layout's set-up: one row where there is room (strategy and its edit chip, the
// period box, the capital field 80 wide, the settings chip, "添加股票" with the stock chips, and
// "开始回测"). Where the row is too narrow for all of them, the settings chip and the stocks take
// a second row, and narrower still the period, capital and settings a row of their own above the
// stocks, so that every control keeps its full size. It plays no haptic taps.
#include <QWidget>

class QHBoxLayout;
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
    static constexpr int kMarginX = 16;
    static constexpr int kSpacing = 14;
    static constexpr int kRowGap = 10;
    static constexpr int kNameMaxWidth = 180;
    static constexpr int kNameMinChars = 6;
    // The chips' room that one row must leave, and the least they are given.
    static constexpr int kChipRoom = 240;
    static constexpr int kChipMinRoom = 120;

    explicit WorkbenchBacktestSetupBar(WorkbenchBacktestView* view);

    ElidedLabel* strategyName() const { return m_name; }
    SetupPill* editChip() const { return m_edit; }
    SetupPill* periodBox() const { return m_period; }
    CompactTextField* capitalField() const { return m_capital; }
    PositionRiskChip* positionRiskChip() const { return m_risk; }
    SetupPill* addStockButton() const { return m_add; }
    BacktestStockChips* stockChips() const { return m_chips; }
    GradientButton* startButton() const { return m_start; }
    // The rows the parts stand in now: 1, 2 or 3.
    int rowCount() const { return m_rowCount; }
    QSize minimumSizeHint() const override;

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The widths from which one row, or two, hold every part at its own size.
    int strategyWidth() const;
    int oneRowWidth() const;
    int twoRowWidth() const;
    void arrange(int rows);
    void updateArrangement();

    WorkbenchBacktestView* m_view;
    QHBoxLayout* m_rows[3] = {};
    QWidget* m_strategyBox = nullptr;
    QWidget* m_periodBox = nullptr;
    QWidget* m_capitalBox = nullptr;
    QWidget* m_stockBox = nullptr;
    int m_rowCount = 0;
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
