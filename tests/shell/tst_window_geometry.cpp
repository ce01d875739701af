/*
 * Tests where the main window is placed and how its bounds are remembered. The table-driven tests
 * feed displays, stored values and frame margins straight into computeWindowLayout and compare the
 * rectangle and minimum size. The start-up and ratio tests drive DesktopWindowHelper against a
 * fake window manager and fake displays, then compare the order of window calls and what reached
 * UserData and the preferences file. UserData and the facilities are process-wide, so init()
 * rebuilds them for each test, and some tests call it again midway to start a second scenario from
 * scratch.
 */
#include "base/app_lifecycle.h"
#include "fake_window.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "platform/facilities.h"
#include "shell/desktop_window_helper.h"
#include "store/user_data.h"
#include "shell/window_layout.h"
#include "test_env.h"

#include <QtTest>
#include <cmath>

using namespace tavo;
using test::FakeDisplays;

// QtTest columns need a registered metatype for their values; the macro has to stand outside any
// namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(QVector<tavo::DisplayInfo>)
Q_DECLARE_METATYPE(std::optional<QPointF>)

namespace {
DisplayInfo screen(double x, double y, double w, double h) { return FakeDisplays::display(x, y, w, h); }

// A display whose visible area leaves out a panel at the bottom.
DisplayInfo screenWithPanel(double x, double y, double w, double h, double panel)
{
    DisplayInfo d = screen(x, y, w, h);
    // Only the visible size shrinks; the full size stays, so a point on the panel is still on the
    // display but outside its visible area.
    d.visibleSize = QSizeF(w, h - panel);
    return d;
}

std::optional<double> none() { return std::nullopt; }
} // namespace

class TstWindowGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void visibleRect_data();
    void visibleRect();
    void layout_data();
    void layout();
    void frameFitsOntoTheDisplay_data();
    void frameFitsOntoTheDisplay();
    void startupCountsTheFrame();

    void startupPlacesAndRecordsChangedBounds();
    void startupWithoutLayoutUsesStoredPosition();
    void startupMaximisesWhenStoredSo();
    void maximiseKeepsTheNormalBounds();
    void moveWithoutPositionKeepsStoredPosition();
    void ratioLockOnWhileMaximised();
    void ratioLockOff();
    void unreadableDisplaysGiveNoLayout();

private:
    // Shared by the whole run, since init() needs its configuration directory.
    std::unique_ptr<test::TestEnv> m_env;
    // Preferences keeps using this store through the raw pointer handed to attach(), so it has to
    // be detached before the store is destroyed.
    std::unique_ptr<PreferencesStore> m_prefs;
    // The fixture keeps its own reference to the fakes registered in Facilities, so a test can
    // change them and read the recorded calls.
    std::shared_ptr<test::FakeWindowManager> m_window;
    std::shared_ptr<FakeDisplays> m_displays;
};

void TstWindowGeometry::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
}

void TstWindowGeometry::init()
{
    UserData::resetToDefaults();
    // A preferences file left by the test before would be loaded by the new store, and the checks
    // for empty keys would then fail.
    QFile::remove(m_env->configDir() + "/prefs.json");
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + "/prefs.json");
    Preferences::attach(m_prefs.get());
    m_window = std::make_shared<test::FakeWindowManager>();
    m_displays = std::make_shared<FakeDisplays>();
    // One full HD display is the default; tests that need another replace the list before asking
    // for a layout.
    m_displays->displays = {screen(0, 0, 1920, 1080)};
    Facilities::set<WindowManager>(m_window);
    Facilities::set<Displays>(m_displays);
}

void TstWindowGeometry::cleanup()
{
    Facilities::remove<WindowManager>();
    Facilities::remove<Displays>();
    // Detached first, so Preferences does not point at a store that no longer exists.
    Preferences::attach(nullptr);
    m_prefs.reset();
}

