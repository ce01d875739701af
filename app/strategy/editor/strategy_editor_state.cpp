/*
 * Implements the state behind both editor layouts, from loading a strategy's trees to telling
 * whether it was edited. The base class holds the trees and header values; the two subclasses fill
 * them on construction and again in reload(), which setHostStrategy calls when another sid
 * arrives. Edits change the trees in place and then emit changed(). Unsaved work is found by
 * comparing editedValues() with the snapshot markSaved() took, so a load has to end with
 * markSaved(). The same JSON goes back in through restoreEdits().
 */
#include "strategy/editor/strategy_editor_state.h"

#include "base/json_reader.h"
#include "base/toast.h"
#include "platform/haptics.h"
#include "platform/logger.h"
#include "strategy/editor/component_library.h"
#include "strategy/editor/kept_strategy_edit.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_format_error.h"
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
    KeptStrategyEdits::track(this);
}

void EditorStateBase::loadTrees(const StrategyRecord& strategy)
{
    const EditorTreesLoad load = loadEditorRuleTrees(strategy);
    trees = load.loaded.trees;
    strategyId = load.loaded.sid;
    radarOn = load.loaded.radarOn;
    radarInterval = load.loaded.radarInterval;
    pinnedToHome = load.loaded.pinnedToHome;
    // Forgets the user's tap, so the exit section opens or closes by the new strategy's row count
    // again.
    exitRulesExpanded.reset();
    if (load.unreadable)
        showWarningToast(localizeText(unreadableTreesWarning()));
}

void EditorStateBase::setHostStrategy(const StrategyRecord& strategy)
{
    // Compared before m_strategy is overwritten; afterwards the two ids would be equal and no
    // reload would ever happen.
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

// The lists have fixed places because restoreEdits reads them by index: trees follow kRuleSets and
// trading holds six slots. An absent value is written as null to keep the others in place, so with
// only buyPercent set to x, trading is [null, null, x, null, null, null].
Json EditorStateBase::editedValues() const
{
    Json v = Json::object();
    v["name"] = json::ss(name.trimmed());
    Json roots = Json::array();
    for (RuleSet set : kRuleSets) {
        const LogicGroupPtr& root = trees.root(set);
        roots.push_back(root ? root->toJson() : Json(nullptr));
    }
    v["trees"] = std::move(roots);
    v["radarOn"] = radarOn;
    v["radarInterval"] = radarInterval;
    v["pinnedToHome"] = pinnedToHome;
    v["importedStockCodes"] = importedStockCodes ? Json(json::ss(*importedStockCodes)) : Json(nullptr);
    Json trading = Json::array();
    for (const std::optional<double>& x : {buyFee, sellFee, buyPercent, sellPercent, tpPercent, slPercent})
        trading.push_back(x ? Json(*x) : Json(nullptr));
    v["trading"] = std::move(trading);
    return v;
}

// Does not call markSaved(), so whatever differs from the loaded strategy shows up as unsaved.
void EditorStateBase::restoreEdits(const Json& edits)
{
    const JsonReader r(edits);
    name = r.stringOr("name", name);
    if (const Json* roots = r.array("trees"); roots && roots->size() == kRuleSets.size()) {
        for (std::size_t i = 0; i < kRuleSets.size(); ++i) {
            const Json& stored = (*roots)[i];
            if (!stored.is_object())
                continue;
            try {
                const RuleSet set = kRuleSets[i];
                // The cast yields null when the stored node is not a group, and the root is then
                // kept. The catch sits inside the loop so that one unreadable tree does not stop
                // the ones after it.
                if (auto group = std::dynamic_pointer_cast<LogicGroup>(ConditionNode::fromJson(stored, ruleSetIdPrefix(set))))
                    trees.root(set) = group;
            } catch (const StrategyFormatError&) {
            }
        }
    }
    radarOn = r.boolOr("radarOn", radarOn);
    radarInterval = int(r.integerOr("radarInterval", radarInterval));
    pinnedToHome = r.boolOr("pinnedToHome", pinnedToHome);
    // Takes what the edits hold without falling back to the current value, unlike the fields
    // above.
    importedStockCodes = r.string("importedStockCodes");
    if (const Json* trading = r.array("trading"); trading && trading->size() == 6) {
        std::optional<double>* fields[] = {&buyFee, &sellFee, &buyPercent, &sellPercent, &tpPercent, &slPercent};
        // Unlike a null tree, a null here clears the field, so an import's setting does not
        // survive edits made without it.
        for (std::size_t i = 0; i < 6; ++i)
            *fields[i] = (*trading)[i].is_number() ? std::optional<double>((*trading)[i].get<double>()) : std::nullopt;
    }
    Q_EMIT changed();
}

void EditorStateBase::markSaved()
{
    m_saved = editedValues();
}

bool EditorStateBase::hasUnsavedChanges() const
{
    // Compares values instead of keeping a dirty flag, so a letter typed into the name and deleted
    // again leaves nothing unsaved.
    return editedValues() != m_saved;
}

// Dereferences trees.buy, so the buy root must exist. Any entry in rowErrors affects the
// judgement's input, whichever tree its row is in.
BuyRuleStatus EditorStateBase::buyStatus() const
{
    BuyRuleStatus s = judgeBuyRules(m_layout, *trees.buy, !rowErrors.isEmpty());
    // The save's own checks, marking no row: what it would refuse never reads as valid.
    if (s.state == BuyRuleState::Valid)
        if (const std::optional<RuleTreeFault> fault = validateRuleTrees(trees)) {
            s.fault = fault->message;
            s.state = fault->emptyRow ? BuyRuleState::Incomplete : BuyRuleState::Erroneous;
        }
    return s;
}

int EditorStateBase::hitCount() const
{
    if (!lastTrialResult || !lastTrialResult->is_object())
        return 0;
    const auto it = lastTrialResult->find("list");
    return (it != lastTrialResult->end() && it->is_array()) ? int(it->size()) : 0;
}

// A result stays current as long as the buy formula equals the one kept in trialFormula, so
// changing a rule and changing it back makes it current again. The form layout also requires valid
// buy rules, while the canvas compares the formula alone.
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
    // Without a stored choice, one exit row is enough to open the section. After a tap the stored
    // value wins: closed with 2 rows, it stays closed when a third is added.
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
    // Emits only when an entry was removed, so calling it for a row without an error rebuilds
    // nothing.
    if (rowErrors.remove(rowId) > 0)
        Q_EMIT changed();
}

