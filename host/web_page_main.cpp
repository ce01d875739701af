/*
 * Runs one web page as a process of its own. The raw arguments are checked first, before any
 * application object exists; the run function then creates its own QApplication, registers the
 * facilities it uses, shows the page and enters the event loop. It returns 2 for an unusable
 * address, 3 when no web view is available, and otherwise the loop's exit code.
 */
#include "host/web_page_main.h"

#include "platform/facilities.h"
#include "platform/url_launcher.h"
#include "platform/web_page_window.h"
#include "platform/web_view.h"
#include "theme/theme_controller.h"
#include "widgets/ui/in_app_web_page.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstring>

namespace tavo {

bool isWebPageInvocation(int argc, char** argv)
{
    // Only the exact argument matches: the joined form "--web-page=URL" is not recognised here.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--web-page") == 0)
            return true;
    return false;
}

int runWebPageWindow(int argc, char** argv)
{
    // Qt needs this attribute before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoDesk"));
    QApplication::setOrganizationName(QStringLiteral("Tavo"));
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("web-page"), QString(), QStringLiteral("url")});
    parser.addOption({QStringLiteral("title"), QString(), QStringLiteral("title")});
    parser.addOption({QStringLiteral("dark"), QString()});
    // Unlike process(), parse() does not end the program on an unknown option.
    parser.parse(QCoreApplication::arguments());
    // A missing value gives an empty URL, which the check below turns away.
    const QUrl url(parser.value(QStringLiteral("web-page")), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return 2;
    Facilities::set<WebViewFactory>(std::make_shared<WebEngineViewFactory>());
    Facilities::set<UrlLauncher>(std::make_shared<DesktopUrlLauncher>());
    if (!WebViewFactory::current().isAvailable())
        return 3;
    // Nothing is stored from here: the preferences are not loaded in this process.
    if (parser.isSet(QStringLiteral("dark")))
        ThemeController::instance().setThemeMode(ThemeMode::Dark);
    auto* page = new InAppWebPage(url, parser.value(QStringLiteral("title")));
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setWindowTitle(parser.value(QStringLiteral("title")));
    page->resize(1100, 780);
    page->show();
    std::printf("%s\n", HelperProcessWebPageWindow::kShownLine);
    // Output to a pipe is buffered, so without the flush a reader would not see the line while the
    // page is open.
    std::fflush(stdout);
    return app.exec();
}

} // namespace tavo
