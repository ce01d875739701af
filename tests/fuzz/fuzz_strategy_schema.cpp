// The strategy schema of strategy/schema laid over the built-in tables: applied or refused with
// its format error (what came before staying applied), the shift kept in its range, every
// catalogue entry found by its value, and the preset combinations copied into a rule set as the
// editors copy them and written as the expression a save would send.
#include "base/json_reader.h"
#include "fuzz_support.h"
#include "strategy/model/condition_node.h"
#include "strategy/model/formula_text.h"
#include "strategy/model/strategy_format_error.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_summary.h"

#include <cstdlib>

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto doc = json::parse(fuzz::bytes(data, size));
    if (!doc)
        return 0;
    StrategySchema::resetForTests();
    try {
        (void)applyStrategySchema(*doc);
    } catch (const StrategyFormatError&) {
    }
    const int shift = StrategySchema::maxSupportedShift();
    if (shift < 1 || shift > kMaxShiftLimit)
        std::abort();
    for (const StrategyComponent& c : StrategySchema::components())
        if (!StrategySchema::findByValue(c.value))
            std::abort();
    (void)indicatorCategories();
    (void)StrategySchema::semanticRules();
    (void)strategyExpressionText(QStringLiteral("MA5 > MA10 && VOL > prev1_VOL * 2 || CLOSE > 10"));
    if (const std::optional<QList<Json>>& presets = StrategySchema::presetCombinations()) {
        for (const Json& preset : *presets) {
            const auto node = preset.find("node");
            if (node == preset.end() || !node->is_object())
                std::abort(); // only presets with a node object are kept
            try {
                const ConditionNodePtr copy = ConditionNode::fromJson(*node, QStringLiteral("common_1"), true);
                if (copy)
                    (void)copy->toFormulaText();
            } catch (const StrategyFormatError&) {
            } catch (const FormulaTextError&) {
            }
        }
    }
    return 0;
}