void TstWindowGeometry::visibleRect_data()
{
    QTest::addColumn<QSizeF>("size");
    // An invalid QVariant stands for a field the display did not report; the test then leaves that
    // field of DisplayInfo untouched.
    QTest::addColumn<QVariant>("visiblePos");
    QTest::addColumn<QVariant>("visibleSize");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("visible area") << QSizeF(1920, 1080) << QVariant(QPointF(0, 25)) << QVariant(QSizeF(1920, 1000))
                                  << QRectF(0, 25, 1920, 1000);
    QTest::newRow("nothing visible said: full size at the origin")
        << QSizeF(1920, 1080) << QVariant() << QVariant() << QRectF(0, 0, 1920, 1080);
    // One side that is not positive discards the whole visible size: 0×700 gives the full
    // 1280×800, still placed at the visible position (1920, 0).
    QTest::newRow("non-positive visible size: full size at the visible position")
        << QSizeF(1280, 800) << QVariant(QPointF(1920, 0)) << QVariant(QSizeF(0, 700)) << QRectF(1920, 0, 1280, 800);
    // Without any usable size the position is dropped too, so the result is at the origin and not
    // at (5, 5).
    QTest::newRow("no size at all: empty") << QSizeF(0, 0) << QVariant(QPointF(5, 5)) << QVariant() << QRectF(0, 0, 0, 0);
}

void TstWindowGeometry::visibleRect()
{
    QFETCH(QSizeF, size);
    QFETCH(QVariant, visiblePos);
    QFETCH(QVariant, visibleSize);
    QFETCH(QRectF, expected);
    DisplayInfo d;
    d.size = size;
    if (visiblePos.isValid())
        d.visiblePosition = visiblePos.toPointF();
    if (visibleSize.isValid())
        d.visibleSize = visibleSize.toSizeF();
    QCOMPARE(displayVisibleRect(d), expected);
}

