#include "shell/ui/app_main.h"

#include "account/auth_service.h"
#include "alerts/push_manager.h"
#include "config/app_config_store.h"
#include "config/tag_guides.h"
#include "widgets/display_feature_overrides.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/loading_overlay.h"
#include "widgets/ui/toast_overlay.h"
#include "platform/facilities.h"
#include "platform/window_manager.h"
#include "shell/app_navigator.h"
#include "shell/desktop_update_check.h"
#include "shell/desktop_window_helper.h"
#include "text/language_controller.h"
#include "theme/theme_controller.h"
#include "shell/ui/after_first_frame.h"
#include "shell/ui/app_root.h"
#include "theme/ui/app_theme.h"
#include "shell/ui/update_offer_dialog.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "store/user_data.h"

#include <QThreadPool>

namespace tavo {

StartupSteps defaultStartupSteps(std::function<void()> beforeFirstText)
{
    StartupSteps s;
    // The UI binding is the QApplication the host created.
    s.initBinding = [] {
        // Qt's raster painter splits large fills over the global thread pool and waits for them:
        // for the first frame, starting and waking those threads costs more than the fills.
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        runAfterFirstFrame([pool, threads] { pool->setMaxThreadCount(threads); });
    };
    s.loadUserData = [](StartupSteps::Then then) {
        AuthService::installSessionHooks();
        UserData::load(std::move(then));
    };
    s.installReLoginHook = [] { AuthService::installReLoginCallback(); };
    // Requests (and the HTTP client and TLS backend they create) wait for the first frame.
    s.fetchUserInfo = [] { runAfterFirstFrame([] { AuthService::fetchUserInfo(); }); };
    s.initDesktopAutoUpdate = [] { runAfterFirstFrame([] { DesktopUpdateCheck::initDesktopAutoUpdate(); }); };
    s.startPushManager = [] {
        PushManager& push = PushManager::instance();
        // A click's stock is shown over the root, which exists once it is mounted.
        PushManager::setNavigatorReadyCheck([] { return AppNavigator::instance().isMounted(); });
        // Logout waits for the device to be unregistered while the session is still valid.
        AuthService::setBeforeLogout([](std::function<void()> done) { PushManager::instance().disablePush(std::move(done)); });
        // The host may hand over a token or a click at any moment: take them from now on. The
        // rest (its requests among them) waits for the first frame.
        push.installChannelHandler();
        runAfterFirstFrame([] { PushManager::instance().init(); });
    };
    s.createDisplayFeatureOverrides = [] { DisplayFeatureOverrides::instance(); };
    s.loadTheme = [](StartupSteps::Then then) {
        ThemeController::instance().load();
        then();
    };
    s.loadLanguage = [](StartupSteps::Then then) {
        // The controller follows system locale changes from its creation on.
        LanguageController::instance().load();
        then();
    };
    s.loadCachedAppConfig = [](StartupSteps::Then then) {
        loadCachedAppConfig();
        // Disclaimer banners show the configuration's texts (the app-wide refresh follows updates).
        DisclaimerBanner::setTextSource([] {
            const auto& c = AppConfigStore::instance();
            return DisclaimerBanner::Texts{c.complianceDisclaimer(), c.complianceDisclaimerCompactLine1(),
                                           c.complianceDisclaimerCompactLine2()};
        });
        then();
    };
    s.loadCachedTagGuides = [](StartupSteps::Then then) {
        loadCachedTagGuides();
        then();
    };
    s.fetchAppConfig = [] { runAfterFirstFrame([] { fetchAppConfig(); }); };
    s.refreshTagGuides = [] { runAfterFirstFrame([] { refreshTagGuides(); }); };
    s.configureToasts = [] { ToastOverlay::instance().install(LoadingOverlay::presenter()); };
    // Nothing to wait for: the host's window exists before the application starts.
    s.initWindowManager = [](StartupSteps::Then then) { then(); };
    s.resolveWindowLayout = &DesktopWindowHelper::resolveCurrentWindowLayout;
    s.isDarkTheme = [] { return ThemeController::instance().isDark(); };
    s.waitUntilReadyToShow = [](const WindowOptions& options, StartupSteps::Then ready) {
        if (WindowManager* window = Facilities::get<WindowManager>())
            window->waitUntilReadyToShow(options, std::move(ready));
    };
    s.showMainWindow = &DesktopWindowHelper::showMainWindow;
    s.mountRoot = [beforeFirstText = std::move(beforeFirstText)] {
        AppTheme::instance().install();
        installUpdateOfferDialog();
        // The sidebar reads pinned strategies as sentences; a save falls back to the local rule check.
        installStrategyEditorSeams();
        AuthService::setShowLoginPage([] { AppNavigator::instance().resetToHome(); });
        // The theme needs no fonts yet; the root's first page measures text.
        if (beforeFirstText)
            beforeFirstText();
        WindowManager* window = Facilities::get<WindowManager>();
        // Made inside the window: moving the finished root there would style all of it again.
        auto* root = new AppRoot(ThemeController::instance(), LanguageController::instance(),
                                 window ? window->contentParent() : nullptr);
        if (window)
            window->setContentWidget(root);
        setOverlayHostWindow(root->window());
    };
    return s;
}

void appMain(std::function<void()> beforeFirstText)
{
    runStartup(defaultStartupSteps(std::move(beforeFirstText)));
}

} // namespace tavo
