#pragma once
// Rule trees as Chinese sentences: one row from its reading, a whole tree with 且 / 或 and
// brackets around nested groups. Every caller shows these texts as they are, so each blank and
// bracket matters; the literals are never localised (only the tag names inside are).
#include "strategy/model/condition_node.h"
#include "strategy/model/semantic_condition.h"

#include <QString>

namespace tavo {

// The prefix of an operand n trading days back: "", "昨日", "前日", "大前日", "前4日", ...
QString dayOffsetText(int days);

// The sentence of one row's reading.
QString semanticRowText(const SemanticCondition& condition);

// A leaf's sentence or a group's joined sentences; "（无条件）" for anything without a condition.
// Callers pass the node alone: depth is the recursion's, and only depth >= 1 gets brackets.
QString conditionNodeText(const ConditionNode& node, int depth = 0);
QString conditionNodeText(const ConditionNodePtr& node, int depth = 0);

// The text of a tree without a condition.
QString noConditionText();

} // namespace tavo
