#include "host/app_delegate.h"
#include "host/first_paint_probe.h"
#include "host/main_window.h"

#include "account/auth_service.h"
#include "platform/facilities.h"
#include "platform/notifications.h"
#include "platform/secret_store.h"
#include "platform/window_manager.h"
#include "shell/desktop_update_check.h"
#include "shell/desktop_window_helper.h"
#include "shell/site_settings.h"
#include "shell/user_data.h"

#include <QApplication>
#include <QLabel>

using namespace tavo;

int main(int argc, char** argv)
{
    // The web engine is loaded on first use; it needs shared contexts from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
    }

    UserData::load([] {
        DesktopUpdateCheck::initDesktopAutoUpdate();
        const double width = UserData::windowWidth;
        const double height = UserData::forceAspectRatio ? width / 1.6 : UserData::windowHeight;
        const auto layout = DesktopWindowHelper::resolveCurrentWindowLayout(
            UserData::forceAspectRatio, UserData::hasStoredWindowSize, UserData::windowX, UserData::windowY, height, width);
        WindowOptions options;
        options.size = layout ? layout->size : QSizeF(width, height);
        options.center = !layout && !UserData::windowX;
        options.minimumSize = layout ? layout->minimumSize : QSizeF(960, 540);
        options.backgroundColor = QColor::fromRgba(0xFFF7FAFC);
        WindowManager* wm = Facilities::get<WindowManager>();
        wm->setContentWidget(new QLabel(QStringLiteral("Tavo量化")));
        wm->waitUntilReadyToShow(options, [layout] { DesktopWindowHelper::showMainWindow(layout); });
    });
    return app.exec();
}
