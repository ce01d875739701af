#pragma once
// How a board table lays its entries out: one column of rows, or two halves side by side when the
// width inside the card's border allows. Pure functions of the width and the count.
#include <QList>

namespace tavo {

// The card's border on each side, and the inner width from which two halves fit.
inline constexpr double kBoardCardBorder = 0.8;
inline constexpr double kBoardWideInnerWidth = 960;

// Two halves when the card's width less its border on both sides is at least 960 and there are
// at least two entries.
bool boardTableIsWide(double cardWidth, int entries);

// One item of the list: a row (right is -1), or in the wide layout a pair of entries 2k and
// 2k + 1; the right entry of an odd last pair is -1 and its cell stays empty.
struct BoardTableItem {
    int left = 0;
    int right = -1;
    bool operator==(const BoardTableItem&) const = default;
};

// The items in order: n rows, or ceil(n / 2) pairs.
QList<BoardTableItem> boardTableItems(int entries, bool wide);

} // namespace tavo
