#pragma once
// Compact-or-wide decisions from the window, and the shared corner radii.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tavo {

struct UiRadii {
    static constexpr double small = 4;
    static constexpr double medium = 8;
    static constexpr double large = 12;
    static constexpr double xlarge = 16;
    static constexpr double pill = 999;
};

struct DisplayFeature {
    enum class Type { Fold, Hinge, Cutout };
    enum class Posture { Unknown, Flat, HalfOpened };
    QRectF bounds;
    Type type = Type::Fold;
    Posture posture = Posture::Unknown;
    friend bool operator==(const DisplayFeature&, const DisplayFeature&) = default;
};

// What a screen knows of its window: its logical size and the display features the platform
// reports (a desktop reports none).
struct LayoutContext {
    QSizeF windowSize;
    QList<DisplayFeature> features;
};

bool isLandscape(const LayoutContext& context);
bool isLargeLayout(const LayoutContext& context);
bool hasHalfOpenedPosture(const LayoutContext& context);
std::optional<DisplayFeature> findHorizontalFold(const LayoutContext& context);
std::optional<DisplayFeature> findVerticalFold(const LayoutContext& context);
bool prefersWideLayout(const LayoutContext& context);

} // namespace tavo
