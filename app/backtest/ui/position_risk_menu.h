#pragma once
// The chip "仓位与风控设置" and the drop-down it opens: four ratio rows and two fee rows, each
// picked from a row of presets, and "重置默认". Every choice goes into the view's state and is
// stored at once; clicks inside keep the drop-down open, a click outside closes it.
#include "backtest/ui/setup_pill.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace tavo {

class BacktestViewState;

class PositionRiskPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    static constexpr int kOffsetBelowTop = 38;

    explicit PositionRiskPanel(BacktestViewState* state, QWidget* parent = nullptr);

    enum Row { BuyPercent, SellPercent, TpPercent, SlPercent, BuyFee, SellFee };
    // The value text on the right of a row, and its preset chips.
    QLabel* valueLabel(Row row) const { return m_values.at(row); }
    QList<SetupPill*> presets(Row row) const { return m_presets.at(row); }
    QAbstractButton* resetLink() const { return m_reset; }
    // The chips drawn highlighted in a row.
    QList<int> highlighted(Row row) const;

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(Row row, double value);
    double valueOf(Row row) const;
    static const QList<double>& presetsOf(Row row);

    QPointer<BacktestViewState> m_state;
    QLabel* m_title = nullptr;
    QAbstractButton* m_reset = nullptr;
    QWidget* m_divider = nullptr;
    QList<QLabel*> m_labels;
    QList<QLabel*> m_values;
    QList<QList<SetupPill*>> m_presets;
};

class PositionRiskChip : public SetupPill {
    Q_OBJECT
public:
    explicit PositionRiskChip(BacktestViewState* state, QWidget* parent = nullptr);

    // Opens the drop-down 38 below the chip's top edge.
    void openPanel();
    PositionRiskPanel* panel() const { return m_panel; }
    void refresh();

private:
    QPointer<BacktestViewState> m_state;
    QPointer<PositionRiskPanel> m_panel;
};

} // namespace tavo
