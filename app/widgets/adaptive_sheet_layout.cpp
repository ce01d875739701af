/*
 * Turns a window's size, folds and insets into the measures of a dialog or bottom sheet. The
 * large-layout test decides most values; the fold posture and orientation then limit the height,
 * and an anchor point picks the side of a fold a card is centred in.
 */
#include "widgets/adaptive_sheet_layout.h"

#include <algorithm>

namespace tavo {

QRectF displayRegionContaining(const LayoutContext& context, const QPointF& anchor)
{
    QRectF region(QPointF(0, 0), context.windowSize);
    for (const DisplayFeature& f : context.features) {
        if (f.type == DisplayFeature::Type::Cutout)
            continue;
        const QRectF b = f.bounds;
        // A fold as high as it is wide counts as vertical.
        const bool vertical = b.height() >= b.width();
        if (vertical) {
            // Each fold trims the region on the side away from the anchor: in a window 1000 wide
            // with a fold at 490 to 510, an anchor at 750 leaves 510 to 1000. An anchor inside the
            // fold trims nothing.
            if (anchor.x() < b.left())
                region.setRight(std::min(region.right(), b.left()));
            else if (anchor.x() >= b.right())
                region.setLeft(std::max(region.left(), b.right()));
        } else {
            if (anchor.y() < b.top())
                region.setBottom(std::min(region.bottom(), b.top()));
            else if (anchor.y() >= b.bottom())
                region.setTop(std::max(region.top(), b.bottom()));
        }
    }
    return region;
}

AdaptiveSheetLayout adaptiveSheetLayout(const LayoutContext& context, const AdaptiveSheetParams& params,
    const SheetInsets& insets)
{
    AdaptiveSheetLayout l;
    l.large = isLargeLayout(context);
    const bool landscape = isLandscape(context);
    const bool tabletop = hasHalfOpenedPosture(context) && findHorizontalFold(context).has_value();

    // Tabletop is tested first, so it wins over landscape. A factor of 0.85 becomes 0.45 or 0.82,
    // while 0.8 passes landscape unchanged.
    l.heightFactor = tabletop ? std::min(params.maxHeightFactor, 0.45)
                   : landscape ? std::min(params.maxHeightFactor, 0.82)
                               : params.maxHeightFactor;
    if (l.large)
        l.maxWidth = params.maxWidth;
    l.maxHeight = context.windowSize.height() * l.heightFactor;
    l.fill = params.background.value_or(params.dark ? QColor::fromRgba(0xFF1E222D) : QColor(Qt::white));
    l.cornerRadius = 20;
    l.roundBottomCorners = l.large;
    l.shadow = {withOpacity(QColor(Qt::black), params.dark ? 0.45 : 0.14), {0, -4}, 20, 0};
    l.outerMargin = l.large ? QMarginsF(0, 0, 0, insets.bottom + 20) : QMarginsF();
    l.padding = params.padding.value_or(QMarginsF(16, 12, 16, l.large ? 16 : insets.bottom + 16));
    l.safeArea = QMarginsF(insets.left, 0, insets.right, l.large ? 0 : insets.bottom);
    // In a 1000 by 800 window the tabletop anchor is (500, 600), below a fold across the middle;
    // otherwise it is (750, 400), right of one down the middle.
    const QPointF anchor = tabletop ? QPointF(context.windowSize.width() * 0.5, context.windowSize.height() * 0.75)
                                    : QPointF(context.windowSize.width() * 0.75, context.windowSize.height() * 0.5);
    l.region = l.large ? displayRegionContaining(context, anchor) : QRectF(QPointF(0, 0), context.windowSize);
    return l;
}

} // namespace tavo
