/*
 * Runs runStartup() with fake steps that write to a log, so the order of the start-up and the
 * values passed between its steps can be compared without a real window. Recorder supplies the
 * steps: awaited ones go on through a zero timer, the others return at once. One test compares the
 * log up to the mount callback, signed out and signed in, and the single entry after it. The other
 * sets UserData and checks what reaches the layout and window option steps. Both wait for the
 * final show entry before their Recorder goes out of scope.
 */
#include "account/auth_service.h"
#include "shell/app_startup.h"
#include "store/user_data.h"

#include <QtTest>

using namespace tavo;

namespace {
// Every step records its name; awaited steps finish on the next turn of the loop and record
// "<name> done", started steps never finish (nothing may wait for them).
struct Recorder {
    QStringList log;
    // The answer of the fake resolveWindowLayout; empty stands for no layout found.
    std::optional<WindowLayout> layout;
    std::optional<WindowOptions> options;
    bool dark = false;
    // The layout request as one string: ratio flag, stored flag, x, y, height, width, with "-" for
    // a missing coordinate.
    QString resolveArgs;

    // The steps capture this Recorder by pointer, so it must stay in place until the last timer
    // has fired.
    StartupSteps steps()
    {
        StartupSteps s;
        auto started = [this](const char* name) { return [this, name] { log << name; }; };
        // "done" is logged before the continuation runs, so whatever the continuation starts comes
        // after it: "theme", "theme done", "language".
        auto awaited = [this](const char* name) {
            return [this, name](StartupSteps::Then then) {
                log << name;
                QTimer::singleShot(0, [this, name, then] {
                    log << QString::fromLatin1(name) + " done";
                    then();
                });
            };
        };
        s.initBinding = started("binding");
        s.loadUserData = awaited("user data");
        s.installReLoginHook = started("re-login hook");
        s.fetchUserInfo = started("fetch user");
        s.initDesktopAutoUpdate = started("desktop update");
        s.startPushManager = started("push manager");
        s.createDisplayFeatureOverrides = started("display features");
        s.loadTheme = awaited("theme");
        s.loadLanguage = awaited("language");
        s.loadCachedAppConfig = awaited("cached config");
        s.loadCachedTagGuides = awaited("cached tag guides");
        s.fetchAppConfig = started("fetch config");
        s.refreshTagGuides = started("refresh tag guides");
        s.configureToasts = started("toasts");
        s.initWindowManager = awaited("window manager");
        // Height comes before width, so a window 1300 wide and 800 high is recorded as "800 1300";
        // the flags print as 0 or 1.
        s.resolveWindowLayout = [this](bool ratio, bool stored, std::optional<double> x, std::optional<double> y,
                                       double h, double w) {
            log << "resolve layout";
            resolveArgs = QStringLiteral("%1 %2 %3 %4 %5 %6")
                              .arg(ratio).arg(stored).arg(x ? QString::number(*x) : "-").arg(y ? QString::number(*y) : "-")
                              .arg(h).arg(w);
            return layout;
        };
        s.isDarkTheme = [this] { return dark; };
        // Calls ready a turn later, which lets the log show that the root is mounted before the
        // window appears.
        s.waitUntilReadyToShow = [this](const WindowOptions& o, StartupSteps::Then ready) {
            log << "window options";
            options = o;
            QTimer::singleShot(0, [ready] { ready(); });
        };
        s.showMainWindow = [this](const std::optional<WindowLayout>& l) {
            log << (l ? "show window with layout" : "show window without layout");
        };
        s.mountRoot = started("mount root");
        return s;
    }
};
} // namespace

class TstAppStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void stepsRunInOrder_data();
    void stepsRunInOrder();
    void requestedSizeAndWindowOptions_data();
    void requestedSizeAndWindowOptions();
};

// UserData is static: the x of 70 from the stored position row would otherwise turn up in the next
// row, which expects "-".
void TstAppStartup::init()
{
    UserData::resetToDefaults();
    AuthService::resetForTests();
}

void TstAppStartup::stepsRunInOrder_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("signed out") << QString();
    QTest::newRow("session stored") << QStringLiteral("tok");
}

