// Strategy records of strategy/list (and one record alone) with their stored rule trees, and
// preset objects of strategy/presets, as the lists and editors read them: a record is read or
// refused with its format error and its save body reads back to the same body; each stored tree
// is read alone as the editors read it, a tree read writes back to a tree that reads the same, and
// its expression is written or refused with its error;
// a preset's sample stocks, tags and toast come out of any object. Names as shown stay on one line
// with their isolates closed.
#include "base/json_reader.h"
#include "fuzz_support.h"
#include "strategy/editor/preset_import.h"
#include "strategy/model/condition_node.h"
#include "strategy/model/formula_text.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_format_error.h"
#include "strategy/model/strategy_record.h"
#include "strategy/model/strategy_summary.h"

#include <cstdlib>

using namespace tavo;

namespace {

void readTrees(const StrategyRecord& record)
{
    try {
        (void)loadRuleTreesFromStrategy(record);
    } catch (const StrategyFormatError&) {
    }
    const int radar = radarIntervalOf(record);
    if (radar != 5 && radar != 15 && radar != 30 && radar != 60)
        std::abort();
    if (!record.uiMeta || !record.uiMeta->is_object())
        return;
    for (RuleSet set : kRuleSets) {
        const auto stored = record.uiMeta->find(ruleSetMetaKey(set));
        if (stored == record.uiMeta->end())
            continue;
        ConditionNodePtr node;
        try {
            node = ConditionNode::fromJson(*stored, ruleSetIdPrefix(set));
        } catch (const StrategyFormatError&) {
            continue; // the editor opens the set empty
        }
        if (!node)
            continue;
        const Json written = node->toJson();
        const ConditionNodePtr again = ConditionNode::fromJson(written, ruleSetIdPrefix(set));
        if (!again || again->toJson() != written)
            std::abort();
        try {
            (void)node->toFormulaText(); // the expression a save would send
        } catch (const FormulaTextError&) {
        }
    }
}

void readRecord(const Json& value)
{
    StrategyRecord record;
    try {
        record = StrategyRecord::fromMap(value);
    } catch (const StrategyFormatError&) {
        return;
    }
    const Json body = record.toMap();
    const StrategyRecord saved = StrategyRecord::fromMap(body); // the app's own body never fails
    if (saved.toMap() != body)
        std::abort();
    fuzz::checkShownName(record.name);
    readTrees(record);
    (void)strategySummaryText(record);
    (void)strategyBuyRuleText(record);
    (void)record.isPinnedToHome();
}

void readPreset(const Json& preset)
{
    QString why;
    (void)presetUsable(preset, &why);
    for (const PresetSampleStock& stock : presetSampleStocks(preset)) {
        (void)presetSampleChipText(stock);
        fuzz::checkShownName(stock.name);
    }
    (void)presetTags(preset);
    (void)presetStockCodes(preset);
    (void)presetImportToast(preset);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const Json& e : fuzz::jsonElements(data, size)) {
        readRecord(e);
        readPreset(e);
    }
    return 0;
}
