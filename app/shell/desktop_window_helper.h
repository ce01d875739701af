#pragma once
// Placing the window at start-up, recording its bounds, and the 16:10 lock.
#include "shell/window_layout.h"

#include <optional>

namespace tavo {

class DesktopWindowHelper {
public:
    // The layout for the current displays, or nothing when they cannot be read.
    static std::optional<WindowLayout> resolveCurrentWindowLayout(bool forceAspectRatio, bool hasStoredSize,
                                                                  std::optional<double> storedX,
                                                                  std::optional<double> storedY,
                                                                  double requestedHeight, double requestedWidth);

    // Runs once the start-up window options are applied: positions, maximises when stored so,
    // shows and focuses the window, and starts recording its bounds.
    static void showMainWindow(const std::optional<WindowLayout>& layout);

    // Records the bounds in UserData and the preferences. Without a position (Wayland does not
    // tell) the stored position stays as it was.
    static void saveWindowBounds(const QSizeF& size, const std::optional<QPointF>& position);

    // The settings page's switch, after it stored the setting.
    static void applyForcedAspectRatio(bool on);
};

} // namespace tavo
