#include "strategy/editor/strategy_editor_state.h"

#include "base/toast.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"

#include <nlohmann/json.hpp>

namespace tavo {

ValueNotifier<bool>& editorDragActive()
{
    static ValueNotifier<bool> flag(false);
    return flag;
}

EditorStateBase::EditorStateBase(EditorLayout layout, const StrategyRecord& strategy, QObject* parent)
    : QObject(parent), m_strategy(strategy), m_layout(layout)
{
}

void EditorStateBase::loadTrees(const StrategyRecord& strategy)
{
    const EditorTreesLoad load = loadEditorRuleTrees(strategy);
    trees = load.loaded.trees;
    strategyId = load.loaded.sid;
    radarOn = load.loaded.radarOn;
    radarInterval = load.loaded.radarInterval;
    pinnedToHome = load.loaded.pinnedToHome;
    exitRulesExpanded.reset();
    if (load.unreadable)
        showWarningToast(localizeText(unreadableTreesWarning()));
}

void EditorStateBase::setHostStrategy(const StrategyRecord& strategy)
{
    const bool same = strategy.sid == m_strategy.sid;
    m_strategy = strategy;
    if (same)
        return;
    reload(strategy);
    Q_EMIT changed();
}

void EditorStateBase::close()
{
    m_open = false;
}

BuyRuleStatus EditorStateBase::buyStatus() const
{
    return judgeBuyRules(m_layout, *trees.buy, !rowErrors.isEmpty());
}

int EditorStateBase::hitCount() const
{
    if (!lastTrialResult || !lastTrialResult->is_object())
        return 0;
    const auto it = lastTrialResult->find("list");
    return (it != lastTrialResult->end() && it->is_array()) ? int(it->size()) : 0;
}

bool EditorStateBase::trialResultCurrent() const
{
    if (!lastTrialResult || !trialFormula)
        return false;
    const BuyRuleStatus s = buyStatus();
    if (m_layout == EditorLayout::Form && s.state != BuyRuleState::Valid)
        return false;
    return *trialFormula == s.formula;
}

int EditorStateBase::exitRowCount() const
{
    return rowCount(trees.sell.get()) + rowCount(trees.takeProfit.get()) + rowCount(trees.stopLoss.get());
}

bool EditorStateBase::exitSectionOpen() const
{
    return exitRulesExpanded.value_or(exitRowCount() >= 1);
}

void EditorStateBase::toggleExitSection()
{
    exitRulesExpanded = !exitSectionOpen();
    Q_EMIT changed();
}

void EditorStateBase::toggleLogic(LogicGroup& group)
{
    toggleGroupLogic(group);
    Q_EMIT changed();
}

void EditorStateBase::clearRowError(const QString& rowId)
{
    if (rowErrors.remove(rowId) > 0)
        Q_EMIT changed();
}

void EditorStateBase::deleteRow(const ConditionLeafPtr& row, LogicGroup* parent)
{
    if (!row || !parent || !removeChild(*parent, row.get()))
        return;
    rowErrors.remove(row->id);
    Q_EMIT changed();
}

void EditorStateBase::deleteGroup(const LogicGroupPtr& group, LogicGroup* parent)
{
    if (!group || !parent || !removeChild(*parent, group.get()))
        return;
    Q_EMIT changed();
}

ConditionLeafPtr EditorStateBase::duplicateRow(const ConditionLeafPtr& row, LogicGroup* parent)
{
    if (!row || !parent)
        return nullptr;
    ConditionLeafPtr copy = duplicateRowIn(*row, *parent);
    Q_EMIT changed();
    return copy;
}

void EditorStateBase::appendRow(LogicGroup& group, const ConditionLeafPtr& row)
{
    if (!row)
        return;
    group.children.append(row);
    Q_EMIT changed();
}

void EditorStateBase::clearRuleSet(LogicGroup& root)
{
    clearGroup(root);
    Q_EMIT changed();
}

void EditorStateBase::setRowErrors(RowErrors errors)
{
    rowErrors = std::move(errors);
    Q_EMIT changed();
}

FormStrategyEditorState::FormStrategyEditorState(const StrategyRecord& strategy, QObject* parent)
    : EditorStateBase(EditorLayout::Form, strategy, parent)
{
    importedStockCodes.reset();
    name = strategy.name;
    loadTrees(strategy);
    trialFormula = QString();
    commonCombinations = presetCombinations();
}

void FormStrategyEditorState::reload(const StrategyRecord& strategy)
{
    importedStockCodes.reset();
    rowErrors.clear();
    lastTrialResult.reset();
    trialFormula = QString();
    name = strategy.name;
    loadTrees(strategy);
}

StrategyEditorState::StrategyEditorState(const StrategyRecord& strategy, QObject* parent)
    : EditorStateBase(EditorLayout::Canvas, strategy, parent)
{
    strategyId = strategy.sid;
    commonCombinations = presetCombinations();
    importedStockCodes.reset();
    name = strategy.name;
    loadTrees(strategy);
    copyFlags(strategy);
    QStringList categories;
    for (const StrategyComponent& c : StrategySchema::components()) {
        const QString category = localizeText(c.category);
        if (!categories.contains(category))
            categories << category;
    }
    if (!categories.isEmpty())
        libraryCategory = categories.first();
}

StrategyEditorState::~StrategyEditorState()
{
    // A drag that never ended must not keep every other editor's tooltips hidden.
    editorDragActive().setValue(false);
}

void StrategyEditorState::copyFlags(const StrategyRecord& strategy)
{
    t0 = strategy.t0;
    tradeOn = strategy.tradeOn;
    on = strategy.on;
}

void StrategyEditorState::reload(const StrategyRecord& strategy)
{
    importedStockCodes.reset();
    lastTrialResult.reset();
    trialFormula.reset();
    strategyId = strategy.sid;
    name = strategy.name;
    loadTrees(strategy);
    copyFlags(strategy);
}

} // namespace tavo