void TstWindowGeometry::layout_data()
{
    QTest::addColumn<QVector<DisplayInfo>>("displays");
    // An index into the displays column.
    QTest::addColumn<int>("primary");
    QTest::addColumn<std::optional<QPointF>>("cursor");
    QTest::addColumn<bool>("ratio");
    QTest::addColumn<bool>("storedSize");
    // The stored position; an invalid QVariant means that the coordinate was not stored.
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("y");
    QTest::addColumn<double>("w0");
    QTest::addColumn<double>("h0");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QSizeF>("minimum");

    const QVector<DisplayInfo> hd{screen(0, 0, 1920, 1080)};
    const QVector<DisplayInfo> sideBySide{screen(0, 0, 1920, 1080), screen(1920, 0, 1920, 1080)};
    const std::optional<QPointF> noCursor;
    const QVariant no;

    // Centring on 1920×1080 leaves (1920 − 1440) / 2 = 240 at the left and (1080 − 900) / 2 = 90
    // at the top.
    QTest::newRow("first start: default size centred")
        << hd << 0 << noCursor << false << false << no << no << 1440.0 << 900.0 << QRectF(240, 90, 1440, 900) << QSizeF(960, 540);
    // The margins are totals for both sides: 1280 − 48 = 1232 wide and 800 − 36 = 764 high, which
    // leaves 24 and 18 on each side.
    QTest::newRow("small display: margins 48 and 36")
        << QVector<DisplayInfo>{screen(0, 0, 1280, 800)} << 0 << noCursor << false << false << no << no << 1440.0 << 900.0
        << QRectF(24, 18, 1232, 764) << QSizeF(960, 540);
    // 800 − 48 = 752 would fall below the minimum width, which is itself cut from 960 to the
    // display's 800, so the window takes the full width. The height still keeps its margin: 600 −
    // 36 = 564.
    QTest::newRow("tiny display: minimum follows the display")
        << QVector<DisplayInfo>{screen(0, 0, 800, 600)} << 0 << noCursor << false << false << no << no << 1440.0 << 900.0
        << QRectF(0, 18, 800, 564) << QSizeF(800, 540);
    QTest::newRow("stored size is not shrunk by the margins")
        << QVector<DisplayInfo>{screen(0, 0, 1440, 900)} << 0 << noCursor << false << true << no << no << 1440.0 << 900.0
        << QRectF(0, 0, 1440, 900) << QSizeF(960, 540);
    // The height limits the window: 875 × 1.6 = 1400 wide, centred with (1440 − 1400) / 2 = 20 at
    // the left.
    QTest::newRow("ratio, stored size, short display")
        << QVector<DisplayInfo>{screen(0, 0, 1440, 875)} << 0 << noCursor << true << true << no << no << 1440.0 << 900.0
        << QRectF(20, 0, 1400, 875) << QSizeF(960, 540);
    // With no stored size the margins come off before the ratio is applied: 875 − 36 = 839 high,
    // 839 × 1.6 = 1342.4 wide, and (1440 − 1342.4) / 2 = 48.8 at the left.
    QTest::newRow("ratio, nothing stored, short display")
        << QVector<DisplayInfo>{screen(0, 0, 1440, 875)} << 0 << noCursor << true << false << no << no << 1440.0 << 900.0
        << QRectF(48.8, 18, 1342.4, 839) << QSizeF(960, 540);
    // Here the width limits: 800 / 1.6 = 500 high. The minimum height gives way from 540 to 500 as
    // well, so that the minimum size keeps the ratio and fits.
    QTest::newRow("ratio on a display narrower than the minimum")
        << QVector<DisplayInfo>{screen(0, 0, 800, 600)} << 0 << noCursor << true << true << no << no << 1440.0 << 900.0
        << QRectF(0, 50, 800, 500) << QSizeF(800, 500);
    // The window would start at 1880 on a display that ends at 1920, which shows 40 px. A stored
    // position with so little in view is dropped and the window is centred.
    QTest::newRow("overlap 40 px < 64: not matched, centred on primary")
        << hd << 0 << noCursor << false << true << QVariant(1880.0) << QVariant(100.0) << 1440.0 << 900.0
        << QRectF(240, 90, 1440, 900) << QSizeF(960, 540);
    // 1920 − 1850 = 70 px are in view, so the position is kept but pulled inside: the largest x is
    // 1920 − 1440 = 480, while y = 100 already fits.
    QTest::newRow("overlap 70 px: matched, stored position clamped inside")
        << hd << 0 << noCursor << false << true << QVariant(1850.0) << QVariant(100.0) << 1440.0 << 900.0
        << QRectF(480, 100, 1440, 900) << QSizeF(960, 540);
    // 1080 − 1060 = 20 px are in view vertically; the full width in view does not make up for
    // that.
    QTest::newRow("vertical overlap 20 px < 32: not matched")
        << hd << 0 << noCursor << false << true << QVariant(100.0) << QVariant(1060.0) << 1440.0 << 900.0
        << QRectF(240, 90, 1440, 900) << QSizeF(960, 540);
    // On a display 500 wide the needed overlap drops from 64 to 10% of the width, 50 px, and 500 −
    // 450 meets it exactly. The requested 400×300 is raised to the minimum 500×540, so y = 700 is
    // clamped to 1000 − 540 = 460.
    QTest::newRow("narrow display: 10% overlap (50 px) is enough")
        << QVector<DisplayInfo>{screen(0, 0, 500, 1000)} << 0 << noCursor << false << true << QVariant(450.0)
        << QVariant(700.0) << 400.0 << 300.0 << QRectF(0, 460, 500, 540) << QSizeF(500, 540);
    // One pixel less and the stored position is dropped, so y is centred: (1000 − 540) / 2 = 230.
    QTest::newRow("narrow display: 49 px is not")
        << QVector<DisplayInfo>{screen(0, 0, 500, 1000)} << 0 << noCursor << false << true << QVariant(451.0)
        << QVariant(700.0) << 400.0 << 300.0 << QRectF(0, 230, 500, 540) << QSizeF(500, 540);
    QTest::newRow("largest overlap wins")
        << sideBySide << 0 << noCursor << false << true << QVariant(2000.0) << QVariant(0.0) << 1440.0 << 900.0
        << QRectF(2000, 0, 1440, 900) << QSizeF(960, 540);
    // From 1200 to 2640 the window covers 720 px of each display. The first in the list wins
    // although the second is primary, and x is clamped to 480.
    QTest::newRow("equal overlaps: the earlier display")
        << sideBySide << 1 << noCursor << false << true << QVariant(1200.0) << QVariant(0.0) << 1440.0 << 900.0
        << QRectF(480, 0, 1440, 900) << QSizeF(960, 540);
    // x = 3000 lies on neither display, so the one holding the cursor is used: −1600 + (1600 −
    // 1440) / 2 = −1520.
    QTest::newRow("stored on a display gone: the one under the cursor")
        << QVector<DisplayInfo>{screen(0, 0, 1920, 1080), screen(-1600, 0, 1600, 900)} << 0
        << std::optional<QPointF>(QPointF(-800, 400)) << false << true << QVariant(3000.0) << QVariant(100.0) << 1440.0
        << 900.0 << QRectF(-1520, 0, 1440, 900) << QSizeF(960, 540);
    QTest::newRow("stored on a display gone, no cursor: primary")
        << QVector<DisplayInfo>{screen(-1600, 0, 1600, 900), screen(0, 0, 1920, 1080)} << 1 << noCursor << false << true
        << QVariant(3000.0) << QVariant(100.0) << 1440.0 << 900.0 << QRectF(240, 90, 1440, 900) << QSizeF(960, 540);
    // The cursor at y = 1050 is below the visible 1000 px but still picks this display. The window
    // is then centred in the visible area: (1000 − 900) / 2 = 50.
    QTest::newRow("cursor over a panel: the display's full rectangle")
        << QVector<DisplayInfo>{screen(0, 0, 1920, 1080), screenWithPanel(1920, 0, 1920, 1080, 80)} << 0
        << std::optional<QPointF>(QPointF(2000, 1050)) << false << false << no << no << 1440.0 << 900.0
        << QRectF(2160, 50, 1440, 900) << QSizeF(960, 540);
    // A display's right edge is exclusive, so x = 1920 is the first column of the second one: 1920
    // + 240 = 2160.
    QTest::newRow("cursor on the right edge belongs to the next display")
        << sideBySide << 0 << std::optional<QPointF>(QPointF(1920, 10)) << false << false << no << no << 1440.0 << 900.0
        << QRectF(2160, 90, 1440, 900) << QSizeF(960, 540);
    // A position counts only with both coordinates, so the x of 1850 has no effect here.
    QTest::newRow("only x stored: no stored position")
        << hd << 0 << noCursor << false << true << QVariant(1850.0) << no << 1440.0 << 900.0
        << QRectF(240, 90, 1440, 900) << QSizeF(960, 540);
    // NaN and a negative number are each replaced by the default, 1440 and 900.
    QTest::newRow("bad requested size: default")
        << hd << 0 << noCursor << false << false << no << no << qQNaN() << -5.0 << QRectF(240, 90, 1440, 900) << QSizeF(960, 540);
    DisplayInfo empty;
    // A default DisplayInfo has no usable size, so there is nothing to fit or centre in and the
    // requested size passes through.
    QTest::newRow("no usable display: requested size at the origin")
        << QVector<DisplayInfo>{empty} << 0 << noCursor << false << false << no << no << 1500.0 << 1000.0
        << QRectF(0, 0, 1500, 1000) << QSizeF(960, 540);
    // 1600 / 1000 is already 1.6, so the ratio leaves the size as it is.
    QTest::newRow("no usable display with the ratio")
        << QVector<DisplayInfo>{empty} << 0 << noCursor << true << false << no << no << 1600.0 << 1000.0
        << QRectF(0, 0, 1600, 1000) << QSizeF(960, 540);
    // The primary is the unusable entry itself, so the layout falls back to the usable display in
    // the list.
    QTest::newRow("unusable displays skipped, primary missing from the list")
        << QVector<DisplayInfo>{empty, screen(0, 0, 1920, 1080)} << 0 << noCursor << false << false << no << no << 1440.0 << 900.0
        << QRectF(240, 90, 1440, 900) << QSizeF(960, 540);
}

