#pragma once
// The day offsets a picker offers as chips: 0 (the evaluated day) to 4 trading days earlier.
#include <QList>
#include <QString>

namespace tavo {

struct DayOffsetChoice {
    int shift = 0;
    QString text; // simplified Chinese; localised where shown
};

// 0 "当天", 1 "昨日(T-1)", 2 "前日(T-2)", 3 "大前日", 4 "前4日".
const QList<DayOffsetChoice>& dayOffsetChoices();

} // namespace tavo
