/*
 * Holds the fixed day-offset chips in one static list, ordered so that position and shift agree.
 */
#include "strategy/conditions/day_offset_choices.h"

namespace tavo {

const QList<DayOffsetChoice>& dayOffsetChoices()
{
    static const QList<DayOffsetChoice> choices{
        {0, QStringLiteral("当天")},   {1, QStringLiteral("昨日(T-1)")}, {2, QStringLiteral("前日(T-2)")},
        {3, QStringLiteral("大前日")}, {4, QStringLiteral("前4日")},
    };
    return choices;
}

} // namespace tavo
