#pragma once
// What the my-strategies panel knows and does, apart from drawing: the user's strategies as the
// newest load answered, whether a load runs, the highlighted row, and the pin and delete flows.
// It reloads on every strategy change announced anywhere while it lives.
#include "strategy/model/strategy_record.h"
#include "strategy/model/strategy_service.h"
#include "strategy/my_strategy_rows.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tavo {

class SelectableListController;

class MyStrategiesPanelState : public QObject {
    Q_OBJECT
public:
    using Removed = std::function<void(const StrategyRecord& strategy)>;

    // Starts the first load.
    explicit MyStrategiesPanelState(QObject* parent = nullptr);
    ~MyStrategiesPanelState() override;

    const StrategyService& service() const { return m_service; }
    SelectableListController* selection() const { return m_selection; }
    MyStrategyRows* rows() const { return m_rows; }
    const QList<StrategyRecord>& strategies() const { return m_strategies; }
    bool loading() const { return m_loading; }
    int requestSeq() const { return m_requestSeq; }

    std::optional<std::int64_t> selectedStrategyId() const { return m_selectedId; }
    // Moves the highlight to the strategy once the list holds it.
    void setSelectedStrategyId(std::optional<std::int64_t> sid);
    // The host's callback itself, not one through the panel: a delete the server confirms after
    // the panel has closed still reaches the host.
    void setOnRemoved(Removed onRemoved) { m_onRemoved = std::move(onRemoved); }
    // The shown row of a row of `rows` (the list's filter may hide some); identity by default.
    void setShownRowOf(std::function<int(int row)> shownRowOf) { m_shownRowOf = std::move(shownRowOf); }

    void loadStrategies();
    // Ends load number seq with the service's answer (nothing: the request failed). Only the
    // newest load's answer changes anything.
    void finishLoad(int seq, std::optional<QList<StrategyRecord>> answer);
    // The highlight to the selected strategy's row: the controller's index is set and its
    // listeners told, without marking it a selection made by the page. With nothing selected, or
    // a new strategy (0) that has no row, no row is highlighted.
    void syncSelectedIndex();

    // Saves the opposite home pin; a saved change shows its toast and reloads.
    void togglePin(const StrategyRecord& strategy);
    // After the user confirmed: DELETE, and once the server agreed, the stored backtest set-up
    // goes and onRemoved is told, even when the panel has gone meanwhile; then a reload.
    void deleteConfirmed(const StrategyRecord& strategy);

    // The record reported removed when a reload no longer holds the selected id.
    static StrategyRecord placeholderFor(std::int64_t sid);
    static QString backtestConfigKey(std::int64_t sid);

Q_SIGNALS:
    // loading, the strategies or the highlight changed.
    void changed();

private:
    StrategyService m_service;
    SelectableListController* m_selection;
    MyStrategyRows* m_rows;
    QList<StrategyRecord> m_strategies;
    bool m_loading = true;
    int m_requestSeq = 0;
    std::optional<std::int64_t> m_selectedId;
    Removed m_onRemoved;
    std::function<int(int)> m_shownRowOf;
};

} // namespace tavo
