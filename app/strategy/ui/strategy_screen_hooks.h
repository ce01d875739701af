#pragma once
// The views of the strategy editor and of backtesting that the strategy workbench shows in its
// right pane, and the editor page the strategy actions open. Those features sit above the
// strategy model and use it themselves, so the strategy screens reach them through this table,
// which the shell fills at start-up. An empty entry leaves the pane blank or opens nothing.
#include "base/json_fwd.h"
#include "strategy/model/strategy_record.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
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
    // Edits kept from an earlier session (EditorStateBase::editedValues), taken over as unsaved
    // changes to the strategy.
    std::shared_ptr<const Json> restoredEdits;
};

// The backtest view of one strategy, in the workbench's layout or in the editor page's.
struct BacktestViewConfig {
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
using WorkbenchBacktestViewConfig = BacktestViewConfig;
using EditorBacktestViewConfig = BacktestViewConfig;

// A pane view the workbench keeps while its identity stays the same is handed the workbench's
// newer copy of the strategy (a record of the same id) instead of being made again. Before a view
// with unsaved changes is replaced, the workbench asks.
class StrategyPaneView {
public:
    virtual ~StrategyPaneView() = default;
    virtual void setHostStrategy(const StrategyRecord& strategy) = 0;
    virtual bool hasUnsavedChanges() const { return false; }
};

// The strategy editor page: a full page of its own, in the editor or in the backtest view.
struct StrategyEditorPageConfig {
    StrategyRecord strategy; // sid 0: never saved
    // true: the page opens in the editor; false: in the backtest view.
    bool startEditing = true;
    // A stock the backtest view puts first in its list, and its name.
    std::optional<QString> stockCode;
    std::optional<QString> stockName;
    // The backtest view runs as soon as its stored set-up has been loaded.
    bool autoRunBacktest = false;
    // Opened from a screening page: a save that goes on to screening closes the page.
    bool openedFromScreening = false;
    // Runs once the page has closed, with the strategy it ends on when that was ever saved.
    std::function<void(const std::optional<StrategyRecord>& strategy)> onClosed;
};

struct StrategyScreenHooks {
    std::function<QWidget*(const StrategyEditorViewConfig& config)> editorView;
    std::function<QWidget*(const WorkbenchBacktestViewConfig& config)> workbenchBacktestView;
    // The editor page's backtest view (the page's backtest mode).
    std::function<QWidget*(const EditorBacktestViewConfig& config)> editorBacktestView;
    // Pushes the editor page on the page navigator.
    std::function<void(const StrategyEditorPageConfig& config)> openEditorPage;
    // Pushes the desktop screening page of the user's strategies with this strategy selected.
    std::function<void(std::int64_t sid)> openCustomStrategyScreeningPage;

    static StrategyScreenHooks& instance();
};

} // namespace tavo