void TstWindowGeometry::layout()
{
    QFETCH(QVector<DisplayInfo>, displays);
    QFETCH(int, primary);
    QFETCH(std::optional<QPointF>, cursor);
    QFETCH(bool, ratio);
    QFETCH(bool, storedSize);
    QFETCH(QVariant, x);
    QFETCH(QVariant, y);
    QFETCH(double, w0);
    QFETCH(double, h0);
    QFETCH(QRectF, bounds);
    QFETCH(QSizeF, minimum);

    WindowLayoutRequest r;
    r.displays = displays;
    // value() gives a default DisplayInfo for an index outside the list instead of failing.
    r.primary = displays.value(primary);
    r.cursor = cursor;
    r.forceAspectRatio = ratio;
    r.hasStoredSize = storedSize;
    if (x.isValid())
        r.storedX = x.toDouble();
    if (y.isValid())
        r.storedY = y.toDouble();
    r.requestedWidth = w0;
    r.requestedHeight = h0;
    const WindowLayout l = computeWindowLayout(r);
    // Results such as 839 × 1.6 have no exact binary value, so the numbers are compared with a
    // small tolerance.
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    // QVERIFY2 reports only its message, so the computed layout is spelled out there for a failing
    // row.
    const QString got = QStringLiteral("%1,%2 %3x%4 min %5x%6")
                            .arg(l.position.x()).arg(l.position.y()).arg(l.size.width()).arg(l.size.height())
                            .arg(l.minimumSize.width()).arg(l.minimumSize.height());
    QVERIFY2(near(l.position.x(), bounds.x()) && near(l.position.y(), bounds.y()) && near(l.size.width(), bounds.width())
                 && near(l.size.height(), bounds.height()) && near(l.minimumSize.width(), minimum.width())
                 && near(l.minimumSize.height(), minimum.height()),
             qPrintable(got));
}

