#pragma once
// The one-line text of a strategy's buy rule, as the sidebar, the my-strategies panel and the
// screening pages show it: the stored buy tree read as sentences, else the buy expression with
// its operators and codes in Chinese.
#include "strategy/model/strategy_record.h"

#include <QString>
#include <functional>
#include <optional>

namespace tavo {

class ConditionNode;

// How a buy tree becomes sentences; the strategy editor installs its renderer at start-up.
// Without one the expression text is used.
using StrategyTreeText = std::function<QString(const ConditionNode& root)>;
void setStrategyTreeText(StrategyTreeText render);

// The stored buy tree (uiMeta "buyTree", an object) read with the id prefix and rendered; nothing
// when there is no renderer or no such tree, when it cannot be read or rendered, or when the
// rendering is blank or says the tree holds no condition.
std::optional<QString> strategyBuyTreeText(const StrategyRecord& strategy, const QString& idPrefix);
// The buy rule as the guide and the strategy chooser quote it: the rendered tree (id prefix "buy"),
// else the buy expression as stored; empty when neither says anything.
QString strategyBuyRuleText(const StrategyRecord& strategy);

// Never fails: an unreadable tree falls back to the expression; no expression gives
// "暂未配置触发条件".
QString strategySummaryText(const StrategyRecord& strategy);

// The fallback alone: operators and day prefixes in words, codes replaced by their names (longest
// code first), blanks collapsed.
QString strategyExpressionText(const QString& buyExpression);

} // namespace tavo
