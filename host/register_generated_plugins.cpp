/*
 * Fills the Facilities registry with the Linux implementations, one for each interface type, and
 * returns the names in the order of the calls. Code that needs a facility finds it by its type;
 * the names serve only as the returned record. The window manager is the one entry that is given
 * the window.
 */
#include "host/register_generated_plugins.h"

#include "platform/app_paths.h"
#include "platform/app_version.h"
#include "platform/apple_sign_in.h"
#include "platform/database_engine.h"
#include "platform/displays.h"
#include "platform/facilities.h"
#include "platform/file_selector.h"
#include "platform/preferences_location.h"
#include "platform/updater.h"
#include "platform/url_launcher.h"
#include "platform/web_view.h"
#include "platform/window_manager.h"

namespace tavo {

QStringList registerGeneratedPlugins(QWidget* window)
{
    QStringList order;
    // T comes from the argument's shared_ptr type, which is why each call below converts to the
    // interface first. Passing the result of make_shared<QtDisplays>() as it is would register it
    // under QtDisplays, and a lookup for Displays would not find it.
    auto add = [&order](const char* name, auto facility) {
        using T = typename decltype(facility)::element_type;
        Facilities::set<T>(std::move(facility));
        order << QString::fromLatin1(name);
    };
    add("updater", std::shared_ptr<Updater>(std::make_shared<BrowserUpdater>()));
    add("file_selector", std::shared_ptr<FileSelector>(std::make_shared<QtFileSelector>()));
    add("database_engine", std::shared_ptr<DatabaseEngine>(std::make_shared<SqliteDatabaseEngine>()));
    add("app_version", std::shared_ptr<AppVersion>(std::make_shared<BuiltAppVersion>()));
    add("paths", std::shared_ptr<AppPaths>(std::make_shared<XdgAppPaths>()));
    add("displays", std::shared_ptr<Displays>(std::make_shared<QtDisplays>()));
    add("preferences", std::shared_ptr<PreferencesLocation>(std::make_shared<XdgPreferencesLocation>()));
    add("sign_in_with_apple", std::shared_ptr<AppleSignIn>(std::make_shared<UnavailableAppleSignIn>()));
    add("url_launcher", std::shared_ptr<UrlLauncher>(std::make_shared<DesktopUrlLauncher>()));
    add("web_view", std::shared_ptr<WebViewFactory>(std::make_shared<WebEngineViewFactory>()));
    add("window_manager", std::shared_ptr<WindowManager>(std::make_shared<QtWindowManager>(window)));
    return order;
}

} // namespace tavo
