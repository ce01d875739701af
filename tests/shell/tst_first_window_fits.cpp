// The first window on a real X server with a plain window manager: the test runs itself under a
// virtual X server (xvfb-run) with a 1440×900 screen and starts openbox in it, then places the main
// window as start-up does. The frame the window manager adds (title bar, borders) stays on the
// screen. Skipped where xvfb-run or openbox is missing.
#include "shell/app_startup.h"
#include "platform/displays.h"
#include "platform/facilities.h"
#include "platform/window_manager.h"
#include "platform/x11_frame_extents.h"
#include "shell/desktop_window_helper.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/user_data.h"
#include "support/reexec.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>
#include <xcb/xcb.h>

using namespace tavo;

namespace {
const char* kInsideXvfb = "TAVO_TEST_INSIDE_XVFB";

// True once a window manager has announced itself on the root window.
bool windowManagerRuns()
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    // xcb_connect() does not return null on failure; the error sits in the connection object,
    // which must be released even then.
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    const char* name = "_NET_SUPPORTING_WM_CHECK";
    // The 0 creates the atom if nobody has yet, so a missing reply means a connection error and
    // not a missing window manager.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, quint16(qstrlen(name)), name), nullptr);
    bool runs = false;
    if (atom) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(conn, xcb_get_property(conn, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // One window id is 4 bytes. While the property is unset the reply has length 0.
        runs = reply && xcb_get_property_value_length(reply) == 4;
        // The caller owns xcb replies and frees them with free(), which accepts null.
        std::free(reply);
        std::free(atom);
    }
    xcb_disconnect(conn);
    return runs;
}
} // namespace

// One openbox process serves the whole run, while the preferences store and the window are made
// anew for each row.
class TstFirstWindowFits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void frameStaysOnTheScreen_data();
    void frameStaysOnTheScreen();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_prefs;
    QProcess m_windowManager;
    std::unique_ptr<QMainWindow> m_window;
};

void TstFirstWindowFits::initTestCase()
{
    // Skipping here skips every test in the class, so the tests can count on an X server and a
    // running openbox.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (xvfb-run is missing)");
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        QSKIP("needs the openbox window manager");
    m_env = std::make_unique<test::TestEnv>();
    m_windowManager.setProgram(openbox);
    m_windowManager.setArguments({QStringLiteral("--sm-disable")});
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start();
    // Says only that the process exists. It may not manage windows yet, hence the two polls that
    // follow.
    QVERIFY(m_windowManager.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), 10000);
    // Ready once it answers the question start-up asks.
    QTRY_VERIFY_WITH_TIMEOUT(x11::requestFrameExtents(50).has_value(), 10000);
    Facilities::set<Displays>(std::make_shared<QtDisplays>());
}

void TstFirstWindowFits::cleanupTestCase()
{
    Facilities::remove<Displays>();
    // Not running if initTestCase() skipped before starting it, or if openbox has ended by itself.
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(3000))
            m_windowManager.kill();
    }
}

void TstFirstWindowFits::init()
{
    UserData::resetToDefaults();
    // Removed before the store opens it, so that nothing saved by the row before is read back.
    QFile::remove(m_env->configDir() + "/prefs.json");
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + "/prefs.json");
    Preferences::attach(m_prefs.get());
    m_window = std::make_unique<QMainWindow>();
    m_window->setCentralWidget(new QLabel(QStringLiteral("自选股")));
    Facilities::set<WindowManager>(std::make_shared<QtWindowManager>(m_window.get(), 100));
}

// Undoes init() in reverse: the window manager facility and Preferences were given raw pointers to
// the window and the store, so each is detached before its object is destroyed.
void TstFirstWindowFits::cleanup()
{
    Facilities::remove<WindowManager>();
    m_window.reset();
    Preferences::attach(nullptr);
    m_prefs.reset();
}

void TstFirstWindowFits::frameStaysOnTheScreen_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("first start, nothing stored") << false;
    // The hard case: the content alone fills the 1440×900 screen. With a title bar of, say, 20
    // pixels the frame would be 920 high, so the layout has to give the window less than the
    // stored size.
    QTest::newRow("stored 1440×900 at the top left") << true;
}

void TstFirstWindowFits::frameStaysOnTheScreen()
{
    QFETCH(bool, stored);
    if (stored) {
        UserData::hasStoredWindowSize = true;
        UserData::windowWidth = 1440;
        UserData::windowHeight = 900;
        UserData::windowX = 0.0;
        UserData::windowY = 0.0;
    }
    WindowManager* wm = Facilities::get<WindowManager>();
    // Asked before the window maps, as start-up asks.
    const QMarginsF asked = wm->frameMargins();
    // Without a frame the later checks would hold for a layout that ignores it.
    QVERIFY2(asked.top() > 0, "the window manager told no frame");
    // Height comes before width in this call, but width before height in startupWindowOptions()
    // below.
    const auto layout = DesktopWindowHelper::resolveCurrentWindowLayout(
        false, UserData::hasStoredWindowSize, UserData::windowX, UserData::windowY, UserData::windowHeight, UserData::windowWidth);
    QVERIFY(layout);
    bool shown = false;
    // The callback may come after this call returns, so shown is polled before the window is
    // looked at.
    wm->waitUntilReadyToShow(startupWindowOptions(layout, false, UserData::windowWidth, UserData::windowHeight, stored), [&] {
        DesktopWindowHelper::showMainWindow(layout);
        shown = true;
    });
    QTRY_VERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The window manager has put its frame around the window and placed it.
    QTRY_VERIFY(!m_window->windowHandle()->frameMargins().isNull());
    // Lets late moves or resizes by openbox settle before the geometry is read.
    QTest::qWait(300);
    // The layout was worked out from the margins asked for before mapping; if the real frame
    // differed, the fit below would be luck.
    QCOMPARE(QMarginsF(m_window->windowHandle()->frameMargins()), asked);
    const QRect screen = m_window->screen()->availableGeometry();
    // Includes title bar and borders, unlike size() below, which is the content alone.
    const QRect frame = m_window->frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                                    .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                                    .arg(screen.width()).arg(screen.height())));
    // Shows that the layout made the window fit, and not openbox by shrinking it.
    QCOMPARE(m_window->size(), layout->size.toSize());
    // Window 0 is the whole screen, so the picture includes the frame, which grabbing the widget
    // would leave out.
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        test::screenshotPath(QStringLiteral("first_window_openbox_%1").arg(stored ? QStringLiteral("stored") : QStringLiteral("first"))));
}

// Written by hand instead of QTEST_MAIN because the restart has to come before QApplication, which
// picks its platform plugin from QT_QPA_PLATFORM when constructed. The -a option makes xvfb-run
// find a free display number, so parallel runs don't collide. If xvfb-run is missing, the run goes
// on here and initTestCase() skips.
int main(int argc, char** argv)
{
    test::reexecInside(kInsideXvfb, QStringLiteral("xvfb-run"), {"-a", "-s", "-screen 0 1440x900x24 -nolisten tcp"}, argc, argv,
                       {{"QT_QPA_PLATFORM", "xcb"}});
    QApplication app(argc, argv);
    TstFirstWindowFits test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_first_window_fits.moc"
