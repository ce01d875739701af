#pragma once
// The start-up sequence: every process-wide service brought into a known state in a fixed order,
// the window placed, the root mounted. Awaited steps take a completion; started steps are begun
// and left to finish on their own. The steps are injectable so the order can be tested.
#include "platform/window_manager.h"
#include "shell/window_layout.h"

#include <functional>
#include <optional>

namespace tavo {

struct StartupSteps {
    using Then = std::function<void()>;
    using Awaited = std::function<void(Then)>;
    using Started = std::function<void()>;

    Started initBinding;
    Awaited loadUserData;
    Started installReLoginHook;
    Started fetchUserInfo;          // only when a session token is stored
    Started initDesktopAutoUpdate;
    Started startPushManager;
    Started createDisplayFeatureOverrides;
    Awaited loadTheme;
    Awaited loadLanguage;
    Awaited loadCachedAppConfig;
    Awaited loadCachedTagGuides;
    Started fetchAppConfig;
    Started refreshTagGuides;
    Started configureToasts;
    Awaited initWindowManager;
    std::function<std::optional<WindowLayout>(bool forceRatio, bool hasStoredSize, std::optional<double> x,
                                              std::optional<double> y, double height, double width)>
        resolveWindowLayout;
    std::function<bool()> isDarkTheme;
    std::function<void(const WindowOptions&, Then ready)> waitUntilReadyToShow;
    std::function<void(const std::optional<WindowLayout>&)> showMainWindow;
    Started mountRoot;
};

// Window options from the stored geometry and the resolved layout (nothing when the displays
// could not be read).
WindowOptions startupWindowOptions(const std::optional<WindowLayout>& layout, bool dark, double requestedWidth,
                                   double requestedHeight, bool hasStoredX);

// Runs the sequence; done runs once the root is mounted (the window is shown a little later).
void runStartup(StartupSteps steps, std::function<void()> done = {});

} // namespace tavo