void EditorStateBase::deleteRow(const ConditionLeafPtr& row, LogicGroup* parent)
{
    // A false from removeChild ends it here, so the row's error stays and no signal goes out.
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

void EditorStateBase::loadCommonCombinations()
{
    CombinationsLoad load = readCommonCombinations(m_layout);
    if (load.error && m_layout == EditorLayout::Canvas)
        Log::debug(QStringLiteral("Failed to load custom common combinations: ") + *load.error);
    if (!m_open)
        return;
    commonCombinations = std::move(load.list);
    Q_EMIT changed();
}

bool EditorStateBase::canSaveAsCommonCombination(const ConditionNode& node) const
{
    if (const auto* group = dynamic_cast<const LogicGroup*>(&node); group && group->children.isEmpty()) {
        showWarningToast(localizeText(QStringLiteral("当前条件组内没有可保存的条件，请先添加条件")));
        return false;
    }
    return true;
}

bool EditorStateBase::saveAsCommonCombination(const ConditionNode& node, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        showWarningToast(localizeText(QStringLiteral("请输入组合名称")));
        return false;
    }
    // ruleSetKeyOf gets the live trees, so node has to be the one inside them, not a copy.
    commonCombinations.append(makeCommonCombination(trimmed, node, ruleSetKeyOf(trees, node)));
    Q_EMIT changed();
    writeCommonCombinations(commonCombinations);
    showSuccessToast(localizeText(QStringLiteral("已成功保存常用组合")) + QStringLiteral(": ") + trimmed);
    return true;
}

void EditorStateBase::addCommonCombination(const CommonCombination& combination, RuleSet set)
{
    ConditionNodePtr copy = copyCombinationNode(combination);
    const LogicGroupPtr& root = trees.root(set);
    if (!copy || !root)
        return;
    root->children.append(std::move(copy));
    Q_EMIT changed();
    showSuccessToast(localizeText(QStringLiteral("已加入")) + QStringLiteral(": ") + combination.shownName());
}