void TstWindowGeometry::frameFitsOntoTheDisplay_data()
{
    QTest::addColumn<QRectF>("display");
    QTest::addColumn<QMarginsF>("frame");
    QTest::addColumn<bool>("storedSize");
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("y");
    QTest::addColumn<QRectF>("bounds"); // frame position, content size
    const QVariant no;
    const QMarginsF titleBar(1, 28, 1, 1);
    // The frame comes off after the margins: 1440 − 48 − 2 = 1390 wide and 900 − 36 − 29 = 835
    // high.
    QTest::newRow("first start on 1440×900: margins around the frame")
        << QRectF(0, 0, 1440, 900) << titleBar << false << no << no << QRectF(24, 18, 1390, 835);
    // A stored size gets no margins, but the frame still has to fit: 1440 − 2 = 1438 and 900 − 29
    // = 871.
    QTest::newRow("stored 1440×900 on 1440×900: the frame fills the display")
        << QRectF(0, 0, 1440, 900) << titleBar << true << no << no << QRectF(0, 0, 1438, 871);
    // The lowest position that keeps the title bar and the content on the display is 1080 − 900 −
    // 30 = 150, so y = 500 is pulled up to it.
    QTest::newRow("stored near the bottom: clamped with its title bar")
        << QRectF(0, 0, 1920, 1080) << QMarginsF(0, 30, 0, 0) << true << QVariant(100.0) << QVariant(500.0)
        << QRectF(100, 150, 1440, 900);
    // The framed window is 1442×929, so it is centred at (1920 − 1442) / 2 = 239 and 1080 + (1080
    // − 929) / 2 = 1155.5.
    QTest::newRow("display below another: the frame's top stays on it")
        << QRectF(0, 1080, 1920, 1080) << titleBar << false << no << no << QRectF(239, 1155.5, 1440, 900);
    QTest::newRow("no frame: as without one")
        << QRectF(0, 0, 1440, 900) << QMarginsF() << false << no << no << QRectF(24, 18, 1392, 864);
}

