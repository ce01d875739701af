#include "host/app_delegate.h"
#include "host/first_paint_probe.h"
#include "host/font_warm_up.h"
#include "host/main_window.h"
#include "host/web_page_main.h"

#include "account/auth_service.h"
#include "account/wechat_settings.h"
#include "base/startup_marks.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "platform/notifications.h"
#include "platform/platform_brightness.h"
#include "platform/secret_store.h"
#include "platform/termination_signals.h"
#include "platform/web_page_window.h"
#include "config/site_settings.h"
#include "config/wework_settings.h"
#include "net/api_client.h"
#include "store/security_settings.h"
#include "shell/ui/app_main.h"

#include <QApplication>
#include <QUrl>

using namespace tavo;

int main(int argc, char** argv)
{
    // Web pages run in a helper process of this executable (it needs shared GL contexts).
    if (isWebPageInvocation(argc, argv))
        return runWebPageWindow(argc, argv);
    // Font configuration on a helper thread from the start; the font list once Qt can take it.
    FontWarmUp fontWarmUp;
    // No Qt::AA_ShareOpenGLContexts: it creates a GL context at start (on X11 that doubles the
    // start-up time and memory); web pages open in the helper process instead.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoDesk"));
    QApplication::setOrganizationName(QStringLiteral("Tavo"));
    QApplication::setDesktopFileName(QStringLiteral("tavodesk"));
    // Facilities hold Qt objects: let them go while the application object still exists.
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;
    fontWarmUp.applicationCreated();
    // The helper is done before the application object goes.
    struct JoinFontWarmUp {
        FontWarmUp& warmUp;
        ~JoinFontWarmUp() { warmUp.wait(); }
    } joinFontWarmUp{fontWarmUp};

    // Before the app puts in its own palette: the platform's palette is the last fallback.
    Facilities::set<PlatformBrightness>(std::make_shared<DesktopPlatformBrightness>());

    const bool devServer = QCoreApplication::arguments().contains(QStringLiteral("--dev-server"));

    auto notifier = std::make_shared<FreedesktopNotifier>(QStringLiteral("TavoDesk"));
    Facilities::set<Notifier>(notifier);
    AppDelegate delegate(notifier);
    delegate.applicationDidFinishLaunching();
    Facilities::set<SecretStore>(SecretStore::createForDesktop(
        QStringLiteral("TavoDesk"), AppPaths::current().stateDir() + QStringLiteral("/session_token"), AuthService::kTokenKey));
    Facilities::set<WebPageWindow>(std::make_shared<HelperProcessWebPageWindow>(QCoreApplication::applicationFilePath(), QStringList()));

    MainWindow window;
    if (FirstPaintProbe* probe = FirstPaintProbe::installFromEnvironment(&window); probe && probe->waitsForArm())
        QObject::connect(&StartupMarks::instance(), &StartupMarks::homeDataShown, probe, &FirstPaintProbe::arm);
    // SIGTERM and SIGINT quit as closing the window does (every window closed, then the loop
    // ends), so that what quitting saves is saved.
    if (TerminationSignals* termination = TerminationSignals::install(&app)) {
        QObject::connect(termination, &TerminationSignals::received, &app, [] {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        });
    }

    if (devServer) {
        // scripts/run.sh starts the development server on $TAVO_DEV_PORT.
        bool portGiven = false;
        const int port = qEnvironmentVariableIntValue("TAVO_DEV_PORT", &portGiven);
        if (portGiven && port > 0 && port < 65536) {
            SecuritySettings settings = SecuritySettings::current();
            QUrl url(settings.developmentBaseUrl);
            url.setPort(port);
            settings.developmentBaseUrl = url.toString();
            SecuritySettings::install(settings);
        }
        AuthService::forceDevelopmentServer(true);
        SiteSettings::install(SiteSettings{AuthService::apiBaseUrl()});
        WechatSettings::install(WechatSettings::forDevelopmentServer(AuthService::apiBaseUrl()));
        WeworkSettings::install(WeworkSettings::forDevelopmentServer(AuthService::apiBaseUrl()));
    }

    // The first page measures text: it waits for the helper's font configuration rather than
    // reading all of it again itself.
    appMain([&fontWarmUp] { fontWarmUp.waitForConfiguration(); });
    const int code = app.exec();
    // The network threads stop while the application object is whole: a quit at the first frame
    // can otherwise meet them delivering their first events to an application being destroyed.
    ApiClient::shutDownNetwork();
    return code;
}
