/*
 * Changes the list width in UserData step by step during a drag, then clamps and saves it when the
 * drag ends; a reset goes through the same commit.
 */
#include "store/stock_list_width.h"

#include "store/preferences.h"
#include "store/user_data.h"

#include <algorithm>

namespace tavo {

namespace {
const QString kStockListWidthKey = QStringLiteral("global_stock_list_width");
}

void adjustStockListWidth(double delta)
{
    const double next = UserData::stockListWidth + delta;
    // At 300 a step of 30 would give 330 and is dropped. The negated form also drops NaN, for
    // which both comparisons are false.
    if (!(next >= kStockListMinWidth && next <= kStockListMaxWidth))
        return;
    UserData::stockListWidth = next;
    UserData::displayRevision().bump();
}

void commitStockListWidth()
{
    double w = UserData::stockListWidth;
    // std::clamp would pass NaN through, so it has to be replaced first.
    if (!(w == w)) // NaN from a bad stored value counts as the minimum
        w = kStockListMinWidth;
    UserData::stockListWidth = std::clamp(w, kStockListMinWidth, kStockListMaxWidth);
    writeDoublePreference(kStockListWidthKey, UserData::stockListWidth);
    UserData::displayRevision().bump();
}

void resetStockListWidth()
{
    UserData::stockListWidth = kStockListMinWidth;
    commitStockListWidth();
}

} // namespace tavo
