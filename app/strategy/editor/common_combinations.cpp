/*
 * Loads, saves, filters and copies the reusable combinations. Reading puts the presets first and
 * adds the stored entries after them; writing turns the list back into one JSON text, leaving out
 * what came from the preset list. Entries stay raw JSON and are checked on each access, so a
 * malformed field reads as absent instead of throwing.
 */
#include "strategy/editor/common_combinations.h"

#include "base/json_reader.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "stocks/stock_data_service.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_format_error.h"
#include "strategy/model/strategy_service.h"
#include "text/localization.h"

namespace tavo {

namespace {

const QString kCombinationsTag = QStringLiteral("StrategyEditor");

// The result points into the entry and lasts only as long as that entry is unchanged. A key whose
// value is JSON null still gives a pointer; nullptr means that the key is missing or the entry is
// no object.
const Json* member(const Json& entry, const char* key)
{
    if (!entry.is_object())
        return nullptr;
    const auto it = entry.find(key);
    return it == entry.end() ? nullptr : &*it;
}

} // namespace

QString CommonCombination::name() const
{
    const Json* v = member(entry, "name");
    return v && v->is_string() ? json::qs(v->get<std::string>()) : QString();
}

QString CommonCombination::shownName() const
{
    // The condition is the whole "or": either mark alone makes the name count as our text.
    return isPreset() || fromPresetList ? localizeText(name()) : localizeName(name());
}

bool CommonCombination::isPreset() const
{
    const Json* v = member(entry, "isPreset");
    // Requires a real JSON boolean; the text "true" or the number 1 does not count.
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<QString> CommonCombination::category() const
{
    const Json* v = member(entry, "category");
    if (!v || !v->is_string())
        return std::nullopt;
    return json::qs(v->get<std::string>());
}

QList<CommonCombination> presetCommonCombinations()
{
    QList<CommonCombination> out;
    for (const Json& p : presetCombinations())
        out.append(CommonCombination{p, true});
    return out;
}

CombinationsLoad readCommonCombinations(EditorLayout layout)
{
    // The presets come from a cached schema when there is one.
    StrategyService::loadCachedSchema();
    CombinationsLoad load;
    // Filled in before the store is read, so every early return below still delivers the presets.
    load.list = presetCommonCombinations();
    const DbResult<std::optional<QString>> stored = StockDataService::instance().getConfigValue(kCommonCombinationsKey);
    if (!stored.ok()) {
        load.error = stored.error();
        return load;
    }
    // Nothing stored yet is a normal state: the presets come back with no error set.
    if (!stored.value() || stored.value()->isEmpty())
        return load;
    QString error;
    const std::optional<Json> doc = json::parse(stored.value()->toUtf8(), &error);
    if (!doc) {
        load.error = error;
        return load;
    }
    if (!doc->is_array()) {
        load.error = QStringLiteral("not an array but ") + json::kindName(*doc);
        return load;
    }
    for (const Json& e : *doc) {
        // For a stored [A, 5, B] the form layout lists A and B, while the other keeps A, sets the
        // error and never reaches B.
        if (!e.is_object()) {
            if (layout == EditorLayout::Form)
                continue;
            load.error = QStringLiteral("an element is ") + json::kindName(e) + QStringLiteral(", not an object");
            break;
        }
        CommonCombination c{e, false};
        // Stored entries marked as presets are dropped, since the presets are already in the list.
        if (!c.isPreset())
            load.list.append(std::move(c));
    }
    return load;
}

QString commonCombinationsText(const QList<CommonCombination>& list)
{
    Json out = Json::array();
    for (const CommonCombination& c : list)
        if (!c.fromPresetList)
            out.push_back(c.entry);
    return json::dump(out);
}

void writeCommonCombinations(const QList<CommonCombination>& list)
{
    const DbStatus status = StockDataService::instance().putConfigValue(kCommonCombinationsKey, commonCombinationsText(list));
    if (!status.ok())
        Log::warning(kCombinationsTag, QStringLiteral("Failed to store common combinations: ") + status.error());
}

CommonCombination makeCommonCombination(const QString& name, const ConditionNode& node, const QString& category)
{
    Json e = Json::object();
    e["name"] = json::ss(name);
    e["isPreset"] = false;
    e["node"] = node.toJson();
    e["category"] = json::ss(category);
    // The false mark is what lets commonCombinationsText() write this entry.
    return CommonCombination{std::move(e), false};
}

bool treeContainsId(const ConditionNode& tree, const ConditionNode& node)
{
    // Compares ids, not addresses, so a copy that kept its id is found as well.
    if (tree.id == node.id)
        return true;
    if (const auto* group = dynamic_cast<const LogicGroup*>(&tree))
        for (const ConditionNodePtr& child : group->children)
            if (child && treeContainsId(*child, node))
                return true;
    return false;
}

QString ruleSetKeyOf(const RuleTrees& trees, const ConditionNode& node)
{
    for (RuleSet set : kRuleSets) {
        // A rule set without a tree is skipped.
        const LogicGroupPtr& root = trees.root(set);
        if (root && treeContainsId(*root, node))
            return ruleSetIdPrefix(set);
    }
    return QStringLiteral("common");
}

bool combinationVisibleIn(const CommonCombination& combination, const QString& ruleSetKey)
{
    const Json* category = member(combination.entry, "category");
    // A missing or null category shows the entry everywhere. One of another type, such as the
    // number 5, gets past this test but has no text, so the entry is hidden.
    if (!category || category->is_null())
        return true;
    const std::optional<QString> text = combination.category();
    return text && (*text == ruleSetKey || *text == QLatin1String("common"));
}

ConditionNodePtr copyCombinationNode(const CommonCombination& combination)
{
    const Json* node = member(combination.entry, "node");
    if (!node || !node->is_object())
        return nullptr;
    // The current time in milliseconds goes into the prefix, so copies made at different times get
    // different prefixes.
    const QString prefix = QStringLiteral("common_") + QString::number(Clock::instance().nowMs());
    try {
        return ConditionNode::fromJson(*node, prefix, true);
    } catch (const StrategyFormatError& e) {
        // A node in a bad format costs only this copy: it is logged and the caller gets nullptr,
        // which it must check for.
        Log::warning(kCombinationsTag, QStringLiteral("Unreadable common combination: ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
}

} // namespace tavo
