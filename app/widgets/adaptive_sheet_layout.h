#pragma once
// How a dialog-or-sheet frame lays itself out for a window: a centred card on large windows, a
// bottom sheet on small ones, kept clear of folds and hinges. Pure: window in, numbers out.
#include "widgets/responsive_layout.h"
#include "theme/theme_palette.h"

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <optional>

namespace tavo {

struct AdaptiveSheetParams {
    double maxWidth = 520;        // used on large windows (callers pass 440..640)
    double maxHeightFactor = 0.8; // of the window height (callers pass 0.78..0.85)
    std::optional<QColor> background{};
    std::optional<QMarginsF> padding{};
    bool dark = false;
};

// The system insets of the window (a desktop window has none).
struct SheetInsets {
    double left = 0;
    double right = 0;
    double bottom = 0;
};

struct AdaptiveSheetLayout {
    bool large = false;
    double heightFactor = 0;
    std::optional<double> maxWidth; // none: as wide as the window
    double maxHeight = 0;
    QColor fill;
    double cornerRadius = 20;
    bool roundBottomCorners = true; // false on a bottom sheet
    BoxShadow shadow;
    QMarginsF outerMargin;
    QMarginsF padding;
    QMarginsF safeArea; // kept clear inside the frame
    // Large windows: the part of the window the frame is centred in (never across a fold).
    QRectF region;
};

AdaptiveSheetLayout adaptiveSheetLayout(const LayoutContext& context, const AdaptiveSheetParams& params,
    const SheetInsets& insets = {});

// The part of the window, split by its folds and hinges, that holds the point.
QRectF displayRegionContaining(const LayoutContext& context, const QPointF& anchor);

} // namespace tavo
