/*
 * Keeps the dragged width of the list column within its limits and tells widgets about each
 * change. Drag steps only touch UserData; the value reaches the preferences store when the drag is
 * committed, and a reset runs through the same commit.
 */
#include "store/strategy_list_width.h"

#include "store/preferences.h"
#include "store/user_data.h"

#include <algorithm>

namespace tavo {

namespace {
const QString kStrategyListWidthKey = QStringLiteral("global_strategy_list_width");
}

void adjustStrategyListWidth(double delta)
{
    const double next = UserData::strategyListWidth + delta;
    // The negated range test also drops NaN, for which each comparison is false. At 275, a step of
    // +10 gives 285 and the width stays 275.
    if (!(next >= kStrategyListMinWidth && next <= kStrategyListMaxWidth))
        return;
    UserData::strategyListWidth = next;
    UserData::displayRevision().bump();
}

void commitStrategyListWidth()
{
    double w = UserData::strategyListWidth;
    if (!(w == w)) // NaN from a bad stored value counts as the minimum
        w = kStrategyListMinWidth;
    UserData::strategyListWidth = std::clamp(w, kStrategyListMinWidth, kStrategyListMaxWidth);
    writeDoublePreference(kStrategyListWidthKey, UserData::strategyListWidth);
    UserData::displayRevision().bump();
}

void resetStrategyListWidth()
{
    UserData::strategyListWidth = kStrategyListMinWidth;
    commitStrategyListWidth();
}

} // namespace tavo
