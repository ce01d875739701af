#pragma once
// The editor layout's set-up: a card of three rows (strategy and run; period and capital 3 : 2;
// stocks with the settings chip), or, once results exist and it was folded ("收起", a tab
// change), a one-line summary bar that unfolds again with a tap or "调参".
#include <QWidget>

class QLabel;

namespace tavo {

class BacktestStockChips;
class CompactTextField;
class EditorBacktestView;
class ElidedLabel;
class GradientButton;
class PositionRiskChip;
class SetupPill;

class EditorBacktestSetupPanel : public QWidget {
    Q_OBJECT
public:
    explicit EditorBacktestSetupPanel(EditorBacktestView* view);

    // true: the summary bar is shown instead of the card.
    bool showsSummary() const;
    QWidget* card() const { return m_card; }
    QWidget* summaryBar() const { return m_summary; }
    ElidedLabel* strategyName() const { return m_name; }
    SetupPill* editChip() const { return m_edit; }
    SetupPill* collapseButton() const { return m_collapse; }
    GradientButton* startButton() const { return m_start; }
    SetupPill* periodBox() const { return m_period; }
    CompactTextField* capitalField() const { return m_capital; }
    SetupPill* addStockButton() const { return m_add; }
    PositionRiskChip* positionRiskChip() const { return m_risk; }
    BacktestStockChips* stockChips() const { return m_chips; }
    ElidedLabel* summaryName() const { return m_summaryName; }
    ElidedLabel* summaryText() const { return m_summaryText; }
    QWidget* summaryArea() const { return m_summaryArea; }
    SetupPill* summaryEditChip() const { return m_summaryEdit; }
    SetupPill* tuneButton() const { return m_tune; }
    GradientButton* rerunButton() const { return m_rerun; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCard();
    void buildSummary();
    void expand();

    EditorBacktestView* m_view;
    QWidget* m_card = nullptr;
    QLabel* m_strategyLabel = nullptr;
    ElidedLabel* m_name = nullptr;
    SetupPill* m_edit = nullptr;
    SetupPill* m_collapse = nullptr;
    GradientButton* m_start = nullptr;
    QLabel* m_periodLabel = nullptr;
    SetupPill* m_period = nullptr;
    QLabel* m_capitalLabel = nullptr;
    CompactTextField* m_capital = nullptr;
    SetupPill* m_add = nullptr;
    PositionRiskChip* m_risk = nullptr;
    BacktestStockChips* m_chips = nullptr;

    QWidget* m_summary = nullptr;
    QWidget* m_summaryArea = nullptr;
    ElidedLabel* m_summaryName = nullptr;
    SetupPill* m_summaryEdit = nullptr;
    ElidedLabel* m_summaryText = nullptr;
    SetupPill* m_tune = nullptr;
    GradientButton* m_rerun = nullptr;
};

} // namespace tavo
