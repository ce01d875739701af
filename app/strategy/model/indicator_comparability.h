#pragma once
// Whether two indicators may be crossed or compared in one sentence: the same cross family
// (moving averages with the prices that declare it), else the same catalogue category.
#include "strategy/model/strategy_component.h"

#include <QString>
#include <optional>

namespace tavo {

// MA or EMA followed by digits, exactly and case-sensitively ("MA20", "EMA5"; not "ma5", "MA").
bool isMovingAverageCode(const QString& code);

// The entry's cross group, else "price_ma" for a moving-average code; nothing for a boolean entry.
std::optional<QString> indicatorFamily(const QString& code, const StrategyComponent* entry);
// The entry's category (possibly empty) for a number entry, "均线" for a moving-average code
// missing from the catalogue; nothing for a boolean entry or an unknown code.
std::optional<QString> indicatorGroup(const QString& code, const StrategyComponent* entry);

// False for an empty code and for one indicator against itself on the same day. The entries are
// the last indicator entries of the catalogue with those codes.
bool indicatorsComparable(const QString& leftCode, int leftOffset, const QString& rightCode, int rightOffset);

} // namespace tavo
