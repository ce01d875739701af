/*
 * Sorts windows into compact and wide from their logical size and the folds reported for them.
 * Each function reads just the LayoutContext it is given and keeps no state; prefersWideLayout
 * joins its own size limits with the fold finders and the posture test.
 */
#include "widgets/responsive_layout.h"

namespace tavo {

namespace {
bool isFoldOrHinge(const DisplayFeature& f)
{
    return f.type == DisplayFeature::Type::Fold || f.type == DisplayFeature::Type::Hinge;
}
} // namespace

bool isLandscape(const LayoutContext& c)
{
    return c.windowSize.width() > c.windowSize.height();
}

bool isLargeLayout(const LayoutContext& c)
{
    return c.windowSize.width() >= 600 && c.windowSize.height() >= 500;
}

bool hasHalfOpenedPosture(const LayoutContext& c)
{
    for (const auto& f : c.features) {
        if (f.posture == DisplayFeature::Posture::HalfOpened)
            return true;
    }
    return false;
}

std::optional<DisplayFeature> findHorizontalFold(const LayoutContext& c)
{
    for (const auto& f : c.features) {
        // The fold must begin at or before the left edge and reach 70% of the width: in a window
        // 1000 wide, 0 to 700 counts, 10 to 1000 does not.
        if (isFoldOrHinge(f) && f.bounds.left() <= 0 && f.bounds.right() >= 0.7 * c.windowSize.width())
            return f;
    }
    return std::nullopt;
}

std::optional<DisplayFeature> findVerticalFold(const LayoutContext& c)
{
    for (const auto& f : c.features) {
        if (isFoldOrHinge(f) && f.bounds.top() <= 0 && f.bounds.bottom() >= 0.7 * c.windowSize.height())
            return f;
    }
    return std::nullopt;
}

bool prefersWideLayout(const LayoutContext& c)
{
    if (c.windowSize.width() >= 650 && c.windowSize.height() >= 500)
        return true;
    if (findVerticalFold(c))
        return true;
    return hasHalfOpenedPosture(c) && findHorizontalFold(c).has_value();
}

} // namespace tavo
