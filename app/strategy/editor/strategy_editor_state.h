#pragma once
// The one model of state behind both editor layouts: the four rule trees the editor owns while
// it is open, the strategy's header values, the row errors, the exit section's choice and what
// later work (trial runs, preset imports) leaves behind. Every edit changes the trees in place and
// ends with changed(); the views re-read everything from here.
#include "base/json_fwd.h"
#include "base/value_notifier.h"
#include "strategy/editor/common_combinations.h"
#include "strategy/editor/expression_validation.h"
#include "strategy/editor/rule_tree_editing.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_record.h"
#include "strategy/model/strategy_service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavo {

// Whether a row, group or block of a canvas editor is being dragged, for the whole process.
ValueNotifier<bool>& editorDragActive();

class EditorStateBase : public QObject {
    Q_OBJECT
public:
    EditorLayout layout() const { return m_layout; }

    // The host hands over a strategy: another sid reloads, the same sid changes nothing.
    void setHostStrategy(const StrategyRecord& strategy);
    const StrategyRecord& strategy() const { return m_strategy; }

    // Announces an edit made in place (a row editor's change, a toggle): the views rebuild.
    void update() { Q_EMIT changed(); }
    // The editor is closing: later answers of dialogs change nothing.
    void close();
    bool isOpen() const { return m_open; }

    // Whether what a save would send differs from the strategy as loaded or last saved: the name
    // (without blanks around it), the four trees, radar, interval, pin and an import's values.
    bool hasUnsavedChanges() const;
    // The values hasUnsavedChanges compares, as JSON: the name, the four roots, radar, interval,
    // pin, the imported codes and trading settings.
    Json editedValues() const;
    // Takes such values over (edits kept from an earlier session): the editor then holds them as
    // unsaved changes to the strategy it was opened on; a tree that cannot be read stays as it is.
    void restoreEdits(const Json& edits);

    // Buy-rule status and the trial chip.
    BuyRuleStatus buyStatus() const;
    int hitCount() const; // hits in the last trial result, 0 without one
    bool trialResultCurrent() const;
    // Counted rows of the sell, take-profit and stop-loss trees together.
    int exitRowCount() const;
    int rowCount(const ConditionNode* node) const { return countEditorRows(m_layout, node); }
    bool exitSectionOpen() const;
    // A tap on the exit bar stores the opposite of what shows.
    void toggleExitSection();

    // The edits of the rule sets; each announces changed().
    void toggleLogic(LogicGroup& group);
    void clearRowError(const QString& rowId);
    void deleteRow(const ConditionLeafPtr& row, LogicGroup* parent);
    void deleteGroup(const LogicGroupPtr& group, LogicGroup* parent);
    ConditionLeafPtr duplicateRow(const ConditionLeafPtr& row, LogicGroup* parent);
    void appendRow(LogicGroup& group, const ConditionLeafPtr& row);
    void clearRuleSet(LogicGroup& root);
    void setRowErrors(RowErrors errors);
    // A preset import (preset_import.cpp): name, the four trees, the exit choice, the imported
    // codes and trading settings, then the toast; the id, radar, pin and the rest stay.
    void applyPreset(const Json& preset);

    // ---- Common combinations ----
    // The presets, then what the store holds; read while the state is created, so a save or a
    // deletion never writes over stored entries that were not read yet.
    void loadCommonCombinations();
    // An empty group warns and is refused (no dialog opens); a row is taken even without tokens.
    bool canSaveAsCommonCombination(const ConditionNode& node) const;
    // The dialog's 确定保存: a blank name warns and returns false (the dialog stays open); else
    // the node's snapshot joins the list under the rule set holding it and the list is written.
    bool saveAsCommonCombination(const ConditionNode& node, const QString& name);
    // A fresh copy of the entry's node as the set root's last child; nothing for an entry whose
    // node cannot be read.
    void addCommonCombination(const CommonCombination& combination, RuleSet set);
    // Removes the entry at that place of the list (presets have no close mark) and writes the list.
    void deleteCommonCombination(int index);

