#pragma once
// Common combinations: named rows and groups kept for reuse. The list starts with the presets,
// then the entries stored in the local key-value store, then those saved since. Only what the
// user saved is written back: an entry listed from the preset list is marked so and never
// stored, or a schema preset without isPreset would come back once more after every write.
#include "base/json_fwd.h"
#include "strategy/editor/rule_tree_editing.h"
#include "strategy/model/rule_trees.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavo {

inline const QString kCommonCombinationsKey = QStringLiteral("strategy_custom_common_combinations");

struct CommonCombination {
    // The entry as stored: name, isPreset, node, category.
    Json entry = Json::object();
    bool fromPresetList = false;

    // As stored, no script conversion.
    QString name() const;
    // As shown: a preset's name is our text (localised), the user's own is shown as a name.
    QString shownName() const;
    // Only isPreset true counts; an absent key is false.
    bool isPreset() const;
    // Nothing when the entry has no text category.
    std::optional<QString> category() const;
};

// The presets in force (the schema's or the built-in ones), marked as such.
QList<CommonCombination> presetCommonCombinations();

// The presets followed by the stored custom entries. The form layout skips elements that are not
// objects; the canvas layout stops at the first one and reports it. A stored text that is not an
// array keeps the presets alone; error says why the reading ended early.
struct CombinationsLoad {
    QList<CommonCombination> list;
    std::optional<QString> error;
};
CombinationsLoad readCommonCombinations(EditorLayout layout);

// The stored text: a JSON array of the entries the user saved, in list order.
QString commonCombinationsText(const QList<CommonCombination>& list);
// Started, not awaited: a failed write is logged and the list in memory stands.
void writeCommonCombinations(const QList<CommonCombination>& list);

// The entry saved from a node: name, isPreset false, the node's tree JSON, category.
CommonCombination makeCommonCombination(const QString& name, const ConditionNode& node, const QString& category);

// The tree node's id is the node's, or a child's subtree (in order, depth first) holds it.
bool treeContainsId(const ConditionNode& tree, const ConditionNode& node);
// "buy", "sell", "tp" or "sl" for the first tree (in that order) holding the node, else "common".
QString ruleSetKeyOf(const RuleTrees& trees, const ConditionNode& node);
// Visible without a category, with the set's key or with "common".
bool combinationVisibleIn(const CommonCombination& combination, const QString& ruleSetKey);

// A fresh copy of the entry's node: read with the prefix common_<ms> and every id new. Nothing
// when the node is not an object or cannot be read.
ConditionNodePtr copyCombinationNode(const CommonCombination& combination);

} // namespace tavo
