#pragma once
// How a list and the detail of its selected item share a page: the list alone on a narrow
// window, stacked around a horizontal fold, otherwise side by side with the list column sized
// by the available width or by a vertical fold.
#include "widgets/responsive_layout.h"

namespace tavo {

struct ListDetailArrangement {
    enum class Mode { ListOnly, Stacked, Row };

    static constexpr double kDividerThickness = 1;
    // Below this available width the list column shrinks to 46 % of it, held within 250..300.
    static constexpr double kCompactWidth = 680;
    static constexpr double kCompactShare = 0.46;
    static constexpr double kCompactMinList = 250;
    static constexpr double kCompactMaxList = 300;
    // A vertical fold places the split only with this much room on either side of it.
    static constexpr double kFoldMargin = 220;

    Mode mode = Mode::ListOnly;
    // The list column of a row.
    double listWidth = 0;
    // What separates the two parts: the fold's extent across the split, or 0 for a divider.
    double gap = 0;

    bool hasDivider() const { return mode != Mode::ListOnly && gap <= 0; }
    // The extent between the two parts: the gap, or the divider's thickness.
    double separation() const { return mode == Mode::ListOnly ? 0 : (gap > 0 ? gap : kDividerThickness); }

    // availableWidth is what the parent allows; the window width stands in when it is unbounded
    // or not a number.
    static ListDetailArrangement arrange(const LayoutContext& context, double availableWidth, double preferredListWidth);

    friend bool operator==(const ListDetailArrangement&, const ListDetailArrangement&) = default;
};

} // namespace tavo
