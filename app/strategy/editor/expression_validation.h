#pragma once
// Whether each condition row is a well-formed condition before a save, and if not, one message
// naming the fault in the row's own labels. Never throws, never changes a tree.
#include "strategy/model/condition_node.h"
#include "strategy/model/rule_trees.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace tavo {

// A row id to the message shown under that row.
using RowErrors = QHash<QString, QString>;

// The first fault of one row's tokens, localised; nothing for a well-formed or empty row.
std::optional<QString> validateExpressionRow(const QList<ConditionToken>& tokens);

// Walks a tree depth first and stops at the first bad row: its message, prefixed with the rule
// set's name (already localised by the caller), is stored under the row's id and returned.
// A row the formula writer would refuse counts as bad too.
std::optional<QString> validateRuleGroups(const ConditionNode& node, const QString& setName, RowErrors& errors);

// The first bad row of a strategy, found as the save looks for it: the four trees in the order
// buy, sell, take-profit, stop-loss, each message prefixed with its set's localised name.
struct RuleTreeFault {
    QString message;
    QString rowId;
    bool emptyRow = false; // a row without tokens: not wrong yet, only unfinished
};
// Nothing when every row is well formed; with errors, the bad row's message is stored there too.
std::optional<RuleTreeFault> validateRuleTrees(const RuleTrees& trees, RowErrors* errors = nullptr);

// An indicator whose catalogue entry is a boolean: a complete condition by itself.
bool isStandaloneCondition(const ConditionToken& token);

} // namespace tavo
