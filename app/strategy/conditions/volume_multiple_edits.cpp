/*
 * Reads, checks and writes the numbers of a volume-multiple block for its editor. An edit opens
 * with volumeFieldValue(), passes the typed text through readVolumeEntry() and stores an accepted
 * number with writeVolumeField(). The block has no fields of its own for this: it borrows dvDays,
 * tagMask and dvOp of the token.
 */
#include "strategy/conditions/volume_multiple_edits.h"

#include "text/localization.h"

#include <algorithm>

namespace tavo {

int volumeWindowOf(const ConditionToken& token)
{
    return token.dvDays == 0 ? kDefaultDvDays : token.dvDays;
}

int volumeCountOf(const ConditionToken& token)
{
    return token.tagMask == 0 ? 2 : token.tagMask;
}

QString volumeComparatorOf(const ConditionToken& token)
{
    return token.dvOp.isEmpty() ? QStringLiteral(">=") : token.dvOp;
}

bool volumeBlockStandsAlone(const ConditionLeaf& row)
{
    // Only Operator tokens count; a row with none, even an empty one, gives true.
    return std::none_of(row.tokens.cbegin(), row.tokens.cend(), [](const ConditionToken& t) { return t.type == TokenType::Operator; });
}

const QList<CountRelationOption>& countRelationOptions()
{
    static const QList<CountRelationOption> options{
        {QStringLiteral(">="), QStringLiteral("大于等于 (>=)")}, {QStringLiteral(">"), QStringLiteral("大于 (>)")},
        {QStringLiteral("=="), QStringLiteral("等于 (==)")},     {QStringLiteral("<="), QStringLiteral("小于等于 (<=)")},
        {QStringLiteral("<"), QStringLiteral("小于 (<)")},       {QStringLiteral("!="), QStringLiteral("不等于 (!=)")},
    };
    return options;
}

QString countRelationToolTip()
{
    return localizeText(QStringLiteral("点击切换比较关系 (大于等于 / 大于 / 等于 / 小于等于 / 小于 / 不等于)"));
}

VolumeFieldSpec volumeFieldSpec(VolumeField field)
{
    if (field == VolumeField::Window)
        return {QStringLiteral("修改统计周期 (1~60)"), QStringLiteral("输入 1~60 之间的整数"), {5, 10, 20, 30, 60}, QString()};
    return {QStringLiteral("修改倍量次数"), QStringLiteral("输入大于 0 的整数"), {1, 2, 3, 5, 8}, QStringLiteral("次")};
}

int volumeFieldValue(const ConditionToken& token, VolumeField field)
{
    return field == VolumeField::Window ? volumeWindowOf(token) : volumeCountOf(token);
}

VolumeEntry readVolumeEntry(VolumeField field, const QString& text)
{
    bool ok = false;
    // Blanks around the number are dropped, so " 20 " gives 20. Empty text, "12.5" and numbers too
    // large for an int clear ok and get the same warning as 0.
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok || n < 1)
        return {std::nullopt, localizeText(QStringLiteral("请输入大于 0 的有效整数"))};
    // 60 passes and 61 is refused; a count has no such upper limit.
    if (field == VolumeField::Window && n > kMaxVolumeWindow)
        return {std::nullopt, localizeText(QStringLiteral("统计周期不能超过 60"))};
    return {n, QString()};
}

// Stores the value unchecked, so pass one that readVolumeEntry() accepted. A 0 would read back as
// the default.
void writeVolumeField(ConditionToken& token, VolumeField field, int value)
{
    if (field == VolumeField::Window)
        token.dvDays = value;
    else
        token.tagMask = value;
}

} // namespace tavo
