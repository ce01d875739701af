#pragma once
// One column of a board table: its title, its share of the row width, how the title is aligned
// and, for a few columns, a formula shown as written when the pointer rests on the title.
#include <QString>

namespace tavo {

enum class BoardColumnAlign { Left, Centre, Right };

struct BoardTableColumn {
    QString label; // simplified Chinese, shown through localizeText
    int flex = 1;
    BoardColumnAlign alignment = BoardColumnAlign::Left;
    QString formulaTooltip; // empty: none

    bool operator==(const BoardTableColumn&) const = default;
};

} // namespace tavo
