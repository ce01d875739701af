#include "host/app_delegate.h"
#include "host/first_paint_probe.h"
#include "host/main_window.h"

#include "account/auth_service.h"
#include "account/wechat_settings.h"
#include "platform/facilities.h"
#include "platform/notifications.h"
#include "platform/secret_store.h"
#include "config/site_settings.h"
#include "shell/ui/app_main.h"

#include <QApplication>

using namespace tavo;

int main(int argc, char** argv)
{
    // No Qt::AA_ShareOpenGLContexts: it creates a GL context at start (on X11 that doubles the
    // start-up time and memory); the web engine, loaded on first use, renders without it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoDesk"));
    QApplication::setOrganizationName(QStringLiteral("Tavo"));
    QApplication::setDesktopFileName(QStringLiteral("tavodesk"));
    // Facilities hold Qt objects: let them go while the application object still exists.
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;

    const bool devServer = QCoreApplication::arguments().contains(QStringLiteral("--dev-server"));

    auto notifier = std::make_shared<FreedesktopNotifier>(QStringLiteral("TavoDesk"));
    Facilities::set<Notifier>(notifier);
    AppDelegate delegate(notifier);
    delegate.applicationDidFinishLaunching();
    Facilities::set<SecretStore>(std::make_shared<KeychainSecretStore>(QStringLiteral("TavoDesk")));

    MainWindow window;
    FirstPaintProbe::installFromEnvironment(&window);

    if (devServer) {
        AuthService::forceDevelopmentServer(true);
        SiteSettings::install(SiteSettings{AuthService::apiBaseUrl()});
        WechatSettings::install(WechatSettings::forDevelopmentServer(AuthService::apiBaseUrl()));
    }

    appMain();
    return app.exec();
}
