#pragma once
// The parameter panel of the custom strategy screening page: a small ring while the strategies
// load; the current strategy's chip with "改条件", "加到首页" (while it is not pinned) and "去回测";
// or, without any strategy, an amber notice and a highlighted "新建". Controlled: the page passes
// its state and hears the actions.
#include "base/refresh_hub.h"
#include "strategy/model/strategy_record.h"

#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QToolButton;

namespace tavo {

class ProgressSpinner;

// The chip naming the current strategy: an icon, the name cut at 150, the radar badge.
class CustomStrategyChip : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kMaxNameWidth = 150;
    static constexpr int kHeight = 30;
    explicit CustomStrategyChip(QWidget* parent = nullptr);
    void setStrategy(const std::optional<StrategyRecord>& strategy);
    // The name, or "未命名策略" without a strategy.
    QString nameText() const;
    // "15m" while the strategy's radar is on, else empty.
    QString radarBadgeText() const;
    // The name and its summary, the name alone, or "当前选股策略" without a strategy; what the app
    // says is localised, the name (the user's own text) is not.
    static QString toolTipFor(const std::optional<StrategyRecord>& strategy);
    QString shownName() const; // the name as drawn (elided)
    QSize sizeHint() const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<StrategyRecord> m_strategy;
};

class CustomStrategyHeader : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    struct Callbacks {
        std::function<void()> edit;
        std::function<void()> pin;
        std::function<void()> backtest;
        std::function<void()> create;
    };
    struct State {
        bool loading = true;
        bool hasStrategies = false;
        std::optional<StrategyRecord> current;
    };
    enum class Look { Loading, Listed, Empty };

    explicit CustomStrategyHeader(Callbacks callbacks, QWidget* parent = nullptr);
    void setState(const State& state);
    const State& state() const { return m_state; }
    Look look() const;

    static QString editToolTipFor(const std::optional<StrategyRecord>& strategy);

    ProgressSpinner* spinner() const { return m_spinner; }
    CustomStrategyChip* chip() const { return m_chip; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* pinButton() const { return m_pin; }
    QToolButton* backtestButton() const { return m_backtest; }
    QToolButton* notice() const { return m_notice; }
    QToolButton* createButton() const { return m_create; }

    void refresh() override;

private:
    void apply();

    Callbacks m_callbacks;
    State m_state;
    ProgressSpinner* m_spinner = nullptr;
    CustomStrategyChip* m_chip = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_pin = nullptr;
    QToolButton* m_backtest = nullptr;
    QToolButton* m_notice = nullptr;
    QToolButton* m_create = nullptr;
};

} // namespace tavo
