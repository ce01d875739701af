/*
 * Maps each rule set to its names and to its member of RuleTrees, and builds an editor's starting
 * state from a stored record. Loading goes through kRuleSets, looks up each tree in uiMeta by its
 * key and puts it in place through RuleTrees::root. The header values come from the record, with
 * the radar interval reduced to one of four permitted values.
 */
#include "strategy/model/rule_trees.h"

#include "base/json_reader.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tavo {

QString ruleSetRootId(RuleSet set)
{
    switch (set) {
    case RuleSet::Buy: return QStringLiteral("buy_root");
    case RuleSet::Sell: return QStringLiteral("sell_root");
    case RuleSet::TakeProfit: return QStringLiteral("takeProfit_root");
    case RuleSet::StopLoss: return QStringLiteral("stopLoss_root");
    }
    return {};
}

const char* ruleSetMetaKey(RuleSet set)
{
    switch (set) {
    case RuleSet::Buy: return "buyTree";
    case RuleSet::Sell: return "sellTree";
    case RuleSet::TakeProfit: return "takeProfitTree";
    case RuleSet::StopLoss: return "stopLossTree";
    }
    return "";
}

QString ruleSetIdPrefix(RuleSet set)
{
    switch (set) {
    case RuleSet::Buy: return QStringLiteral("buy");
    case RuleSet::Sell: return QStringLiteral("sell");
    case RuleSet::TakeProfit: return QStringLiteral("tp");
    case RuleSet::StopLoss: return QStringLiteral("sl");
    }
    return {};
}

LogicGroupPtr emptyRoot(RuleSet set)
{
    return LogicGroup::init(ruleSetRootId(set), QStringLiteral("OR"));
}

// StopLoss leaves the switch for the final return, so every path yields a reference to a real
// member.
LogicGroupPtr& RuleTrees::root(RuleSet set)
{
    switch (set) {
    case RuleSet::Buy: return buy;
    case RuleSet::Sell: return sell;
    case RuleSet::TakeProfit: return takeProfit;
    case RuleSet::StopLoss: break;
    }
    return stopLoss;
}

const LogicGroupPtr& RuleTrees::root(RuleSet set) const
{
    // Casting const away is sound here because the other overload just selects a member and
    // changes nothing.
    return const_cast<RuleTrees*>(this)->root(set);
}

LoadedStrategyTrees loadRuleTreesFromStrategy(const StrategyRecord& strategy)
{
    LoadedStrategyTrees out;
    if (strategy.uiMeta) {
        const JsonReader meta(*strategy.uiMeta);
        for (RuleSet set : kRuleSets) {
            const Json* stored = meta.find(ruleSetMetaKey(set));
            // A tree that is not stored keeps the empty root RuleTrees was created with, so the
            // roots are not null.
            if (!stored)
                continue;
            ConditionNodePtr node = ConditionNode::fromJson(*stored, ruleSetIdPrefix(set));
            // The cast gives null for a node that is not a group, such as a single condition. The
            // throw then abandons the whole load, so a caller does not get some trees without the
            // others.
            auto group = std::dynamic_pointer_cast<LogicGroup>(node);
            if (!group)
                throw StrategyFormatError("策略数据格式不正确：规则树应为条件组");
            out.trees.root(set) = std::move(group);
        }
    }
    out.sid = strategy.sid;
    out.radarOn = strategy.radarOn;
    out.radarInterval = radarIntervalOf(strategy);
    out.pinnedToHome = strategy.isPinnedToHome();
    return out;
}

int radarIntervalOf(const StrategyRecord& strategy)
{
    std::optional<std::int64_t> minutes;
    if (strategy.uiMeta) {
        const JsonReader meta(*strategy.uiMeta);
        if (const Json* v = meta.find("radarInterval")) {
            if (v->is_number_integer()) {
                minutes = json::asInteger(*v);
            } else if (v->is_number_float()) {
                const double d = v->get<double>();
                // The range check comes before the cast because converting NaN, infinity or a
                // value too large for the integer is undefined. 15.9 becomes 15 and is accepted;
                // 1e20 is ignored and ends as the default.
                if (std::isfinite(d) && std::abs(d) < 1e15)
                    minutes = std::int64_t(std::trunc(d));
            } else if (v->is_string()) {
                bool ok = false;
                // The whole text must be an integer: "30" is taken, "30.0" and "30 min" are not.
                const qlonglong n = json::qs(v->get<std::string>()).toLongLong(&ok, 10);
                if (ok)
                    minutes = n;
            }
        }
    }
    // Any other number, such as 45, falls back to 15 and is not rounded to a neighbour.
    if (minutes && (*minutes == 5 || *minutes == 15 || *minutes == 30 || *minutes == 60))
        return int(*minutes);
    return 15;
}

} // namespace tavo
