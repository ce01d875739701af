/*
 * Decides how a list and its detail share the available space. Narrow windows leave early with the
 * list alone, and a horizontal fold is settled before any vertical one is looked at.
 */
#include "widgets/list_detail_arrangement.h"

#include <algorithm>
#include <cmath>

namespace tavo {

ListDetailArrangement ListDetailArrangement::arrange(const LayoutContext& context, double availableWidth,
                                                     double preferredListWidth)
{
    ListDetailArrangement a;
    if (!prefersWideLayout(context))
        return a;

    if (const auto fold = findHorizontalFold(context)) {
        a.mode = Mode::Stacked;
        a.gap = std::max(0.0, fold->bounds.height());
        return a;
    }

    a.mode = Mode::Row;
    const double screenWidth = context.windowSize.width();
    const double w = std::isfinite(availableWidth) ? availableWidth : screenWidth;
    const auto fold = findVerticalFold(context);
    std::optional<double> foldPosition;
    if (fold) {
        // The layout is taken to end at the window's right edge: whatever lies to its left
        // shifts the fold's position inside it.
        const double p = fold->bounds.left() - std::max(0.0, screenWidth - w);
        // With a window of 1200, 1000 available and a fold at 600, the position is 600 - 200 =
        // 400, which lies between 220 and 780 and becomes the list width.
        if (p > kFoldMargin && p < w - kFoldMargin)
            foldPosition = p;
        a.gap = std::max(0.0, fold->bounds.width());
    }
    // Without a usable fold, 600 available gives 276 and 500 gives 250 after clamping, or the
    // preferred width if that is smaller.
    if (foldPosition)
        a.listWidth = *foldPosition;
    else if (w < kCompactWidth)
        a.listWidth = std::min(preferredListWidth, std::clamp(kCompactShare * w, kCompactMinList, kCompactMaxList));
    else
        a.listWidth = preferredListWidth;
    return a;
}

} // namespace tavo
