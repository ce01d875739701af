#pragma once
// The edits the strategy editor makes to its rule trees, in place, and how it counts and judges
// them. The two layouts count rows differently: the form layout only rows that hold a token, the
// canvas layout every row. Nothing here asks or shows anything; the editors confirm first.
#include "strategy/model/condition_node.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_component.h"

#include <QString>
#include <optional>

namespace tavo {

enum class EditorLayout { Form, Canvas };

// Rows at any depth; groups are never counted, anything else counts 0.
int countConditionLeaves(const ConditionNode* node);
// The same, counting only rows with at least one token.
int countFilledConditionLeaves(const ConditionNode* node);
int countEditorRows(EditorLayout layout, const ConditionNode* node);

// The buy tree as both layouts judge it at every build.
enum class BuyRuleState { Valid, Erroneous, Incomplete };
struct BuyRuleStatus {
    BuyRuleState state = BuyRuleState::Incomplete;
    int count = 0;
    QString formula; // trimmed; empty when the tree holds no usable condition
    // A row the save would refuse (in any set) while the buy rules themselves read as valid: its
    // message. The status then is erroneous, or incomplete for a row still without tokens.
    std::optional<QString> fault;
};
// A tree the formula writer refuses counts as erroneous: it could be neither tried nor saved.
BuyRuleStatus judgeBuyRules(EditorLayout layout, const LogicGroup& buy, bool hasRowErrors);

// The node's index among its parent's children, from 1; nothing without a parent or when the
// parent does not hold it.
std::optional<int> nodePosition(const ConditionNode* node, const LogicGroup* parent);

// "OR" under an "AND" group, "AND" under any other.
QString oppositeLogic(const QString& logicType);
void toggleGroupLogic(LogicGroup& group);

// The block a library component becomes: label localised ("缩量" for YdTags), shift 0, tagMask
// 2 for DvHistory and 1 for YdTags, dvDays 30, dvOp ">=".
// The kind of block a component makes: by its type, else by its value (+ - * / math, brackets,
// anything else a constant); and its value with Gt .. NEq turned into their symbols.
TokenType componentTokenKind(const StrategyComponent& component);
QString normalizedComponentValue(const QString& value);
ConditionToken makeStandaloneToken(const StrategyComponent& component, const QString& value, TokenType kind);
// Appends a row (or, for a logic component, an empty group) made from the component; ids carry
// the group's child count before the append, so two adds in one millisecond still differ.
ConditionNodePtr addComponentToGroup(const StrategyComponent& component, LogicGroup& group);

// "添加分支组": a group logic_<ms>_<n> of the opposite logic, holding the picked row if any.
LogicGroupPtr appendBranchGroup(LogicGroup& root, const ConditionLeafPtr& picked);
// "条件行": an empty row cond_<µs>.
ConditionLeafPtr appendEmptyRow(LogicGroup& group);
// "子逻辑组": an empty group logic_<µs> of the opposite logic.
LogicGroupPtr appendSubGroup(LogicGroup& group);
// A copy dup_<µs>_<old id> directly after the row, or at the end when the parent lacks it.
ConditionLeafPtr duplicateRowIn(const ConditionLeaf& row, LogicGroup& parent);
// Removes the node (compared by identity); false when the parent does not hold it.
bool removeChild(LogicGroup& parent, const ConditionNode* node);
// True when the node is the group or holds it at any depth (a row holds no group).
bool subtreeContains(const ConditionNode* node, const LogicGroup* group);
// Takes the node out of its parent (by identity) and appends it to the group; ids, tokens and
// children stay. False, and nothing changed, when the parent no longer holds the node.
bool moveNode(const ConditionNodePtr& node, LogicGroup& parent, LogicGroup& group);
// Every child goes; the root keeps its id and logic.
void clearGroup(LogicGroup& root);

// How an editor takes the four trees of a stored strategy. A stored top node that is one
// condition becomes the only child of the set's empty root; a tree that cannot be read opens as
// the empty root and is reported, so a save does not drop it unseen.
struct EditorTreesLoad {
    LoadedStrategyTrees loaded;
    bool unreadable = false;
};
EditorTreesLoad loadEditorRuleTrees(const StrategyRecord& strategy);
// The warning shown when a stored tree could not be read.
QString unreadableTreesWarning();

} // namespace tavo