// The content and the frame around it fit onto the display together.
void TstWindowGeometry::frameFitsOntoTheDisplay()
{
    QFETCH(QRectF, display);
    QFETCH(QMarginsF, frame);
    QFETCH(bool, storedSize);
    QFETCH(QVariant, x);
    QFETCH(QVariant, y);
    QFETCH(QRectF, bounds);
    WindowLayoutRequest r;
    r.displays = {screen(display.x(), display.y(), display.width(), display.height())};
    r.primary = r.displays.first();
    r.hasStoredSize = storedSize;
    if (x.isValid())
        r.storedX = x.toDouble();
    if (y.isValid())
        r.storedY = y.toDouble();
    r.frame = frame;
    const WindowLayout l = computeWindowLayout(r);
    QCOMPARE(QRectF(l.position, l.size), bounds);
    // The position is the frame's corner while the size is the content's, so the margins are added
    // to the size alone. Touching edges count as contained, as in the row where 1438 + 2 fills all
    // 1440.
    const QRectF outer(l.position, l.size.grownBy(frame));
    QVERIFY(display.contains(outer));
}

void TstWindowGeometry::startupCountsTheFrame()
{
    m_displays->displays = {screen(0, 0, 1440, 900)};
    m_window->frame = QMarginsF(1, 28, 1, 1);
    // The height comes before the width in the last two arguments. The frame is not passed; the
    // helper takes it from the window manager.
    const auto layout = DesktopWindowHelper::resolveCurrentWindowLayout(false, false, std::nullopt, std::nullopt, 900, 1440);
    QVERIFY(layout);
    QCOMPARE(QRectF(layout->position, layout->size), QRectF(24, 18, 1390, 835));
    DesktopWindowHelper::showMainWindow(layout);
    QVERIFY(m_window->calls.contains(QStringLiteral("setPosition(24,18)")));
}

void TstWindowGeometry::startupPlacesAndRecordsChangedBounds()
{
    // Stored far right: the layout pulls the window back in and records the new rectangle.
    UserData::hasStoredWindowSize = true;
    UserData::windowWidth = 1440;
    UserData::windowHeight = 900;
    UserData::windowX = 1850;
    UserData::windowY = 100;
    const auto layout = DesktopWindowHelper::resolveCurrentWindowLayout(false, true, 1850.0, 100.0, 900, 1440);
    QVERIFY(layout);
    DesktopWindowHelper::showMainWindow(layout);
    // The window is placed before it is shown, so it does not appear at one spot and then jump to
    // another.
    QCOMPARE(m_window->calls, (QStringList{"setPosition(480,100)", "show", "focus"}));
    QCOMPARE(*UserData::windowX, 480.0);
    QCOMPARE(m_prefs->getDouble("window_x"), std::optional<double>(480));
    QCOMPARE(m_prefs->getDouble("window_width"), std::optional<double>(1440));
    // One listener records the bounds, one tells the app whether it is in front.
    QCOMPARE(m_window->listenerCount(), 2);
    AppLifecycle::instance().resetForTests();
    // Minimising and restoring reach AppLifecycle through the second of the two listeners.
    m_window->send(WindowEvent::Minimize);
    QCOMPARE(AppLifecycle::instance().state(), AppLifecycleState::Hidden);
    m_window->send(WindowEvent::Restore);
    QCOMPARE(AppLifecycle::instance().state(), AppLifecycleState::Resumed);

    // A bounds change within a pixel is no change: nothing is written.
    init();
    UserData::hasStoredWindowSize = true;
    UserData::windowX = 240.5;
    UserData::windowY = 90;
    // x is 0.5 away from the stored 240.5, and no other value is off by a full pixel, so the
    // bounds count as unchanged.
    DesktopWindowHelper::showMainWindow(WindowLayout{QSizeF(1440.6, 900), QSizeF(960, 540), QPointF(240, 90)});
    QVERIFY(m_prefs->keys().isEmpty());
}

