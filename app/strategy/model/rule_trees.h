#pragma once
// The four rule trees of a strategy (buy, sell, take-profit, stop-loss) and how an editor fills
// them from a stored record.
#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_record.h"

#include <array>

namespace tavo {

enum class RuleSet { Buy, Sell, TakeProfit, StopLoss };

inline constexpr std::array<RuleSet, 4> kRuleSets = {RuleSet::Buy, RuleSet::Sell, RuleSet::TakeProfit, RuleSet::StopLoss};

QString ruleSetRootId(RuleSet set);   // "buy_root", "sell_root", "takeProfit_root", "stopLoss_root"
const char* ruleSetMetaKey(RuleSet set); // "buyTree", "sellTree", "takeProfitTree", "stopLossTree"
QString ruleSetIdPrefix(RuleSet set); // "buy", "sell", "tp", "sl"

// An "OR" group with the rule set's root id and no children.
LogicGroupPtr emptyRoot(RuleSet set);

struct RuleTrees {
    LogicGroupPtr buy = emptyRoot(RuleSet::Buy);
    LogicGroupPtr sell = emptyRoot(RuleSet::Sell);
    LogicGroupPtr takeProfit = emptyRoot(RuleSet::TakeProfit);
    LogicGroupPtr stopLoss = emptyRoot(RuleSet::StopLoss);

    LogicGroupPtr& root(RuleSet set);
    const LogicGroupPtr& root(RuleSet set) const;
};

// What an editor takes over from a stored strategy: the four roots and its header values. The
// editor then clears its own expand choice of the exit rules.
struct LoadedStrategyTrees {
    RuleTrees trees;
    std::int64_t sid = 0;
    bool radarOn = false;
    int radarInterval = 15;
    bool pinnedToHome = false;
};

// Throws StrategyFormatError when a stored tree cannot be read or is not a group object.
LoadedStrategyTrees loadRuleTreesFromStrategy(const StrategyRecord& strategy);

// uiMeta's "radarInterval" when it is 5, 15, 30 or 60 (integer, truncated number or decimal text),
// else 15.
int radarIntervalOf(const StrategyRecord& strategy);

} // namespace tavo