    // ---- Saving, the settings and the trial run (strategy_editor_save.cpp) ----
    struct SaveOptions {
        bool announceSuccess = false;
        bool allowDefaultName = false; // an empty name becomes "自定义选股策略"
        bool checkLogic = false;       // logic warnings are confirmed first
        bool skipRescan = false;       // carried on the change event
    };
    using SaveDone = std::function<void(std::optional<StrategyRecord> saved)>;
    using SavedHandler = std::function<void(const StrategyRecord& saved)>;
    // done always runs once, with nothing when the save was refused, declined, ignored or failed.
    void save(SaveOptions options, SaveDone done = {});
    // Saves with the success toast and the logic check, then hands the record to the host.
    void saveAndContinue(bool followUp);
    // Both labels and the follow-up read this: backtest outside a screening page with exit rows.
    bool secondSaveIsBacktest() const;
    void togglePinToHome();
    void setPinned();
    void clearPinned();
    // On needs buy rules; off always works.
    void toggleRadar();
    void setRadarInterval(int minutes);
    void runTrialScan(bool force = false);
    // From step 1 of a save to its end; a save asked for meanwhile is ignored.
    bool saveRunning() const { return m_saveRunning; }

    // The host's after-save actions and opener.
    SavedHandler onSaved, onSavedAndBacktest, onSavedAndScreen;
    bool openedFromScreening = false;
    // What the views lend the save and the trial run: the logic-warning question (answered with
    // true to save anyway) and the result view (with the saved record after a new run).
    std::function<void(const QStringList& warnings, std::function<void(bool)> answer)> confirmLogicWarnings;
    std::function<void(const Json& result, const std::optional<StrategyRecord>& saved)> presentTrialResult;

    RuleTrees trees;
    QString name;
    std::int64_t strategyId = 0;
    bool saving = false;
    bool trialRunning = false;
    std::optional<Json> lastTrialResult;
    std::optional<QString> trialFormula;
    bool radarOn = false;
    int radarInterval = 15;
    bool pinnedToHome = false;
    std::optional<bool> exitRulesExpanded;
    RowErrors rowErrors;
    QList<CommonCombination> commonCombinations;
    std::optional<QString> importedStockCodes;
    std::optional<double> buyFee, sellFee, buyPercent, sellPercent, tpPercent, slPercent;
    StrategyService service;

Q_SIGNALS:
    void changed();

protected:
    EditorStateBase(EditorLayout layout, const StrategyRecord& strategy, QObject* parent);
    // Roots and header values of a strategy; warns once when a tree could not be read.
    void loadTrees(const StrategyRecord& strategy);
    // What the editor holds now counts as saved (after loading a strategy).
    void markSaved();
    virtual void reload(const StrategyRecord& strategy) = 0;
    // The canvas layout sends its own copies of t0, tradeOn and on.
    virtual std::optional<std::array<bool, 3>> recordFlags() const { return std::nullopt; }

    StrategyRecord m_strategy;

private:
    void storeRecord(const SaveOptions& options, std::function<void(std::optional<StrategyRecord>)> finish);
    void handOver(const SavedHandler& handler, const StrategyRecord& saved);

    EditorLayout m_layout;
    bool m_open = true;
    bool m_saveRunning = false;
    Json m_saved;
};

// The form layout's state (sentence cards on the editor page).
class FormStrategyEditorState : public EditorStateBase {
    Q_OBJECT
public:
    explicit FormStrategyEditorState(const StrategyRecord& strategy, QObject* parent = nullptr);

protected:
    void reload(const StrategyRecord& strategy) override;
};

// The canvas layout's state (block rows beside the component library).
class StrategyEditorState : public EditorStateBase {
    Q_OBJECT
public:
    explicit StrategyEditorState(const StrategyRecord& strategy, QObject* parent = nullptr);
    ~StrategyEditorState() override;

    // Copied from the strategy and written back by the save.
    bool t0 = false;
    bool tradeOn = false;
    bool on = false;
    std::optional<QString> libraryCategory;
    QString libraryQuery;
    // The search field's text; the query is it without blanks around.
    QString librarySearchText;
    // Both announce libraryChanged() when they change something.
    void setLibrarySearchText(const QString& text);
    void setLibraryCategory(const std::optional<QString>& category);
    // The double-click on a library card: an addition to the buy rules with its success toast.
    void addComponentToBuyRules(const StrategyComponent& component);

Q_SIGNALS:
    // The query or the selected category changed (the library panels follow it).
    void libraryChanged();

protected:
    void reload(const StrategyRecord& strategy) override;
    std::optional<std::array<bool, 3>> recordFlags() const override { return std::array<bool, 3>{t0, tradeOn, on}; }

private:
    void copyFlags(const StrategyRecord& strategy);
};

} // namespace tavo