void TstWindowGeometry::startupWithoutLayoutUsesStoredPosition()
{
    UserData::windowX = 30;
    UserData::windowY = 40;
    // A window that starts minimised has to be restored before it is shown, which adds "restore"
    // to the calls.
    m_window->m_minimized = true;
    DesktopWindowHelper::showMainWindow(std::nullopt);
    QCOMPARE(m_window->calls, (QStringList{"setPosition(30,40)", "restore", "show", "focus"}));
    QVERIFY(m_prefs->keys().isEmpty());
}

void TstWindowGeometry::startupMaximisesWhenStoredSo()
{
    UserData::forceAspectRatio = true;
    UserData::windowMaximized = true;
    UserData::hasStoredWindowSize = true;
    // The layout's position is 50 px away from this one, so it would be recorded if the window
    // were not maximised.
    UserData::windowX = 0;
    UserData::windowY = 0;
    DesktopWindowHelper::showMainWindow(WindowLayout{QSizeF(1000, 625), QSizeF(960, 540), QPointF(50, 50)});
    QCOMPARE(m_window->calls, (QStringList{"setAspectRatio(1.6)", "setPosition(50,50)", "maximize", "show", "focus"}));
    // Bounds are not recorded while maximised.
    QVERIFY(!m_prefs->contains("window_x"));
}

void TstWindowGeometry::maximiseKeepsTheNormalBounds()
{
    // Also registers the listeners; without this call the moves and resizes below would not be
    // recorded.
    DesktopWindowHelper::showMainWindow(std::nullopt);
    m_window->userResizesTo(QSizeF(1300, 800));
    m_window->userMovesTo(QPointF(100, 60));
    QCOMPARE(m_prefs->getDouble("window_width"), std::optional<double>(1300));
    QCOMPARE(m_prefs->getDouble("window_x"), std::optional<double>(100));
    QVERIFY(UserData::hasStoredWindowSize);

    m_window->userMaximizes();
    QCOMPARE(m_prefs->getBool("window_maximized"), std::optional<bool>(true));
    QVERIFY(UserData::windowMaximized);
    // The maximised size is not written, so the last normal width is still there for the next
    // start.
    QCOMPARE(m_prefs->getDouble("window_width"), std::optional<double>(1300));

    m_window->userUnmaximizes();
    QCOMPARE(m_prefs->getBool("window_maximized"), std::optional<bool>(false));
    QVERIFY(!UserData::windowMaximized);
    QCOMPARE(m_prefs->getDouble("window_width"), std::optional<double>(1300));
    QCOMPARE(m_prefs->getDouble("window_height"), std::optional<double>(800));
    QCOMPARE(m_prefs->getDouble("window_y"), std::optional<double>(60));

    // Events that are not ends of a drag change nothing.
    const QStringList before = m_prefs->keys();
    // Changed behind the listeners' back: if one of the events below made them read the bounds,
    // 500 would show up in the preferences.
    m_window->m_size = QSizeF(500, 500);
    for (WindowEvent e : {WindowEvent::Resize, WindowEvent::Move, WindowEvent::Focus, WindowEvent::Blur,
                          WindowEvent::Close, WindowEvent::Minimize, WindowEvent::Restore})
        m_window->send(e);
    QCOMPARE(m_prefs->getDouble("window_width"), std::optional<double>(1300));
    QCOMPARE(m_prefs->keys(), before);
}

