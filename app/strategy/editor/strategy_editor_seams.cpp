/*
 * Installs the callbacks through which the strategy model reaches the editor's sentence builder
 * and rule checker.
 */
#include "strategy/editor/strategy_editor_seams.h"

#include "strategy/editor/condition_text.h"
#include "strategy/editor/strategy_logic_checker.h"
#include "strategy/model/strategy_service.h"
#include "strategy/model/strategy_summary.h"

namespace tavo {

void installStrategyEditorSeams()
{
    setStrategyTreeText([](const ConditionNode& root) { return conditionNodeText(root); });
    StrategyService::setLocalRuleCheck([](const RuleRoots& r) {
        // The checker takes stop-loss before take-profit, so keep this argument order.
        return StrategyLogicChecker::collectWarnings(r.buy, r.sell, r.stopLoss, r.takeProfit);
    });
}

} // namespace tavo
