#pragma once
// The one-line text of a strategy's buy rule, as the sidebar, the my-strategies panel and the
// screening pages show it: the stored buy tree read as sentences, else the buy expression with
// its operators and codes in Chinese.
#include "strategy/model/strategy_record.h"

#include <QString>
#include <functional>

namespace tavo {

class ConditionNode;

// How a buy tree becomes sentences; the strategy editor installs its renderer at start-up.
// Without one the expression text is used.
using StrategyTreeText = std::function<QString(const ConditionNode& root)>;
void setStrategyTreeText(StrategyTreeText render);

// Never fails: an unreadable tree falls back to the expression; no expression gives
// "暂未配置触发条件".
QString strategySummaryText(const StrategyRecord& strategy);

// The fallback alone: operators and day prefixes in words, codes replaced by their names (longest
// code first), blanks collapsed.
QString strategyExpressionText(const QString& buyExpression);

} // namespace tavo