void EditorStateBase::deleteCommonCombination(int index)
{
    if (index < 0 || index >= commonCombinations.size())
        return;
    // Taken before the removal because the toast needs the name once the entry is gone.
    const QString name = commonCombinations.at(index).shownName();
    commonCombinations.removeAt(index);
    Q_EMIT changed();
    writeCommonCombinations(commonCombinations);
    showSuccessToast(localizeText(QStringLiteral("已删除常用组合")) + QStringLiteral(": ") + name);
}

FormStrategyEditorState::FormStrategyEditorState(const StrategyRecord& strategy, QObject* parent)
    : EditorStateBase(EditorLayout::Form, strategy, parent)
{
    importedStockCodes.reset();
    name = strategy.name;
    loadTrees(strategy);
    // Holds an empty string rather than no value; trialResultCurrent still returns false until
    // lastTrialResult is set.
    trialFormula = QString();
    commonCombinations = presetCommonCombinations();
    loadCommonCombinations();
    // Has to come last: the snapshot must include the loaded name and trees, or a freshly opened
    // strategy would count as changed.
    markSaved();
}

void FormStrategyEditorState::reload(const StrategyRecord& strategy)
{
    importedStockCodes.reset();
    rowErrors.clear();
    lastTrialResult.reset();
    trialFormula = QString();
    name = strategy.name;
    loadTrees(strategy);
    markSaved();
}

StrategyEditorState::StrategyEditorState(const StrategyRecord& strategy, QObject* parent)
    : EditorStateBase(EditorLayout::Canvas, strategy, parent)
{
    strategyId = strategy.sid;
    commonCombinations = presetCommonCombinations();
    importedStockCodes.reset();
    name = strategy.name;
    loadTrees(strategy);
    copyFlags(strategy);
    loadCommonCombinations();
    // Gathers the localized categories in schema order without repeats, so two categories with the
    // same translation count once. The first becomes the selection; with no components
    // libraryCategory stays empty.
    QStringList categories;
    for (const StrategyComponent& c : StrategySchema::components()) {
        const QString category = localizeText(c.category);
        if (!categories.contains(category))
            categories << category;
    }
    if (!categories.isEmpty())
        libraryCategory = categories.first();
    markSaved();
}

StrategyEditorState::~StrategyEditorState()
{
    // A drag that never ended must not keep every other editor's tooltips hidden.
    editorDragActive().setValue(false);
}

void StrategyEditorState::setLibrarySearchText(const QString& text)
{
    // Both texts are compared, as a trailing blank alters the text but not the query: going from
    // "ma" to "ma " still emits, while setting "ma " again does not.
    const QString query = text.trimmed();
    if (text == librarySearchText && query == libraryQuery)
        return;
    librarySearchText = text;
    libraryQuery = query;
    Q_EMIT libraryChanged();
}

void StrategyEditorState::setLibraryCategory(const std::optional<QString>& category)
{
    if (category == libraryCategory)
        return;
    libraryCategory = category;
    Q_EMIT libraryChanged();
}

void StrategyEditorState::addComponentToBuyRules(const StrategyComponent& component)
{
    if (!trees.buy)
        return;
    hapticSelectionClick();
    const LibraryAddKind kind = addComponentToBuyRoot(component, *trees.buy, rowErrors);
    Q_EMIT changed();
    const QString label = localizeText(component.label);
    showSuccessToast(localizeText(kind == LibraryAddKind::Group ? QStringLiteral("已添加逻辑分支组") : QStringLiteral("已添入买入条件"))
                     + QStringLiteral(": ") + label);
}

// These flags are what recordFlags() returns, and editedValues() leaves them out, so changing one
// alone does not count as unsaved.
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
    // No value here, so trialResultCurrent is false until a formula is set again.
    trialFormula.reset();
    strategyId = strategy.sid;
    name = strategy.name;
    loadTrees(strategy);
    copyFlags(strategy);
    markSaved();
}

} // namespace tavo
