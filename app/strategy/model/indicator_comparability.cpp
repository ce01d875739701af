/*
 * Decides whether two indicator codes may be paired. indicatorsComparable looks up both catalogue
 * entries in one pass, then compares their families and, if these do not settle it, their groups.
 * A code without an entry is passed on as null, so a moving average absent from the catalogue can
 * still be placed by its code alone.
 */
#include "strategy/model/indicator_comparability.h"

#include "strategy/model/strategy_schema.h"

#include <QRegularExpression>

namespace tavo {

bool isMovingAverageCode(const QString& code)
{
    static const QRegularExpression re(QStringLiteral("^(MA|EMA)[0-9]+$"));
    return re.match(code).hasMatch();
}

std::optional<QString> indicatorFamily(const QString& code, const StrategyComponent* entry)
{
    if (entry && entry->isBoolean())
        return std::nullopt;
    // An empty cross group counts as none, so EMA5 with an empty one still gets "price_ma" below.
    if (entry && entry->crossGroup && !entry->crossGroup->isEmpty())
        return *entry->crossGroup;
    if (isMovingAverageCode(code))
        return QStringLiteral("price_ma");
    return std::nullopt;
}

std::optional<QString> indicatorGroup(const QString& code, const StrategyComponent* entry)
{
    if (!entry)
        return isMovingAverageCode(code) ? std::optional<QString>(QStringLiteral("均线")) : std::nullopt;
    if (entry->isBoolean())
        return std::nullopt;
    return entry->category;
}

bool indicatorsComparable(const QString& leftCode, int leftOffset, const QString& rightCode, int rightOffset)
{
    if (leftCode.isEmpty() || rightCode.isEmpty())
        return false;
    // The same code on different days passes: MA5 at offset 0 may meet MA5 at offset 1.
    if (leftCode == rightCode && leftOffset == rightOffset)
        return false;
    const StrategyComponent* left = nullptr;
    const StrategyComponent* right = nullptr;
    // The whole catalogue: a later entry with the same code replaces an earlier one.
    for (const StrategyComponent& c : StrategySchema::components()) {
        if (c.type != ComponentType::Indicator)
            continue;
        if (c.value == leftCode)
            left = &c;
        if (c.value == rightCode)
            right = &c;
    }
    const auto lf = indicatorFamily(leftCode, left);
    const auto rf = indicatorFamily(rightCode, right);
    // Both must have a value: two codes without a family do not match here.
    if (lf && rf && *lf == *rf)
        return true;
    const auto lg = indicatorGroup(leftCode, left);
    const auto rg = indicatorGroup(rightCode, right);
    return lg && rg && *lg == *rg;
}

} // namespace tavo
