/*
 * Turns condition trees into Chinese sentences by recursion. conditionNodeText hands a leaf to
 * leafText and a group to groupText, which calls conditionNodeText again for its children one
 * level deeper. A leaf is first read as a SemanticCondition; semanticRowText has a fixed sentence
 * for the recognised shapes and falls back to the row's own tokens for a custom expression. The
 * text of noConditionText is also the marker by which groupText drops children without a
 * condition, so both sides have to take it from that one function.
 */
#include "strategy/editor/condition_text.h"

#include <QStringBuilder>
#include <QStringList>
#include <algorithm>

namespace tavo {

namespace {

QString tokenText(const ConditionToken& t, bool leafHasOperator)
{
    // The day prefix stands before each of the forms below. With shift 1, dvDays 20, an empty dvOp
    // and tagMask 0, a DvHistory token in a row without an operator reads 昨日20天内倍量>=2次.
    const QString prefix = dayOffsetText(t.shift);
    if (t.value == QLatin1String("YdTags"))
        return prefix + QStringLiteral("异动[") + signalTagMaskLabel(t.tagMask == 0 ? 1 : t.tagMask) + QLatin1Char(']');
    if (t.value == QLatin1String("DvHistory")) {
        const int days = t.dvDays == 0 ? kDefaultDvDays : t.dvDays;
        // With a comparator of its own in the row, the count is compared by the next tokens.
        if (leafHasOperator)
            return prefix + QString::number(days) + QStringLiteral("天倍量次数");
        // For this token tagMask carries the number of times, not a set of tags, and 0 stands for
        // 2.
        return prefix + QString::number(days) + QStringLiteral("天内倍量") + (t.dvOp.isEmpty() ? QStringLiteral(">=") : t.dvOp)
            + QString::number(t.tagMask == 0 ? 2 : t.tagMask) + QStringLiteral("次");
    }
    return prefix + t.label;
}

QString customText(const ConditionLeaf& leaf)
{
    // Settled over the whole row before the first token is written, because the comparator may
    // come after the count whose wording depends on it.
    const bool hasOperator = std::any_of(leaf.tokens.cbegin(), leaf.tokens.cend(),
                                         [](const ConditionToken& t) { return t.type == TokenType::Operator; });
    QStringList parts;
    parts.reserve(leaf.tokens.size());
    for (const ConditionToken& t : leaf.tokens)
        parts << tokenText(t, hasOperator);
    return parts.join(QLatin1Char(' '));
}

QString leafText(const ConditionLeafPtr& leaf)
{
    return semanticRowText(SemanticCondition::fromLeaf(leaf));
}

QString groupText(const LogicGroup& group, int depth)
{
    // Any logicType other than AND is joined as "or".
    const QString separator = group.logicType == QLatin1String("AND") ? QStringLiteral(" 且 ") : QStringLiteral(" 或 ");
    const QString none = noConditionText();
    QStringList parts;
    for (const ConditionNodePtr& child : group.children) {
        const QString t = conditionNodeText(child, depth + 1);
        // Dropped before the parts are counted, so an empty row neither leaves a dangling
        // separator nor causes brackets.
        if (t != none)
            parts << t;
    }
    if (parts.isEmpty())
        return none;
    // A sole remaining part gets no brackets from this level. A nested group with two conditions
    // has already added its own at depth 1, so a root holding that group and an empty row gives (A
    // 或 B).
    if (parts.size() == 1)
        return parts.first();
    const QString joined = parts.join(separator);
    return depth >= 1 ? QLatin1Char('(') + joined + QLatin1Char(')') : joined;
}

} // namespace

QString noConditionText()
{
    return QStringLiteral("（无条件）");
}

QString dayOffsetText(int days)
{
    switch (days) {
    case 1:
        return QStringLiteral("昨日");
    case 2:
        return QStringLiteral("前日");
    case 3:
        return QStringLiteral("大前日");
    default:
        break;
    }
    // Zero and negative offsets both give no prefix; 4 and above are written with the number, as
    // in 前4日.
    if (days <= 0)
        return {};
    return QStringLiteral("前") + QString::number(days) + QStringLiteral("日");
}

QString semanticRowText(const SemanticCondition& c)
{
    // Each sentence is written in one piece: a tree's rows are read for every summary a list shows.
    // (The builder keeps references: every part is a named text or lives to the end of the return.)
    const QString leftDay = dayOffsetText(c.leftShift);
    const QString rightDay = dayOffsetText(c.rightShift);
    const QString rightLabel = c.rightLabel.value_or(QString());
    const QLatin1Char space(' ');
    switch (c.type) {
    case SemanticConditionType::IndicatorCross:
        // Only OverUp reads as an upward cross; every other code in this case takes the downward
        // wording.
        return leftDay % c.leftLabel % space
            % (c.operatorCode == QLatin1String("OverUp") ? QStringLiteral("向上穿过(金叉)") : QStringLiteral("向下穿过(死叉)"))
            % space % rightDay % rightLabel;
    case SemanticConditionType::IndicatorCompareIndicator:
        return leftDay % c.leftLabel % space % c.operatorLabel % space % rightDay % rightLabel;
    case SemanticConditionType::IndicatorCompareConstant:
        // The right side is a plain number here, so rightShift is not shown.
        return leftDay % c.leftLabel % space % c.operatorLabel % space % c.constantValue.value_or(QString());
    case SemanticConditionType::IndicatorScaledCompare:
        return leftDay % c.leftLabel % space % c.operatorLabel % space % rightDay % rightLabel % QStringLiteral(" 的 ") % c.scaleFactor.value_or(QString())
            % QStringLiteral(" 倍");
    case SemanticConditionType::TagMask:
        return leftDay % QStringLiteral("异动标签 包含 ") % signalTagMaskLabel(c.tagMask);
    case SemanticConditionType::DvHistory:
        return leftDay % QString::number(c.windowDays) % QStringLiteral("天内倍量次数 ")
            % (c.operatorCode.isEmpty() ? QStringLiteral(">=") : c.operatorCode) % space % QString::number(c.times)
            % QStringLiteral("次");
    case SemanticConditionType::CustomExpression:
        break;
    }
    // A custom expression is spelled out token by token from the row kept in the reading. Without
    // that row the result is an empty string, not the text of noConditionText.
    return c.leaf ? customText(*c.leaf) : QString();
}

QString conditionNodeText(const ConditionNodePtr& node, int depth)
{
    if (!node)
        return noConditionText();
    if (node->isLeaf()) {
        // The leaf is already shared, so its pointer is passed on and the copy made by the
        // reference overload is avoided; groups go through that overload.
        auto leaf = std::static_pointer_cast<ConditionLeaf>(node);
        return leaf->tokens.isEmpty() ? noConditionText() : leafText(leaf);
    }
    return conditionNodeText(*node, depth);
}

QString conditionNodeText(const ConditionNode& node, int depth)
{
    if (node.isLeaf()) {
        const auto& leaf = static_cast<const ConditionLeaf&>(node);
        // The reading keeps its row: a copy of the tokens (shared, not duplicated).
        return leaf.tokens.isEmpty() ? noConditionText() : leafText(std::make_shared<ConditionLeaf>(leaf));
    }
    const auto* group = dynamic_cast<const LogicGroup*>(&node);
    if (!group || group->children.isEmpty())
        return noConditionText();
    return groupText(*group, depth);
}

} // namespace tavo
