/*
 * Runs the start-up steps in a fixed order and derives the window options from the stored
 * geometry. Awaited steps are nested, so the completion of one starts the next, while started
 * steps are called and not waited for. Every continuation captures the same shared step set, which
 * keeps it alive when a step completes after runStartup has returned. The stored window values are
 * read only once the user data and the window manager have completed.
 */
#include "shell/app_startup.h"

#include "store/user_data.h"

#include <memory>

namespace tavo {

using namespace WindowGeometry;

namespace {
constexpr QRgb kDarkBackground = 0xFF151921;
constexpr QRgb kLightBackground = 0xFFF7FAFC;

void call(const StartupSteps::Started& step)
{
    if (step)
        step();
}

// Runs an awaited step; a missing step counts as done.
void await(const StartupSteps::Awaited& step, StartupSteps::Then then)
{
    if (step)
        step(std::move(then));
    else
        then();
}
} // namespace

WindowOptions startupWindowOptions(const std::optional<WindowLayout>& layout, bool dark, double requestedWidth,
                                   double requestedHeight, bool hasStoredX)
{
    WindowOptions o;
    o.size = layout ? layout->size : QSizeF(requestedWidth, requestedHeight);
    // Centred only when neither a layout nor a stored x gives a place. The caller passes
    // has_value(), so a stored x of 0 still counts as stored.
    o.center = !layout && !hasStoredX;
    o.minimumSize = layout ? layout->minimumSize : QSizeF(kMinimumWidth, kMinimumHeight);
    o.backgroundColor = QColor::fromRgba(dark ? kDarkBackground : kLightBackground);
    o.skipTaskbar = false;
    o.titleBarHidden = false;
    return o;
}

void runStartup(StartupSteps steps, std::function<void()> done)
{
    auto s = std::make_shared<StartupSteps>(std::move(steps));
    call(s->initBinding);
    await(s->loadUserData, [s, done] {
        call(s->installReLoginHook);
        // The token can be tested only here, inside the continuation of loadUserData.
        if (!UserData::token().isEmpty())
            call(s->fetchUserInfo);
        call(s->initDesktopAutoUpdate);
        call(s->startPushManager);
        call(s->createDisplayFeatureOverrides);
        await(s->loadTheme, [s, done] {
            await(s->loadLanguage, [s, done] {
                // The cached configuration and its text overrides are in place before anything shows.
                await(s->loadCachedAppConfig, [s, done] {
                    await(s->loadCachedTagGuides, [s, done] {
                        call(s->fetchAppConfig);
                        call(s->refreshTagGuides);
                        call(s->configureToasts);
                        await(s->initWindowManager, [s, done] {
                            const double width = UserData::windowWidth;
                            // With the lock on, the stored height is ignored and follows from the
                            // width: at 16:10 a width of 1280 gives 800.
                            const double height = UserData::forceAspectRatio ? width / kAspectRatio : UserData::windowHeight;
                            std::optional<WindowLayout> layout;
                            // This step takes the height before the width, the reverse of
                            // startupWindowOptions. Both are doubles, so swapped arguments would
                            // still compile.
                            if (s->resolveWindowLayout)
                                layout = s->resolveWindowLayout(UserData::forceAspectRatio, UserData::hasStoredWindowSize,
                                                                UserData::windowX, UserData::windowY, height, width);
                            const bool dark = s->isDarkTheme && s->isDarkTheme();
                            const WindowOptions options =
                                startupWindowOptions(layout, dark, width, height, UserData::windowX.has_value());
                            // Not awaited: the root is mounted while the options are applied.
                            if (s->waitUntilReadyToShow)
                                s->waitUntilReadyToShow(options, [s, layout] {
                                    // The layout is captured by copy, because this callback may
                                    // run after the enclosing continuation has returned.
                                    if (s->showMainWindow)
                                        s->showMainWindow(layout);
                                });
                            call(s->mountRoot);
                            if (done)
                                done();
                        });
                    });
                });
            });
        });
    });
}

} // namespace tavo
