/*
 * Supplies the choices that the block dialogs offer and writes the chosen result into the token.
 * Each dialog pairs readers, which list catalogue entries or turn typed text into a value, with a
 * writer that sets the token's fields. Typed text that is not acceptable yields nothing, so the
 * caller can leave the token as it was.
 */
#include "strategy/conditions/block_attribute_edits.h"

#include "strategy/model/semantic_condition.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavo {

namespace {
bool isCrossOperatorValue(const QString& code)
{
    return code == QLatin1String("OverUp") || code == QLatin1String("OverDown");
}
} // namespace

const QList<BlockOffsetChoice>& blockOffsetChoices()
{
    static const QList<BlockOffsetChoice> choices{
        {0, QStringLiteral("当天 (T0)")},   {1, QStringLiteral("昨日 (T1)")}, {2, QStringLiteral("前日 (T2)")},
        {3, QStringLiteral("大前日 (T3)")}, {4, QStringLiteral("前4日 (T4)")},
    };
    return choices;
}

bool isCrossFamily(const ConditionToken& token)
{
    return isCrossOperatorValue(token.value);
}

QString quickSwitchTitle(bool crossFamily)
{
    return crossFamily ? QStringLiteral("快捷切换交叉关系") : QStringLiteral("快捷切换比较运算符");
}

QList<StrategyComponent> quickSwitchOptions(const ConditionToken& token)
{
    const bool cross = isCrossFamily(token);
    QList<StrategyComponent> out;
    // Comparing the test's result with cross splits the operators into two groups: a cross token
    // gets only crosses, and any other token gets all the rest.
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Operator && isCrossOperatorValue(c.value) == cross)
            out << c;
    return out;
}

bool quickSwitchHolds(const ConditionToken& token, const StrategyComponent& entry)
{
    // Only the entry is normalised, because applyQuickSwitch stores codes in tokens already
    // normalised.
    return token.value == normalizeOperatorCode(entry.value);
}

void applyQuickSwitch(ConditionToken& token, const StrategyComponent& entry)
{
    token.label = localizeText(entry.label);
    token.value = normalizeOperatorCode(entry.value);
}

std::optional<StrategyComponent> indicatorAttributeEntry(const ConditionToken& token)
{
    const StrategyComponent* entry = StrategySchema::findByValue(token.value);
    if (!entry || entry->category.isEmpty())
        return std::nullopt;
    // Returns a copy, so the caller holds no pointer into the catalogue.
    return *entry;
}

QStringList indicatorAttributeCategories()
{
    QStringList out;
    for (const StrategyComponent& c : StrategySchema::components()) {
        if (c.type != ComponentType::Indicator)
            continue;
        const QString category = localizeText(c.category);
        // Duplicates are judged by the localised text, so categories that read the same are
        // merged. indicatorsInCategory compares the same localised text and must keep doing so to
        // find the entries of each name listed here.
        if (!out.contains(category))
            out << category;
    }
    return out;
}

QList<StrategyComponent> indicatorsInCategory(const QString& localisedCategory)
{
    QList<StrategyComponent> out;
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Indicator && localizeText(c.category) == localisedCategory)
            out << c;
    return out;
}

std::optional<int> manualShiftOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    // A number too large for int fails the conversion and gives nothing, while one that fits but
    // exceeds the maximum shift is cut down to it.
    if (!ok || n < 0)
        return std::nullopt;
    return std::min(n, StrategySchema::maxSupportedShift());
}

void applyIndicatorEntry(ConditionToken& token, const StrategyComponent& entry)
{
    token.label = localizeText(entry.label);
    token.value = entry.value;
}

QString valueEditorStartText(const ConditionToken& token)
{
    const QString placeholder = QStringLiteral("自定义数值");
    if (token.label == placeholder || token.label == localizeText(placeholder))
        return QString();
    return token.label;
}

std::optional<QString> constantTextOf(const QString& typed)
{
    bool ok = false;
    const double v = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    if (v == 0)
        return QStringLiteral("0"); // also for -0
    // The shortest fixed form that reads back as v: whole numbers without a point, no exponent.
    char buffer[400];
    // "3.50" becomes "3.5" and "1e3" becomes "1000". The longest fixed forms of a double take well
    // over 300 characters, which is why the buffer is so large.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    // to_chars writes no terminating zero, so the length has to be passed.
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

int tagDialogMask(const ConditionToken& token)
{
    return token.tagMask < 1 ? 1 : token.tagMask;
}

int toggledTagMask(int mask, int bit)
{
    const int n = mask ^ bit;
    // With mask 5, tapping 1 leaves 4. With mask 4, tapping 4 would leave 0, so 4 is returned and
    // the last tag stays selected.
    return n <= 0 ? bit : n;
}

void applyTagMask(ConditionToken& token, int mask)
{
    // Mask and label are written together, so the stored text keeps matching the bits.
    token.tagMask = mask;
    token.label = signalTagMaskLabel(mask);
}

QString tagListHeader(int tagCount)
{
    return localizeText(QStringLiteral("特征形态列表")) + QStringLiteral(" (") + QString::number(tagCount)
         + localizeText(QStringLiteral("种 · 可多选组合")) + QStringLiteral(")");
}

} // namespace tavo
