/*
 * Produces the texts and colours for a row of condition blocks and reorders the row. The text and
 * colour functions only read their arguments, while moveBlock edits the caller's list in place.
 */
#include "strategy/conditions/assembled_blocks.h"

#include "strategy/model/semantic_condition.h"
#include "text/localization.h"

namespace tavo {

QString selectedBlockLabel(const ConditionToken& token)
{
    // Leaves early, so operators, brackets and constants never get the day suffix, whatever their
    // shift.
    if (token.type != TokenType::Indicator)
        return token.label;
    QString text;
    if (token.value == QLatin1String("YdTags")) {
        text = localizeText(QStringLiteral("异动")) + QLatin1Char(':') + signalTagMaskLabel(token.tagMask > 0 ? token.tagMask : 1);
    } else if (token.value == QLatin1String("DvHistory")) {
        const int days = token.dvDays > 0 ? token.dvDays : kDefaultDvDays;
        // For DvHistory, tagMask holds the number of times and not a set of bits. Zero is a valid
        // count and is kept; only a negative value becomes 2.
        const int count = token.tagMask < 0 ? 2 : token.tagMask;
        text = QString::number(days) + localizeText(QStringLiteral("天倍量")) + token.dvOp + QString::number(count)
             + localizeText(QStringLiteral("次"));
    } else {
        text = token.label;
    }
    // A shift of 2 adds "[T-2]"; zero or less adds nothing.
    if (token.shift > 0)
        text += QStringLiteral("[T-%1]").arg(token.shift);
    return text;
}

QColor blockKindColor(TokenType type, const QColor& accent)
{
    switch (type) {
    case TokenType::Indicator:
        return accent;
    case TokenType::Operator:
        return QColor::fromRgba(0xFFFFA000);
    case TokenType::MathOp:
        return QColor::fromRgba(0xFFE040FB);
    case TokenType::Bracket:
        return QColor::fromRgba(0xFF607D8B);
    case TokenType::Constant:
        return QColor::fromRgba(0xFF009688);
    }
    // Reached only by a value outside the enumerators above. With no default case, compilers can
    // warn when a new kind is left out.
    return accent;
}

QString assembledBlocksHeading(int count)
{
    if (count <= 0)
        return localizeText(QStringLiteral("请从下方点选积木拼装条件（支持长按积木拖动排序）"));
    return localizeText(QStringLiteral("已选积木")) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(") · ")
         + localizeText(QStringLiteral("长按可拖动调整位置"));
}

QString assembleConfirmText(int count)
{
    if (count <= 0)
        return localizeText(QStringLiteral("请先点选上方积木组件"));
    return localizeText(QStringLiteral("确认添加此条件")) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(' ')
         + localizeText(QStringLiteral("个组件")) + QLatin1Char(')');
}

bool moveBlock(QList<ConditionToken>& blocks, int from, int to)
{
    const int n = int(blocks.size());
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return false;
    ConditionToken moved = blocks.takeAt(from);
    // The list is one shorter now, but to is still a valid position: with three blocks, moving 0
    // onto 2 inserts at index 2 of a two-block list, which appends.
    blocks.insert(to, std::move(moved));
    return true;
}

} // namespace tavo
