/*
 * Changes the editor's rule trees in place, counts and judges their rows, and rebuilds the trees
 * from a stored strategy. Nodes are shared pointers found by address, not by id, so callers must
 * pass the very node the tree holds and not a copy of it. New nodes go to the end of a group's
 * children, except a duplicate, which follows its row. No edit here signals a change; that is left
 * to the caller.
 */
#include "strategy/editor/rule_tree_editing.h"

#include "base/json_reader.h"
#include "net/api_client.h"
#include "platform/clock.h"
#include "strategy/model/formula_text.h"
#include "strategy/model/strategy_format_error.h"
#include "text/localization.h"

#include <nlohmann/json.hpp>

namespace tavo {

namespace {

const QString kTag = QStringLiteral("StrategyEditor");

// Walks the tree recursively. A group holding a filled row, an empty row and a subgroup with one
// filled row gives 3, or 2 with filledOnly. A null node gives 0.
int countRows(const ConditionNode* node, bool filledOnly)
{
    if (!node)
        return 0;
    if (const auto* leaf = dynamic_cast<const ConditionLeaf*>(node))
        return (!filledOnly || !leaf->tokens.isEmpty()) ? 1 : 0;
    int n = 0;
    if (const auto* group = dynamic_cast<const LogicGroup*>(node))
        for (const ConditionNodePtr& child : group->children)
            n += countRows(child.get(), filledOnly);
    return n;
}

QString nowMsText()
{
    return QString::number(Clock::instance().nowMs());
}

QString nowMicrosText()
{
    return QString::number(nextNodeIdMicros());
}

// Leaves shift, mask and the dv fields at the defaults of ConditionToken, where
// makeStandaloneToken sets them itself.
ConditionToken plainToken(TokenType type, const QString& label, const QString& value)
{
    ConditionToken t;
    t.type = type;
    t.label = label;
    t.value = value;
    return t;
}

} // namespace

TokenType componentTokenKind(const StrategyComponent& component)
{
    switch (component.type) {
    case ComponentType::Indicator: return TokenType::Indicator;
    case ComponentType::Operator: return TokenType::Operator;
    default: break;
    }
    const QString& v = component.value;
    if (v == QLatin1String("+") || v == QLatin1String("-") || v == QLatin1String("*") || v == QLatin1String("/"))
        return TokenType::MathOp;
    if (v == QLatin1String("(") || v == QLatin1String(")"))
        return TokenType::Bracket;
    // Logic components would end up here as constants too, so addComponentToGroup deals with them
    // before it asks for a kind.
    return TokenType::Constant;
}

// Exact codes only: the catalogue's spelling, not what a user typed.
QString normalizedComponentValue(const QString& value)
{
    static const QList<std::pair<QString, QString>> kMap = {
        {QStringLiteral("Gt"), QStringLiteral(">")},   {QStringLiteral("Gte"), QStringLiteral(">=")},
        {QStringLiteral("Lt"), QStringLiteral("<")},   {QStringLiteral("Lte"), QStringLiteral("<=")},
        {QStringLiteral("Eq"), QStringLiteral("==")},  {QStringLiteral("NEq"), QStringLiteral("!=")},
    };
    for (const auto& [from, to] : kMap)
        if (value == from)
            return to;
    // Values outside the table pass through, so "OverUp" and "OverDown" still match the cross
    // tests that callers make on the result.
    return value;
}

int countConditionLeaves(const ConditionNode* node)
{
    return countRows(node, false);
}

int countFilledConditionLeaves(const ConditionNode* node)
{
    return countRows(node, true);
}

int countEditorRows(EditorLayout layout, const ConditionNode* node)
{
    return layout == EditorLayout::Form ? countFilledConditionLeaves(node) : countConditionLeaves(node);
}

BuyRuleStatus judgeBuyRules(EditorLayout layout, const LogicGroup& buy, bool hasRowErrors)
{
    BuyRuleStatus s;
    s.count = countEditorRows(layout, &buy);
    bool refused = false;
    // A refusal leaves the formula empty, because the assignment never happens. Exceptions of
    // other kinds go on to the caller.
    try {
        s.formula = buy.toFormulaText().trimmed();
    } catch (const FormulaTextError&) {
        refused = true;
    }
    // Errors are tested first, so a row error wins over a readable formula. The formula test
    // matters for the canvas, where a single empty row already counts as 1 but gives no usable
    // condition: that is Incomplete, not Valid. The fault field stays unset here.
    if (hasRowErrors || refused)
        s.state = BuyRuleState::Erroneous;
    else if (s.count >= 1 && !s.formula.isEmpty())
        s.state = BuyRuleState::Valid;
    else
        s.state = BuyRuleState::Incomplete;
    return s;
}

std::optional<int> nodePosition(const ConditionNode* node, const LogicGroup* parent)
{
    if (!node || !parent)
        return std::nullopt;
    for (qsizetype i = 0; i < parent->children.size(); ++i)
        if (parent->children.at(i).get() == node)
            return int(i + 1);
    return std::nullopt;
}

// Any text other than "AND" yields "AND", so toggling a group with an unknown logic type first
// makes it "AND" and then alternates.
QString oppositeLogic(const QString& logicType)
{
    return logicType == QLatin1String("AND") ? QStringLiteral("OR") : QStringLiteral("AND");
}

void toggleGroupLogic(LogicGroup& group)
{
    group.logicType = oppositeLogic(group.logicType);
}

// The value must already be normalised. It alone decides the mask and the 缩量 label; the component
// contributes just its label, and component.value is not read.
ConditionToken makeStandaloneToken(const StrategyComponent& component, const QString& value, TokenType kind)
{
    ConditionToken t;
    t.type = kind;
    t.label = localizeText(value == QLatin1String("YdTags") ? QStringLiteral("缩量") : component.label);
    t.value = value;
    t.shift = 0;
    t.tagMask = value == QLatin1String("DvHistory") ? 2 : value == QLatin1String("YdTags") ? 1 : 0;
    t.dvDays = kDefaultDvDays;
    t.dvOp = QStringLiteral(">=");
    return t;
}

ConditionNodePtr addComponentToGroup(const StrategyComponent& component, LogicGroup& group)
{
    const QString n = QString::number(group.children.size());
    if (component.type == ComponentType::Logic || component.type == ComponentType::LogicGroup) {
        // Any value other than these two makes an "AND" group.
        const bool isOr = component.value == QLatin1String("GROUP_OR") || component.value == QLatin1String("OR");
        auto made = LogicGroup::init(QStringLiteral("logic_") + nowMsText() + QLatin1Char('_') + n,
                                     isOr ? QStringLiteral("OR") : QStringLiteral("AND"));
        group.children.append(made);
        return made;
    }
    const TokenType kind = componentTokenKind(component);
    const QString value = normalizedComponentValue(component.value);
    QList<ConditionToken> tokens;
    // The row is new and therefore empty, so a cross always brings MA5 and MA20 along;
    // insertComponentBlocks does so only when its row has no blocks.
    if (value == QLatin1String("OverUp") || value == QLatin1String("OverDown")) {
        tokens << plainToken(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5"))
               << plainToken(TokenType::Operator, value == QLatin1String("OverUp") ? QStringLiteral("金叉") : QStringLiteral("死叉"), value)
               << plainToken(TokenType::Indicator, QStringLiteral("MA20"), QStringLiteral("MA20"));
    } else {
        tokens << makeStandaloneToken(component, value, kind);
    }
    auto row = ConditionLeaf::create(QStringLiteral("cond_") + nowMsText() + QLatin1Char('_') + n, std::move(tokens));
    group.children.append(row);
    return row;
}

// The picked row goes in as the same object, not a copy, and is not taken out of a group that
// already holds it. A caller moving a row from elsewhere in the tree has to remove it there, or it
// hangs in two places.
LogicGroupPtr appendBranchGroup(LogicGroup& root, const ConditionLeafPtr& picked)
{
    const QString id = QStringLiteral("logic_") + nowMsText() + QLatin1Char('_') + QString::number(root.children.size());
    QList<ConditionNodePtr> children;
    if (picked)
        children << picked;
    auto made = LogicGroup::init(id, oppositeLogic(root.logicType), std::move(children));
    root.children.append(made);
    return made;
}

// The canvas count rises at once with this row; the form count ignores it until it holds a token.
ConditionLeafPtr appendEmptyRow(LogicGroup& group)
{
    auto row = ConditionLeaf::create(QStringLiteral("cond_") + nowMicrosText(), {});
    group.children.append(row);
    return row;
}

LogicGroupPtr appendSubGroup(LogicGroup& group)
{
    auto made = LogicGroup::init(QStringLiteral("logic_") + nowMicrosText(), oppositeLogic(group.logicType));
    group.children.append(made);
    return made;
}

ConditionLeafPtr duplicateRowIn(const ConditionLeaf& row, LogicGroup& parent)
{
    ConditionLeafPtr copy = copyLeafWithPrefix(row, QStringLiteral("dup_") + nowMicrosText());
    // nodePosition counts from 1, so its result is already the index just behind the row: the row
    // at index 2 gives 3, and the copy goes in there.
    const std::optional<int> at = nodePosition(&row, &parent);
    if (at)
        parent.children.insert(*at, copy);
    else
        parent.children.append(copy);
    return copy;
}

// Looks at direct children only, not deeper. The node is released with its list entry unless
// someone else holds a pointer to it.
bool removeChild(LogicGroup& parent, const ConditionNode* node)
{
    for (qsizetype i = 0; i < parent.children.size(); ++i) {
        if (parent.children.at(i).get() == node) {
            parent.children.removeAt(i);
            return true;
        }
    }
    return false;
}

bool subtreeContains(const ConditionNode* node, const LogicGroup* group)
{
    if (!node || !group)
        return false;
    // A group counts as containing itself, so the answer is also true when a group is dropped onto
    // itself.
    if (node == group)
        return true;
    const auto* g = dynamic_cast<const LogicGroup*>(node);
    if (!g)
        return false;
    for (const ConditionNodePtr& child : g->children)
        if (subtreeContains(child.get(), group))
            return true;
    return false;
}

// Does not check for cycles: the caller asks subtreeContains(node, &group) first, since a group
// moved below itself would leave the tree and hold itself. The node argument should be the
// caller's own pointer rather than a reference into parent.children, because that list changes
// before the append. With the same group as parent and target, the node becomes the last child.
bool moveNode(const ConditionNodePtr& node, LogicGroup& parent, LogicGroup& group)
{
    if (!node || !removeChild(parent, node.get()))
        return false;
    group.children.append(node);
    return true;
}

void clearGroup(LogicGroup& root)
{
    root.children.clear();
}

EditorTreesLoad loadEditorRuleTrees(const StrategyRecord& strategy)
{
    EditorTreesLoad out;
    // The loader reads every tree at once; each is read alone here so one bad tree spares the rest.
    StrategyRecord headerOnly = strategy;
    // Without uiMeta the shared loader meets no stored tree, so it cannot fail on a bad one.
    headerOnly.uiMeta.reset();
    out.loaded = loadRuleTreesFromStrategy(headerOnly);
    // Both settings are read from the full record, because headerOnly no longer has its uiMeta.
    out.loaded.radarInterval = radarIntervalOf(strategy);
    out.loaded.pinnedToHome = strategy.isPinnedToHome();
    if (!strategy.uiMeta)
        return out;
    const JsonReader meta(*strategy.uiMeta);
    for (RuleSet set : kRuleSets) {
        const Json* stored = meta.find(ruleSetMetaKey(set));
        // A set without a stored tree keeps the root the loader gave it above.
        if (!stored)
            continue;
        // The root is assigned as the last step of either branch, so an exception leaves the
        // earlier root in place and the loop goes on to the next set.
        try {
            ConditionNodePtr node = ConditionNode::fromJson(*stored, ruleSetIdPrefix(set));
            if (auto group = std::dynamic_pointer_cast<LogicGroup>(node)) {
                out.loaded.trees.root(set) = std::move(group);
            } else {
                LogicGroupPtr root = emptyRoot(set);
                root->children.append(node);
                out.loaded.trees.root(set) = std::move(root);
            }
        } catch (const std::exception& e) {
            out.unreadable = true;
            logErrorWithTag(QStringLiteral("规则树无法读取 (") + QString::fromLatin1(ruleSetMetaKey(set)) + QStringLiteral(", sid ")
                                + QString::number(strategy.sid) + QStringLiteral("): ") + QString::fromUtf8(e.what()),
                            kTag);
        }
    }
    return out;
}

QString unreadableTreesWarning()
{
    return QStringLiteral("部分已保存的条件无法读取，已按空条件打开");
}

} // namespace tavo
