#pragma once
// The views of the strategy editor and of backtesting that the strategy workbench shows in its
// right pane. Those features sit above the strategy model and use it themselves, so the workbench
// reaches their views through this table, which the shell fills at start-up. An empty entry
// leaves the pane blank.
#include "strategy/model/strategy_record.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tavo {

using StrategySavedHandler = std::function<void(const StrategyRecord& saved)>;

// The canvas editor of one strategy; which save handler follows a save is the editor's choice.
struct StrategyEditorViewConfig {
    StrategyRecord strategy; // sid 0: never saved
    StrategySavedHandler onSaved;
    StrategySavedHandler onSavedAndBacktest;
    StrategySavedHandler onSavedAndScreen;
    bool openedFromScreening = false;
};

// The workbench's backtest view of one strategy.
struct WorkbenchBacktestViewConfig {
    StrategyRecord strategy;
    std::function<void()> onEditStrategy;
    // Run once the stored set-up has been loaded.
    bool autoRun = false;
    // Every record the view saves or changes.
    StrategySavedHandler onStrategyChanged;
    // A stock to put first in the view's list, and its name.
    std::optional<QString> initialCode;
    std::optional<QString> initialName;
};

// A pane view the workbench keeps while its identity stays the same is handed the workbench's
// newer copy of the strategy (a record of the same id) instead of being made again.
class StrategyPaneView {
public:
    virtual ~StrategyPaneView() = default;
    virtual void setHostStrategy(const StrategyRecord& strategy) = 0;
};

struct StrategyScreenHooks {
    std::function<QWidget*(const StrategyEditorViewConfig& config)> editorView;
    std::function<QWidget*(const WorkbenchBacktestViewConfig& config)> workbenchBacktestView;

    static StrategyScreenHooks& instance();
};

} // namespace tavo