void TstAppStartup::stepsRunInOrder()
{
    QFETCH(QString, token);
    Recorder r;
    StartupSteps steps = r.steps();
    // Keeps the recording step so that the wrapper below can still log through it.
    auto loadUserData = steps.loadUserData;
    steps.loadUserData = [loadUserData, token](StartupSteps::Then then) {
        // The token is set after "user data done" but before the start-up goes on, so a session
        // check made any earlier would miss it and "fetch user" would be absent.
        loadUserData([token, then] {
            AuthService::setToken(token); // the session restored by the settings load
            then();
        });
    };
    bool mounted = false;
    QStringList atMount;
    // Copies the log at the moment of mounting; entries added later, such as the show entry, stay
    // out of the comparison.
    runStartup(steps, [&] {
        mounted = true;
        atMount = r.log;
    });
    QCOMPARE(r.log, QStringList({"binding", "user data"})); // awaited: nothing else yet
    QTRY_VERIFY(mounted);
    QStringList expected{"binding", "user data", "user data done", "re-login hook"};
    // The only entry that depends on the session; it comes after the re-login hook is installed.
    if (!token.isEmpty())
        expected << "fetch user";
    expected << "desktop update"
             << "push manager"
             << "display features"
             << "theme"
             << "theme done"
             << "language"
             << "language done"
             << "cached config"
             << "cached config done"
             << "cached tag guides"
             << "cached tag guides done"
             << "fetch config"
             << "refresh tag guides"
             << "toasts"
             << "window manager"
             << "window manager done"
             << "resolve layout"
             << "window options"
             << "mount root";
    QCOMPARE(atMount, expected);
    // The window is shown once the options are applied, after the root is mounted.
    QTRY_COMPARE(r.log.size(), expected.size() + 1);
    // The Recorder's layout was left empty, so the window is shown without one.
    QCOMPARE(r.log.last(), QStringLiteral("show window without layout"));
}

void TstAppStartup::requestedSizeAndWindowOptions_data()
{
    QTest::addColumn<bool>("ratio");
    QTest::addColumn<bool>("withLayout");
    QTest::addColumn<bool>("storedX");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("resolveArgs");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSizeF>("minimum");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QColor>("background");
    QTest::newRow("no layout, nothing stored: centred, requested size, 960x540")
        << false << false << false << false << "0 1 - - 800 1300" << QSizeF(1300, 800) << QSizeF(960, 540) << true
        << QColor::fromRgba(0xFFF7FAFC);
    // 1300 / 1.6 = 812.5 replaces the stored height of 800, in the layout request as well as in
    // the window options. This is also the one dark row, hence the other background.
    QTest::newRow("ratio: height from the width, whatever was stored")
        << true << false << false << true << "1 1 - - 812.5 1300" << QSizeF(1300, 812.5) << QSizeF(960, 540) << true
        << QColor::fromRgba(0xFF151921);
    // A stored x alone decides against centring here; both coordinates are passed on to the layout
    // request.
    QTest::newRow("no layout, stored x: not centred")
        << false << false << true << false << "0 1 70 80 800 1300" << QSizeF(1300, 800) << QSizeF(960, 540) << false
        << QColor::fromRgba(0xFFF7FAFC);
    // The request still carries 1300 by 800, but the options take 1232 by 764 and the minimum of
    // 900 by 500 from the layout.
    QTest::newRow("layout: its size and minimum, not centred")
        << false << true << false << false << "0 1 - - 800 1300" << QSizeF(1232, 764) << QSizeF(900, 500) << false
        << QColor::fromRgba(0xFFF7FAFC);
}

void TstAppStartup::requestedSizeAndWindowOptions()
{
    QFETCH(bool, ratio);
    QFETCH(bool, withLayout);
    QFETCH(bool, storedX);
    QFETCH(bool, dark);
    QFETCH(QString, resolveArgs);
    QFETCH(QSizeF, size);
    QFETCH(QSizeF, minimum);
    QFETCH(bool, center);
    QFETCH(QColor, background);
    // Set directly, because the fake user data step loads nothing and so leaves these values as
    // they are.
    UserData::forceAspectRatio = ratio;
    UserData::windowWidth = 1300;
    UserData::windowHeight = 800;
    UserData::hasStoredWindowSize = true;
    if (storedX) {
        UserData::windowX = 70;
        UserData::windowY = 80;
    }
    Recorder r;
    r.dark = dark;
    if (withLayout)
        r.layout = WindowLayout{QSizeF(1232, 764), QSizeF(900, 500), QPointF(24, 18)};
    bool mounted = false;
    runStartup(r.steps(), [&] { mounted = true; });
    QTRY_VERIFY(mounted);
    // The request and the options are recorded before the mount, so they can be read without a
    // further wait.
    QCOMPARE(r.resolveArgs, resolveArgs);
    QVERIFY(r.options);
    QCOMPARE(r.options->size, size);
    QCOMPARE(r.options->minimumSize, minimum);
    QCOMPARE(r.options->center, center);
    QCOMPARE(r.options->backgroundColor, background);
    QVERIFY(!r.options->skipTaskbar);
    QVERIFY(!r.options->titleBarHidden);
    // The show entry arrives on a later turn than the mount; waiting for it also keeps r alive for
    // the callback that writes it.
    QTRY_VERIFY(r.log.last().startsWith("show window"));
    QCOMPARE(r.log.last(), withLayout ? QStringLiteral("show window with layout") : QStringLiteral("show window without layout"));
}

QTEST_MAIN(TstAppStartup)
#include "tst_app_startup.moc"
