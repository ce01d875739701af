/*
 * Settles whether a board shows one column or two halves, then turns the entry count into items
 * that hold entry indices.
 */
#include "market/boards/board_table_layout.h"

namespace tavo {

bool boardTableIsWide(double cardWidth, int entries)
{
    // With 0.8 of border per side the card must be about 961.6 wide.
    return entries >= 2 && cardWidth - 2 * kBoardCardBorder >= kBoardWideInnerWidth;
}

QList<BoardTableItem> boardTableItems(int entries, bool wide)
{
    QList<BoardTableItem> out;
    if (entries <= 0)
        return out;
    if (!wide) {
        out.reserve(entries);
        for (int i = 0; i < entries; ++i)
            out.append({i, -1});
        return out;
    }
    out.reserve((entries + 1) / 2);
    // Five entries give (0, 1), (2, 3), (4, -1).
    for (int k = 0; 2 * k < entries; ++k)
        out.append({2 * k, 2 * k + 1 < entries ? 2 * k + 1 : -1});
    return out;
}

} // namespace tavo
