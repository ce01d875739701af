/*
 * Places the main window at start-up, stores its bounds and applies the aspect-ratio lock. The
 * displays and the window manager are looked up through Facilities on each call, and a missing one
 * ends the work early or leaves a default in place. A layout is computed from the displays,
 * showMainWindow applies it, and a listener added there records later changes. saveWindowBounds
 * writes each value both to UserData, for this run, and to the preferences.
 */
#include "shell/desktop_window_helper.h"

#include "base/app_lifecycle.h"
#include "store/preferences.h"
#include "platform/facilities.h"
#include "platform/logger.h"
#include "platform/window_manager.h"
#include "shell/app_window_listener.h"
#include "store/user_data.h"

#include <cmath>
#include <memory>

namespace tavo {

using namespace WindowGeometry;

namespace {
void logFallback(const QString& error)
{
    Log::warning(QStringLiteral("Window"), QStringLiteral("DesktopWindowHelper.resolveCurrentWindowLayout fallback: ") + error);
}

bool differs(double a, double b)
{
    // Strictly greater, so a difference of exactly the tolerance still counts as unchanged.
    return std::abs(a - b) > kChangeTolerance;
}
} // namespace

std::optional<WindowLayout> DesktopWindowHelper::resolveCurrentWindowLayout(bool forceAspectRatio, bool hasStoredSize,
                                                                            std::optional<double> storedX,
                                                                            std::optional<double> storedY,
                                                                            double requestedHeight, double requestedWidth)
{
    // Each failure is logged and returns nothing, which callers take as a signal to fall back:
    // start-up to the requested size and stored position, the ratio switch to the default size.
    const Displays* displays = Facilities::get<Displays>();
    if (!displays) {
        logFallback(QStringLiteral("no display enumeration"));
        return std::nullopt;
    }
    auto primary = displays->primaryDisplay();
    if (auto* e = std::get_if<DisplayError>(&primary)) {
        logFallback(e->message);
        return std::nullopt;
    }
    auto all = displays->allDisplays();
    if (auto* e = std::get_if<DisplayError>(&all)) {
        logFallback(e->message);
        return std::nullopt;
    }
    WindowLayoutRequest request;
    request.cursor = displays->cursorPosition();
    // std::get throws when the variant holds the other type; the error checks above have ruled
    // that out.
    request.displays = std::get<QVector<DisplayInfo>>(all);
    request.primary = std::get<DisplayInfo>(primary);
    request.forceAspectRatio = forceAspectRatio;
    request.hasStoredSize = hasStoredSize;
    request.storedX = storedX;
    request.storedY = storedY;
    // The parameters arrive height first, so the width and height are easy to swap here.
    request.requestedWidth = requestedWidth;
    request.requestedHeight = requestedHeight;
    // The title bar and borders have to fit onto the display as well.
    if (const WindowManager* window = Facilities::get<WindowManager>())
        request.frame = window->frameMargins();
    return computeWindowLayout(request);
}

void DesktopWindowHelper::showMainWindow(const std::optional<WindowLayout>& layout)
{
    WindowManager* window = Facilities::get<WindowManager>();
    if (!window)
        return;
    if (UserData::forceAspectRatio)
        window->setAspectRatio(kAspectRatio);

    // Both coordinates are needed; a lone x or y counts as no position.
    const bool hasStoredPosition = UserData::windowX && UserData::windowY;
    if (layout) {
        window->setPosition(layout->position);
        // For a window stored as maximised, the saved normal bounds stay as they were even when
        // the layout differs from them.
        if (!UserData::windowMaximized) {
            // Without a stored size or position there is nothing to differ from, so a first run
            // saves nothing here.
            const bool sizeChanged = UserData::hasStoredWindowSize
                && (differs(layout->size.width(), UserData::windowWidth) || differs(layout->size.height(), UserData::windowHeight));
            const bool positionChanged = hasStoredPosition
                && (differs(layout->position.x(), *UserData::windowX) || differs(layout->position.y(), *UserData::windowY));
            // Where positions cannot be set, the computed one is not where the window is.
            if (sizeChanged || positionChanged)
                saveWindowBounds(layout->size, window->canSetPosition() ? std::optional<QPointF>(layout->position) : std::nullopt);
        }
    } else if (hasStoredPosition) {
        // No layout could be computed, so the stored point is used as it stands.
        window->setPosition(QPointF(*UserData::windowX, *UserData::windowY));
    }

    // Comes after setPosition, so the window has its normal place before it is maximised.
    if (UserData::windowMaximized)
        window->maximize();

    if (window->isMinimized())
        window->restore();
    window->show();
    window->focus();

    // Added after the placement, so events raised during the calls above do not reach it. The
    // callback's shared pointer keeps the listener alive, but the listener holds the window by
    // reference, so the window must outlive it.
    auto listener = std::make_shared<AppWindowListener>(*window);
    window->addListener([listener](WindowEvent e) { listener->onWindowEvent(e); });
    // The screens that poll stop while the window is minimised or hidden.
    AppLifecycle::instance().follow(*window);
}

void DesktopWindowHelper::saveWindowBounds(const QSizeF& size, const std::optional<QPointF>& position)
{
    UserData::windowWidth = size.width();
    UserData::windowHeight = size.height();
    // Set in memory only; no preference is written for this flag here.
    UserData::hasStoredWindowSize = true;
    writeDoublePreference(QStringLiteral("window_width"), size.width());
    writeDoublePreference(QStringLiteral("window_height"), size.height());
    // x and y are written together or not at all, which keeps the stored position a complete pair.
    if (position) {
        UserData::windowX = position->x();
        UserData::windowY = position->y();
        writeDoublePreference(QStringLiteral("window_x"), position->x());
        writeDoublePreference(QStringLiteral("window_y"), position->y());
    }
}

void DesktopWindowHelper::applyForcedAspectRatio(bool on)
{
    WindowManager* window = Facilities::get<WindowManager>();
    if (!window)
        return;
    if (!on) {
        // A ratio of 0 stands for no lock. The window keeps its present bounds and nothing is
        // saved.
        window->setAspectRatio(0);
        return;
    }
    // A maximised window takes its shape from the display, so it has to leave that state before
    // the ratio can hold. The flag is stored right here and does not wait for the listener.
    if (window->isMaximized()) {
        window->unmaximize();
        UserData::windowMaximized = false;
        writeBoolPreference(QStringLiteral("window_maximized"), false);
    }
    // Passing false for the stored size, with the default measures, asks for a layout from the
    // default size and not the user's last one. The stored position is still handed in.
    const auto layout = resolveCurrentWindowLayout(true, false, UserData::windowX, UserData::windowY,
                                                   kDefaultHeight, kDefaultWidth);
    window->setAspectRatio(kAspectRatio);
    if (!layout) {
        // Without a layout only the size changes; position and minimum size stay, and this path
        // saves no bounds itself.
        window->setSize(QSizeF(kDefaultWidth, kDefaultHeight));
        return;
    }
    // Set before the bounds, so that an older, larger minimum cannot hold back the new size.
    window->setMinimumSize(layout->minimumSize);
    window->setBounds(layout->position, layout->size);
    saveWindowBounds(layout->size, layout->position);
}

} // namespace tavo
