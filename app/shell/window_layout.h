#pragma once
// Fitting the stored window rectangle onto the current displays. Pure: displays and cursor are
// passed in, so every rule can be checked without a screen.
#include "platform/displays.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <optional>

namespace tavo {

// Size and minimum size are the window's content; the position is the top-left corner of its frame
// (the title bar and borders the window system draws around the content).
struct WindowLayout {
    QSizeF size;
    QSizeF minimumSize;
    QPointF position; // top-left corner
};

namespace WindowGeometry {
constexpr double kDefaultWidth = 1440;
constexpr double kDefaultHeight = 900;
constexpr double kMinimumWidth = 960;
constexpr double kMinimumHeight = 540;
constexpr double kMarginX = 48;
constexpr double kMarginY = 36;
constexpr double kOverlapMinX = 64;
constexpr double kOverlapMinY = 32;
constexpr double kOverlapShare = 0.1;
// Width over height: a 16:10 shape.
constexpr double kAspectRatio = 1.6;
// Differences up to this many pixels are not a change.
constexpr double kChangeTolerance = 1;
} // namespace WindowGeometry

// The display's visible area; empty (0, 0, 0, 0) when it has no positive size.
QRectF displayVisibleRect(const DisplayInfo& display);

struct WindowLayoutRequest {
    std::optional<QPointF> cursor;
    QVector<DisplayInfo> displays;
    DisplayInfo primary;
    bool forceAspectRatio = false;
    bool hasStoredSize = false;
    std::optional<double> storedX;
    std::optional<double> storedY;
    double requestedWidth = WindowGeometry::kDefaultWidth;
    double requestedHeight = WindowGeometry::kDefaultHeight;
    // The window system's frame around the content; the content and its frame together are
    // fitted onto the display.
    QMarginsF frame;
};

WindowLayout computeWindowLayout(const WindowLayoutRequest& request);

} // namespace tavo