void TstWindowGeometry::moveWithoutPositionKeepsStoredPosition()
{
    // Wayland keeps positions to itself: the size is still recorded, the old position stays.
    UserData::windowX = 10;
    UserData::windowY = 20;
    m_window->positionHidden = true;
    DesktopWindowHelper::showMainWindow(std::nullopt);
    m_window->userResizesTo(QSizeF(1111, 700));
    // Size and position are recorded separately, so a hidden position does not hold back the
    // width.
    QCOMPARE(m_prefs->getDouble("window_width"), std::optional<double>(1111));
    QVERIFY(!m_prefs->contains("window_x"));
    QCOMPARE(*UserData::windowX, 10.0);

    // Nor does the start-up record a position it could not apply.
    init();
    m_window->positionHidden = true;
    UserData::hasStoredWindowSize = true;
    UserData::windowX = 1850;
    UserData::windowY = 100;
    // The width of 1000 differs from the stored one, so the start-up does record; only the
    // position is left out.
    DesktopWindowHelper::showMainWindow(WindowLayout{QSizeF(1000, 700), QSizeF(960, 540), QPointF(480, 100)});
    QCOMPARE(m_prefs->getDouble("window_width"), std::optional<double>(1000));
    QVERIFY(!m_prefs->contains("window_x"));
}

void TstWindowGeometry::ratioLockOnWhileMaximised()
{
    m_displays->displays = {screen(0, 0, 1440, 875)};
    m_window->m_maximized = true;
    // Both the window and the stored flag say maximised, since the lock has to clear both.
    UserData::windowMaximized = true;
    DesktopWindowHelper::applyForcedAspectRatio(true);
    // The window leaves the maximised state first, as the new bounds are meant for a normal
    // window. The rectangle is the one for a display of 1440×875 with nothing stored: 839 high and
    // 839 × 1.6 = 1342.4 wide.
    QCOMPARE(m_window->calls,
             (QStringList{"unmaximize", "setAspectRatio(1.6)", "setMinimumSize(960x540)", "setBounds(48.8,18,1342.4x839)"}));
    QVERIFY(!UserData::windowMaximized);
    QCOMPARE(m_prefs->getBool("window_maximized"), std::optional<bool>(false));
    QCOMPARE(m_prefs->getDouble("window_height"), std::optional<double>(839));

    // Without readable displays the window gets the default size.
    init();
    // With no display to measure there is no layout, so neither a minimum size nor a position is
    // set.
    m_displays->failing = true;
    DesktopWindowHelper::applyForcedAspectRatio(true);
    QCOMPARE(m_window->calls, (QStringList{"setAspectRatio(1.6)", "setSize(1440x900)"}));
}

void TstWindowGeometry::ratioLockOff()
{
    DesktopWindowHelper::applyForcedAspectRatio(false);
    // A ratio of 0 lifts the lock; the window keeps its bounds and nothing is written.
    QCOMPARE(m_window->calls, QStringList{"setAspectRatio(0)"});
    QVERIFY(m_prefs->keys().isEmpty());
}

void TstWindowGeometry::unreadableDisplaysGiveNoLayout()
{
    m_displays->failing = true;
    QVERIFY(!DesktopWindowHelper::resolveCurrentWindowLayout(false, false, none(), none(), 900, 1440));
    // Displays that are not registered at all give the same empty result as displays that cannot
    // be read.
    Facilities::remove<Displays>();
    QVERIFY(!DesktopWindowHelper::resolveCurrentWindowLayout(false, false, none(), none(), 900, 1440));
}

QTEST_MAIN(TstWindowGeometry)
#include "tst_window_geometry.moc"
