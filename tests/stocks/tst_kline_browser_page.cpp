// The single-stock page: the swipe detector's thresholds, walking the list by keys and buttons
// with its end toasts, the swipe over the chart with the mouse and with touches, the one-time
// swipe guide, the full-screen form's self-close on a wide window, the switch animation setting,
// parameter changes by the opener, the menu, and the page against the development server.
#include "account/auth_service.h"
#include "alerts/ui/stock_reminder_config_dialog.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/kline_chart_panel.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "recording_presenter.h"
#include "shell/ui/main_shell_pages.h"
#include "stocks/kline_loader.h"
#include "stocks/ui/kline_browser_page.h"
#include "stocks/ui/kline_chart_notice.h"
#include "stocks/ui/stock_info_header.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "stocks/ui/swipe_guide_overlay.h"
#include "stocks/vertical_swipe_detector.h"
#include "store/local_database.h"
#include "store/preferences.h"
#include "store/session.h"
#include "store/user_data.h"
#include "test_env.h"
#include "text/formatters.h"
#include "text/language_controller.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_stock_universe.h"
#include "ui_test_helpers.h"
#include "watchlist/favorites_service.h"
#include "watchlist/ui/group_rows.h"
#include "watchlist/ui/move_to_group_dialog.h"
#include "watchlist/ui/tracking_edit_dialog.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/display_feature_overrides.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/period_selector.h"
#include "widgets/ui/themed_backdrop.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace tavo;

using Swipe = VerticalSwipeDetector::Swipe;
// Lets the threshold table store the detector's result as a column type. It stands at global scope
// and ahead of the first addColumn<Swipe>, because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Swipe)

namespace {

// Takes the first matching stocks in the order of the development universe: six-digit codes
// starting with 60. It returns fewer than count without complaint if the universe runs short, so a
// test that needs an exact number must check the size. The industry is the same for each stock,
// and againstTheDevelopmentServer relies on it in the expected code label.
QList<StockItem> devStocks(int count)
{
    QList<StockItem> out;
    for (const auto& s : dev::devStockUniverse().stocks)
        if (s.code.size() == 6 && s.code.startsWith(QLatin1String("60")) && out.size() < count)
            out << StockItem::plain(s.code, s.name, QStringLiteral("银行"));
    return out;
}

// Counts the presses that reach a widget (the chart must still get them).
class PressCounter : public QObject {
public:
    int presses = 0;
    // Returning false lets the event travel on to the watched widget, so counting does not change
    // what the chart receives.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

} // namespace

// Each test function, and each row of a data-driven one, runs between its own init() and
// cleanup(). Much of the state is process-wide (services, hooks, preferences, theme), so a test
// that changes a new global must have it restored in one of the two. Pages join m_pages so that
// cleanup() can delete them.
class TestKlineBrowserPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void swipeThresholds_data();
    void swipeThresholds();
    void twoPointersThenAFreshSwipe();

    void listOfOne();
    void startIndexClamped_data();
    void startIndexClamped();
    void keysAndButtonsWalk();
    void mouseSwipeOverTheChart_data();
    void mouseSwipeOverTheChart();
    void touchSwipes();
    void guideShownOnce_data();
    void guideShownOnce();
    void guideNeverInThePageForm();
    void fullScreenOnWideWindow_data();
    void fullScreenOnWideWindow();
    void switchAnimationSetting();
    void openerChangesOnlyTheBaseDate();
    void menuEntriesAndActions();
    void namesInTraditionalCharacters();
    void periodChipsAndFoldLayout();
    void shellFillsTheDialogHooks();
    void moveGroupOpensTheRealDialog();
    void trackingOpensTheRealDialog();
    void againstTheDevelopmentServer();
    void answerWithoutBarsSaysSo_data();
    void answerWithoutBarsSaysSo();

private:
    // Builds, shows and registers a parentless page. The size matters to tests about layout, the
    // full-screen form and swipes; the others take the default.
    KlineBrowserPage* open(KlineBrowserParams params, QSize size = {900, 700});
    // Counts the bar requests the server has answered since init(), not those the page has only
    // queued, so tests poll it after an action.
    int klineRequests() const { return int(m_sent.size()); }

    // Owns the configuration directory that holds the preferences file, so it is created first and
    // released last.
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<dev::DevServer> m_dev;
    std::unique_ptr<PreferencesStore> m_prefs;
    // Bodies of the served "app/day/his" requests, oldest first. Tests read the last one to see
    // which code, period and end date the page asked for.
    QList<Json> m_sent;
    // Guarded pointers: a page that is destroyed during a test turns null here, and deleting null
    // in cleanup() does nothing.
    QList<QPointer<KlineBrowserPage>> m_pages;
};

// Order matters: the environment supplies the path of the preferences file, the store is loaded
// before it is attached, and the server must be listening before its address and a token can be
// handed to the client.
void TestKlineBrowserPage::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    AppTheme::instance().install();
    test::setTestTheme(false);
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/prefs.json"));
    m_prefs->load();
    Preferences::attach(m_prefs.get());
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    FavoritesService::instance().resetForTests();
    KlineLoader::clearCacheForTests();
    // Restores settings changed by an earlier test, such as animateStockSwitch, which cleanup()
    // leaves alone. It has to come before the bar count is set on the next line, or it would undo
    // it.
    UserData::resetToDefaults();
    // openerChangesOnlyTheBaseDate expects each request to end 140 days after the base date, the
    // same number as here. Change the two together.
    UserData::klineCount = 140;
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    // Port 0 asks for whichever port is free, so parallel runs do not collide. The real address is
    // known only after this call, which is why baseUrl() is read further down.
    QVERIFY(m_dev->listen(0));
    m_sent.clear();
    // The connection ends with the server object, which cleanup() destroys, so a new one in each
    // init() does not make requests count twice.
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [this](const QString&, const QString& path, const Json& body) {
        if (path == QLatin1String("app/day/his"))
            m_sent << body;
    });
    ApiClient::setBaseUrl(m_dev->baseUrl());
    // The token must come from this server's own user store. The demo user is the account whose
    // favorites moveGroupOpensTheRealDialog later reads on the server side.
    Session::setToken(m_dev->users().issueToken(m_dev->users().ensureDemo().id));
}

// Takes things down from the outside in: first the pages, while the server, preferences and
// presenter they may use still exist, then the services, and the environment at the end.
void TestKlineBrowserPage::cleanup()
{
    // The exchange empties m_pages before the first delete, and the loop runs over the old list,
    // so the member holds no stale entries for the next test.
    for (const QPointer<KlineBrowserPage>& page : std::exchange(m_pages, {}))
        delete page.data();
    // Drops the hooks a test installed. Those of menuEntriesAndActions capture local variables by
    // reference and must not outlive that test. It also removes the shell's dialogs, so tests that
    // want them install them again.
    StockScreenHooks::instance() = StockScreenHooks{};
    // namesInTraditionalCharacters switches the script on a process-wide controller; without this
    // line later tests would compare simplified text with converted names.
    LanguageController::instance().setScriptPreference(ScriptPreference::System);
    m_dev.reset();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    FavoritesService::instance().resetForTests();
    KlineLoader::clearCacheForTests();
    // The global preferences hold a plain pointer to the store, so it is detached before the store
    // is destroyed.
    Preferences::attach(nullptr);
    m_prefs.reset();
    Facilities::remove<PlatformBrightness>();
    test::RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
    m_env.reset();
}

// The page is registered before the wait, so cleanup() deletes it even when the test stops early.
// The parameters are taken by value, which lets callers go on using their own copy for the
// expected values.
KlineBrowserPage* TestKlineBrowserPage::open(KlineBrowserParams params, QSize size)
{
    auto* page = new KlineBrowserPage(std::move(params));
    m_pages << page;
    page->resize(size);
    page->show();
    // A window that is not exposed in time only brings a warning. The test carries on, and its own
    // checks decide the result.
    if (!QTest::qWaitForWindowExposed(page))
        qWarning("page not exposed");
    return page;
}

// --- The detector -------------------------------------------------------------------------------

void TestKlineBrowserPage::swipeThresholds_data()
{
    // A gesture from (100, 300) at 0 ms: a move to (100 + drift, 300 + dy / 2), then the release
    // at (100 + dx, 300 + dy) after ms.
    QTest::addColumn<double>("drift");
    // The sideways distance at release, separate from the drift midway: one row fails on the drift
    // alone although the finger comes back to its line.
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<int>("ms");
    QTest::addColumn<Swipe>("expected");
    // 120 px in 200 ms is 600 px/s, well clear of the speed limit, so this row and the next show
    // only how the sign of dy maps to a direction: a negative dy is upwards.
    QTest::newRow("up: next") << 0.0 << 0.0 << -120.0 << 200 << Swipe::Up;
    QTest::newRow("down: previous") << 0.0 << 0.0 << 120.0 << 200 << Swipe::Down;
    // The midway point is (130, 240) and the release (100, 180). Judged by its ends this is a
    // straight, fast swipe, so only the tracked drift can refuse it. The next row puts the
    // accepted side at 28 px.
    QTest::newRow("30 px drift midway, back to the line") << 30.0 << 0.0 << -120.0 << 200 << Swipe::None;
    QTest::newRow("28 px drift is still a swipe") << -28.0 << 0.0 << 120.0 << 200 << Swipe::Down;
    QTest::newRow("slow: 240 px/s") << 0.0 << 0.0 << -120.0 << 500 << Swipe::None;
    // 120 px in 400 ms works out at 300 px/s, and the row expects that to be too slow: the speed
    // has to be above this figure.
    QTest::newRow("just under 300 px/s") << 0.0 << 0.0 << -120.0 << 400 << Swipe::None;
    // At 50 ms the speed is 960 px/s, so distance alone refuses the gesture. One more pixel, in
    // the next row, is enough.
    QTest::newRow("48 px") << 0.0 << 0.0 << -48.0 << 50 << Swipe::None;
    QTest::newRow("49 px") << 0.0 << 0.0 << -49.0 << 50 << Swipe::Up;
    // 1.8 x 27 is 48.6, just below 49; 1.8 x 28 in the next row is 50.4, just above. The 28 px
    // there are within the accepted drift, so the ratio alone makes the difference.
    QTest::newRow("ratio met: 49 > 1.8 x 27") << 0.0 << 27.0 << -49.0 << 50 << Swipe::Up;
    QTest::newRow("ratio missed: 49 < 1.8 x 28") << 0.0 << 28.0 << -49.0 << 50 << Swipe::None;
    // With press and release at the same time there is no speed to work out, and the detector must
    // answer None rather than treat the move as infinitely fast.
    QTest::newRow("no time elapsed") << 0.0 << 0.0 << -120.0 << 0 << Swipe::None;
}

// Feeds one gesture straight into the detector, with no widget and no real clock. The press is
// stamped 1000 and not 0, so a detector that used the release time instead of the difference would
// fail the rows.
void TestKlineBrowserPage::swipeThresholds()
{
    QFETCH(double, drift);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(int, ms);
    QFETCH(Swipe, expected);
    VerticalSwipeDetector d;
    d.pointerDown(1, {100, 300}, 1000);
    d.pointerMove(1, {100 + drift, 300 + dy / 2});
    QCOMPARE(d.pointerUp(1, {100 + dx, 300 + dy}, 1000 + ms), expected);
    // The pointer must be forgotten after the release whatever the verdict; one left behind would
    // make the next press look like a second finger.
    QCOMPARE(d.pointerCount(), 0);
}

// Covers the life of the invalidated state: a second pointer sets it, it survives the first lift,
// and it clears only when the last pointer is gone, by release or by cancel.
void TestKlineBrowserPage::twoPointersThenAFreshSwipe()
{
    VerticalSwipeDetector d;
    d.pointerDown(1, {100, 300}, 0);
    d.pointerDown(2, {200, 300}, 10);
    QVERIFY(d.isInvalidated());
    // The second finger lifts first; the first one's fast swipe still does not count.
    QCOMPARE(d.pointerUp(2, {200, 300}, 50), Swipe::None);
    d.pointerMove(1, {100, 200});
    // Pointer 1 has moved 150 px up in 100 ms, or 1500 px/s. It would be a swipe on its own, so
    // the None comes from the earlier second finger.
    QCOMPARE(d.pointerUp(1, {100, 150}, 100), Swipe::None);
    QVERIFY(!d.isInvalidated());
    // A fresh single-finger swipe counts again.
    d.pointerDown(3, {100, 300}, 200);
    // No move is reported between press and release, so the two end points alone must be enough
    // for a verdict.
    QCOMPARE(d.pointerUp(3, {100, 150}, 300), Swipe::Up);
    // A cancel of the last pointer also resets.
    d.pointerDown(4, {100, 300}, 400);
    d.pointerDown(5, {120, 300}, 410);
    d.pointerCancel(4);
    d.pointerCancel(5);
    QVERIFY(!d.isInvalidated());
}

// --- Walking ------------------------------------------------------------------------------------

void TestKlineBrowserPage::listOfOne()
{
    KlineBrowserParams p;
    p.stocks = {StockItem::plain(QStringLiteral("600519"), QStringLiteral("贵州茅台"))};
    KlineBrowserPage* page = open(p);
    // Each neighbour button shows only when there is a neighbour on that side; a single stock has
    // none on either.
    QVERIFY(!page->previousButton()->isVisible());
    QVERIFY(!page->nextButton()->isVisible());
    QCOMPARE(page->pill()->text(), QStringLiteral("1 / 1"));
    QTest::keyClick(page, Qt::Key_Up);
    QTest::keyClick(page, Qt::Key_Down);
    // The only stock is both first and last, so each key gives its own toast, in the order
    // pressed.
    QCOMPARE(m_presenter->toasts(), (QStringList{QStringLiteral("已是第一只股票"), QStringLiteral("已是最后一只股票")}));
    QCOMPARE(page->currentIndex(), 0);

    // An empty list: the title alone.
    KlineBrowserPage* empty = open(KlineBrowserParams{});
    QCOMPARE(empty->titleLabel()->text(), QStringLiteral("K线图"));
    QVERIFY(!empty->body()->isVisible());
    QVERIFY(!empty->menuButton()->isVisible());
}

// An index outside the list moves to the nearest end: in a list of three, 7 becomes 2 and -3
// becomes 0.
void TestKlineBrowserPage::startIndexClamped_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("shown");
    QTest::newRow("beyond the list") << 7 << 2;
    QTest::newRow("negative") << -3 << 0;
    QTest::newRow("inside") << 1 << 1;
}

void TestKlineBrowserPage::startIndexClamped()
{
    QFETCH(int, start);
    QFETCH(int, shown);
    KlineBrowserParams p;
    p.stocks = devStocks(3);
    p.startIndex = start;
    KlineBrowserPage* page = open(p);
    QCOMPARE(page->currentIndex(), shown);
    QCOMPARE(page->currentCode(), p.stocks[shown].code);
    // The pill counts from one while the index counts from zero.
    QCOMPARE(page->pill()->text(), QStringLiteral("%1 / 3").arg(shown + 1));
    QCOMPARE(page->titleLabel()->text(), p.stocks[shown].name);
}

// Walks 2, 3, 2, 1, 2 by key down, key up, previous button and next button. The reported list
// leaves out the starting 2, because opening the page is not a change of index.
void TestKlineBrowserPage::keysAndButtonsWalk()
{
    QList<int> reported;
    KlineBrowserParams p;
    p.stocks = devStocks(20);
    // devStocks() may return fewer than asked for. The end of this test uses index 19, so a short
    // list should fail here, where the cause is plain.
    QCOMPARE(p.stocks.size(), 20);
    p.startIndex = 2;
    p.onIndexChanged = [&](int i) { reported << i; };
    KlineBrowserPage* page = open(p);
    QCOMPARE(page->pill()->text(), QStringLiteral("3 / 20"));
    QCOMPARE(page->previousButton()->text(), p.stocks[1].name);
    QCOMPARE(page->nextButton()->text(), p.stocks[3].name);

    QTest::keyClick(page, Qt::Key_Down);
    QCOMPARE(page->currentIndex(), 3);
    QCOMPARE(page->currentCode(), p.stocks[3].code);
    // Checked without waiting: the loader must be asked for the new stock within the key press
    // itself, before an answer can arrive.
    QCOMPARE(*page->loader().requestedCode(), p.stocks[3].code);
    QCOMPARE(page->titleLabel()->text(), p.stocks[3].name);
    // The slide direction follows the last step: forward after key down, backward after key up.
    QVERIFY(page->slideForward());
    QTest::keyClick(page, Qt::Key_Up);
    QVERIFY(!page->slideForward());
    QTest::mouseClick(page->previousButton(), Qt::LeftButton);
    QCOMPARE(page->currentIndex(), 1);
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    QCOMPARE(reported, (QList<int>{3, 2, 1, 2}));
    QVERIFY(m_presenter->toasts().isEmpty());

    // At the end: the toast, no step, nothing reported.
    KlineBrowserParams last = p;
    // The copied parameters keep the same callback, which appends to the same list as the first
    // page, so that list is cleared before this page opens.
    last.startIndex = 19;
    reported.clear();
    KlineBrowserPage* end = open(last);
    QCOMPARE(end->pill()->text(), QStringLiteral("20 / 20"));
    QVERIFY(!end->nextButton()->isVisible());
    QTest::keyClick(end, Qt::Key_Down);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("已是最后一只股票")});
    QCOMPARE(end->currentIndex(), 19);
    QVERIFY(reported.isEmpty());
}

// A drag has five steps, four moves and the release. At 20 ms each, 160 px take 100 ms, or 1600
// px/s; at 150 ms they take 750 ms, about 213 px/s, which is below the limit of 300.
void TestKlineBrowserPage::mouseSwipeOverTheChart_data()
{
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("stepMs"); // each of the four moves and the release
    QTest::addColumn<int>("index");
    QTest::newRow("quick up: next") << -160 << 20 << 2;
    QTest::newRow("quick down: previous") << 160 << 20 << 0;
    QTest::newRow("slow drag: stays") << -160 << 150 << 1;
}

// Drives the whole path from window events to the page's index, and checks that the page watches
// the gesture without keeping the press from the chart.
void TestKlineBrowserPage::mouseSwipeOverTheChart()
{
    QFETCH(int, dy);
    QFETCH(int, stepMs);
    QFETCH(int, index);
    KlineBrowserParams p;
    p.stocks = devStocks(3);
    p.startIndex = 1;
    KlineBrowserPage* page = open(p, {900, 760});
    // The chart has to be up before the drag: the press counter is installed on its view, which is
    // reached through the panel.
    QTRY_VERIFY_WITH_TIMEOUT(page->chartPanel() && page->chartPanel()->isVisible(), 20000);
    PressCounter counter;
    // The counter is a local and goes before the page does. Qt drops an event filter by itself
    // when the filter object is destroyed.
    page->chartPanel()->chartView()->installEventFilter(&counter);

    // Events go to the window rather than to a widget, so Qt picks the receiver under the pointer
    // as it does for real input.
    QWindow* window = page->windowHandle();
    const QWidget* card = page->chartCard();
    const QPoint start = card->mapTo(page, QPoint(card->width() / 2, card->height() / 2));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start, 10);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(window, start + QPoint(0, dy * i / 5), stepMs);
    // The moves stop at four fifths of the way: for -160 they reach -32, -64, -96 and -128, and
    // the release covers the last 32 px.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy), stepMs);
    QTRY_COMPARE(page->currentIndex(), index);
    // In the slow row the index is right from the start, so the polling check passes at once. The
    // pause and second check catch a switch that comes late, or a second step after the first.
    QTest::qWait(20);
    QCOMPARE(page->currentIndex(), index);
    // The chart under the pointer saw the press as always.
    QCOMPARE(counter.presses, 1);
}

// Repeats the two-finger rule of the detector with real touch events, then shows that a following
// single finger still switches.
void TestKlineBrowserPage::touchSwipes()
{
    KlineBrowserParams p;
    p.stocks = devStocks(3);
    p.startIndex = 1;
    KlineBrowserPage* page = open(p, {900, 760});
    QWindow* window = page->windowHandle();
    // The test owns the device (its destructor unregisters it).
    const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    const QWidget* card = page->chartCard();
    const QPoint start = card->mapTo(page, QPoint(card->width() / 2, card->height() / 2));

    // Two fingers moving up quickly: no switch, not even after the second one lifts.
    QTest::touchEvent(window, touch.get()).press(0, start, window).press(1, start + QPoint(60, 0), window);
    // The pauses let real time pass between events; a gesture without elapsed time would be
    // refused for that reason and would prove nothing about the fingers.
    QTest::qWait(20);
    // Each touchEvent() sequence is a temporary that sends its points when the statement ends, so
    // the points chained in one statement arrive as one event.
    QTest::touchEvent(window, touch.get()).move(0, start + QPoint(0, -80), window).move(1, start + QPoint(60, -80), window);
    QTest::qWait(20);
    // A touch event describes all fingers on the screen, so the first one is listed as stationary
    // while the second lifts.
    QTest::touchEvent(window, touch.get()).stationary(0).release(1, start + QPoint(60, -160), window);
    QTest::qWait(20);
    QTest::touchEvent(window, touch.get()).release(0, start + QPoint(0, -160), window);
    QTest::qWait(30);
    QCOMPARE(page->currentIndex(), 1);

    // Then one finger: the next stock.
    QTest::touchEvent(window, touch.get()).press(2, start, window);
    QTest::qWait(20);
    QTest::touchEvent(window, touch.get()).move(2, start + QPoint(4, -120), window);
    QTest::qWait(20);
    // The finger ends 6 px to the side and 240 px up. 1.8 x 6 is 10.8, so the slight slant does
    // not matter.
    QTest::touchEvent(window, touch.get()).release(2, start + QPoint(6, -240), window);
    QTRY_COMPARE(page->currentIndex(), 2);

    // A touch that starts outside the chart card is not watched.
    const QPoint title = page->titleLabel()->mapTo(page, QPoint(4, 4));
    QTest::touchEvent(window, touch.get()).press(3, title + QPoint(0, 200), window);
    QTest::qWait(20);
    QTest::touchEvent(window, touch.get()).release(3, title + QPoint(0, 40), window);
    QTest::qWait(30);
    QCOMPARE(page->currentIndex(), 2);
}

// --- The swipe guide ----------------------------------------------------------------------------

void TestKlineBrowserPage::guideShownOnce_data()
{
    QTest::addColumn<bool>("viaButton");
    QTest::newRow("the button") << true;
    QTest::newRow("the dark area") << false;
}

// The guide is stored as seen only when the user dismisses it, not when it appears, and both ways
// of dismissing it must have the same effect.
void TestKlineBrowserPage::guideShownOnce()
{
    QFETCH(bool, viaButton);
    KlineBrowserParams p;
    p.stocks = devStocks(3);
    // The guide belongs to the full-screen form; guideNeverInThePageForm covers the other one.
    p.fullScreen = true;
    KlineBrowserPage* page = open(p, {430, 860});
    QVERIFY(page->showSwipeGuide());
    SwipeGuideOverlay* guide = page->swipeGuide();
    QVERIFY(guide && guide->isVisible());
    QCOMPARE(guide->geometry(), page->rect());
    QCOMPARE(guide->titleText(), QStringLiteral("上下滑动切换股票"));
    QCOMPARE(guide->lineText(), QStringLiteral("在全屏K线图上任意区域垂直滑动即可"));
    QCOMPARE(guide->button()->text(), QStringLiteral("我知道了"));
    QVERIFY(guide->isAnimating());
    // No value at all, rather than false: the preference stays unset while the guide is on the
    // screen.
    QVERIFY(!readPreference(KlineBrowserPage::kSwipeGuidePreference).has_value());

    if (viaButton)
        QTest::mouseClick(guide->button(), Qt::LeftButton);
    else
        QTest::mouseClick(guide, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(!page->showSwipeGuide());
    QVERIFY(!page->swipeGuide());
    // The value has to be a stored boolean true. guideNeverInThePageForm shows that a value of
    // another type does not count.
    QCOMPARE(readPreference(KlineBrowserPage::kSwipeGuidePreference), std::optional<bool>(true));

    // Opened again: no guide.
    KlineBrowserPage* again = open(p, {430, 860});
    QVERIFY(!again->showSwipeGuide());
    QVERIFY(!again->swipeGuide());
}

void TestKlineBrowserPage::guideNeverInThePageForm()
{
    KlineBrowserParams p;
    p.stocks = devStocks(2);
    KlineBrowserPage* page = open(p, {430, 860});
    QVERIFY(!page->showSwipeGuide());
    QVERIFY(!page->swipeGuide());
    // A stored value of another type counts as not shown.
    m_prefs->setString(KlineBrowserPage::kSwipeGuidePreference, QStringLiteral("yes"));
    // Only the full-screen form can show how the stored string is read, since the page form has no
    // guide whatever the preference holds.
    p.fullScreen = true;
    QVERIFY(open(p, {430, 860})->showSwipeGuide());
}

// --- Full-screen form on a wide window ----------------------------------------------------------

void TestKlineBrowserPage::fullScreenOnWideWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("stay");
    QTest::addColumn<bool>("closes");
    QTest::newRow("1440 x 900 closes") << QSize(1440, 900) << false << true;
    QTest::newRow("1440 x 900 asked to stay") << QSize(1440, 900) << true << false;
    // A window that starts narrow is not the end of it: the test widens it afterwards, and this
    // row then expects the page to close.
    QTest::newRow("narrow window stays") << QSize(430, 860) << false << false;
}

// Uses its own page stack in place of open(), because the page closes itself through PageNavigator
// and the test has to count how often that happens.
void TestKlineBrowserPage::fullScreenOnWideWindow()
{
    QFETCH(QSize, size);
    QFETCH(bool, stay);
    QFETCH(bool, closes);
    // A page stack like the root widget's.
    QObject owner;
    QList<QWidget*> popped;
    // Popping only records and hides the page. It is not deleted, so closedForWideLayout() can
    // still be asked afterwards, and cleanup() deletes it through m_pages.
    PageNavigator::install(&owner, {[](QWidget* page) { page->show(); },
                                    [&](QWidget* page) {
                                        popped << page;
                                        page->hide();
                                    },
                                    [] {}});
    KlineBrowserParams p;
    p.stocks = devStocks(2);
    p.fullScreen = true;
    p.stayOnWideLayout = stay;
    auto* page = new KlineBrowserPage(p);
    m_pages << page;
    // The size is set before the push, because the push shows the page, and the decision to close
    // depends on the width.
    page->resize(size);
    PageNavigator::push(page);
    // It goes once its first frame is up: it may never get exposed.
    if (closes)
        QTRY_COMPARE(popped.size(), 1);
    else
        QVERIFY(QTest::qWaitForWindowExposed(page));
    // Time for an unwanted second pop to turn up before the count is compared.
    QTest::qWait(50);
    QCOMPARE(popped.size(), closes ? 1 : 0);
    QCOMPARE(page->closedForWideLayout(), closes);
    if (!closes) {
        // A later resize to a wide window closes a page that may close, once.
        page->resize(1440, 900);
        QTest::qWait(50);
        // When the first part has closed nothing, popped is still empty here: one entry means the
        // resize closed the page, none means that stayOnWideLayout held it open.
        QCOMPARE(popped.size(), stay ? 0 : 1);
    }
}

// --- Switch animation and opener changes ---------------------------------------------------------

void TestKlineBrowserPage::switchAnimationSetting()
{
    KlineBrowserParams p;
    p.stocks = devStocks(3);
    UserData::animateStockSwitch = false;
    KlineBrowserPage* page = open(p);
    page->showNext();
    QVERIFY(!page->isSwitchAnimating());
    // The animation works through a graphics effect on the body, so with the setting off there
    // must be no effect either.
    QVERIFY(!page->body()->graphicsEffect());
    QCOMPARE(page->currentIndex(), 1);

    UserData::animateStockSwitch = true;
    page->showNext();
    QVERIFY(page->isSwitchAnimating());
    QVERIFY(page->body()->graphicsEffect());
    QTRY_VERIFY(!page->isSwitchAnimating());
    // Waited for separately from the end of the animation, as the effect has to be taken off the
    // body too and not stay on it at rest.
    QTRY_VERIFY(!page->body()->graphicsEffect());
    // A refresh without a new stock does not animate again.
    page->refresh();
    QVERIFY(!page->isSwitchAnimating());
}

// Calls setParams() four times and counts the requests: none for equal parameters, and exactly one
// for each change of base date, start index or period.
void TestKlineBrowserPage::openerChangesOnlyTheBaseDate()
{
    // Both dates lie far enough back that the expected end is still in the past: 400 days ago plus
    // 140 gives 260 days ago, 300 gives 160. An end date that merely fell back to today could not
    // match.
    const QDate first = QDate::currentDate().addDays(-400);
    const QDate second = QDate::currentDate().addDays(-300);
    KlineBrowserParams p;
    p.stocks = devStocks(3);
    p.baseDate = first;
    KlineBrowserPage* page = open(p);
    QTRY_VERIFY_WITH_TIMEOUT(page->loader().hasCandles(), 20000);
    QTRY_COMPARE(klineRequests(), 1);
    QCOMPARE(json::qs(m_sent.last()["end"]), first.addDays(140).toString(Qt::ISODate));
    QCOMPARE(page->baseDateChip()->text(), QStringLiteral("基准日: ") + first.toString(QStringLiteral("MM-dd")));

    // The same parameters again: nothing is loaded.
    page->setParams(p);
    // A request is counted only once it is served, so checking at once would pass even with one on
    // its way. The pause gives it time to arrive.
    QTest::qWait(150);
    QCOMPARE(klineRequests(), 1);

    // Only the base date changes: the same stock reloads around the new date.
    p.baseDate = second;
    page->setParams(p);
    QTRY_COMPARE(klineRequests(), 2);
    QCOMPARE(json::qs(m_sent.last()["end"]), second.addDays(140).toString(Qt::ISODate));
    QCOMPARE(page->currentIndex(), 0);
    QCOMPARE(page->baseDateChip()->text(), QStringLiteral("基准日: ") + second.toString(QStringLiteral("MM-dd")));

    // A new start index: that stock, and the step counts as forward.
    p.startIndex = 2;
    page->setParams(p);
    QCOMPARE(page->currentIndex(), 2);
    // The opener's jump from 0 to 2 is treated as a switch of stock, so it asks for the animation
    // as the keys do.
    QVERIFY(page->animateSwitch());
    QTRY_COMPARE(klineRequests(), 3);
    QCOMPARE(json::qs(m_sent.last()["code"]), p.stocks[2].code);

    // A period change alone reloads in that period.
    p.initialPeriod = QStringLiteral("102");
    page->setParams(p);
    // The start index stays at 2, so the new request comes from the period alone.
    QTRY_COMPARE(klineRequests(), 4);
    QCOMPARE(json::qs(m_sent.last()["klt"]), QStringLiteral("102"));
}

void TestKlineBrowserPage::periodChipsAndFoldLayout()
{
    KlineBrowserParams p;
    p.stocks = devStocks(2);
    p.initialPeriod = QStringLiteral("103");
    KlineBrowserPage* page = open(p, {430, 860});
    QCOMPARE(page->periodSelector()->selected(), QStringLiteral("103"));
    QTRY_VERIFY_WITH_TIMEOUT(page->loader().hasCandles(), 20000);
    // The first request already carries the opener's period; the page does not load another one
    // first and then correct it.
    QCOMPARE(json::qs(m_sent.first()["klt"]), QStringLiteral("103"));

    // A tap on the week chip: week bars, and the chip shows as chosen.
    QTest::mouseClick(page->periodSelector()->chip(1), Qt::LeftButton);
    // The chip is marked at once, while the request is served later and has to be polled for.
    QCOMPARE(page->periodSelector()->selected(), QStringLiteral("102"));
    QTRY_COMPARE(klineRequests(), 2);
    QCOMPARE(json::qs(m_sent.last()["klt"]), QStringLiteral("102"));

    // A half-opened horizontal fold: the chart above it, the header and the bar below.
    QVERIFY(page->chartHeader()->y() < page->chartCard()->y());
    // The fold is 24 px high and starts at 420 in a page of 860, leaving 420 above it and 416
    // below.
    DisplayFeature fold;
    fold.bounds = QRectF(0, 420, 430, 24);
    fold.posture = DisplayFeature::Posture::HalfOpened;
    DisplayFeatureOverrides::instance().setValue({fold});
    page->refresh();
    // The header must start at least the height of the fold below the chart's last row, so neither
    // of them lies under the hinge.
    QTRY_VERIFY(page->chartCard()->geometry().bottom() + 24 <= page->chartHeader()->y());
    // The overrides are process-wide and cleanup() does not touch them. Clearing them here brings
    // the normal order back, which the last check confirms, and keeps the fold out of later tests.
    DisplayFeatureOverrides::instance().setValue({});
    page->refresh();
    QTRY_VERIFY(page->chartHeader()->y() < page->chartCard()->y());
}

// --- Menu ---------------------------------------------------------------------------------------

void TestKlineBrowserPage::menuEntriesAndActions()
{
    struct Tracking {
        QString code, name;
        std::optional<QString> source;
        // A value no price can have, so a hook that was not called is told apart from one that
        // passed a price.
        double price = -1;
    } tracking;
    QStringList calls;
    StockScreenHooks& hooks = StockScreenHooks::instance();
    hooks.showTrackingEditDialog = [&](QWidget*, const QString& code, const QString& name, const std::optional<QString>& source,
                                       double price, const std::optional<TrackedPosition>&, std::function<void(bool)>) {
        tracking = {code, name, source, price};
    };
    hooks.showMoveToGroupDialog = [&](QWidget*, const QStringList& codes, const QString& group, std::function<void()>) {
        calls << QStringLiteral("move:") + codes.join(QLatin1Char(',')) + QLatin1Char(':') + group;
    };
    hooks.showReminderEditDialog = [&](QWidget*, const QString& code, const QString&, std::function<void(bool)>) {
        calls << QStringLiteral("reminder:") + code;
    };

    WatchItem watched;
    watched.code = QStringLiteral("600000");
    watched.name = QStringLiteral("浦发银行");
    // The parameters set no source, so this is the text the tracking action has to fall back to.
    watched.shape = QStringLiteral("龙虎榜");
    watched.groupName = QStringLiteral("银行");
    KlineBrowserParams p;
    p.stocks = {StockItem::fromWatchItem(watched)};
    KlineBrowserPage* page = open(p);
    // The tracking action passes the last close, so the bars must be there before the menu is
    // used.
    QTRY_VERIFY_WITH_TIMEOUT(page->loader().hasCandles(), 20000);

    // Builds the menu afresh on each call, so the entries reflect the favorites at that moment.
    // Each entry is written as its action value and its label.
    auto entries = [&] {
        QStringList out;
        for (QAction* a : page->buildMenu()->actions())
            out << a->data().toString() + QLatin1Char('=') + a->text();
        return out;
    };
    // The list loads asynchronously. If the test did not wait, a late answer could replace the
    // codes set by hand below.
    QTRY_VERIFY(FavoritesService::instance().isLoaded());
    QCOMPARE(entries(), (QStringList{QStringLiteral("favorite=添加自选"), QStringLiteral("portfolio=模拟跟踪"),
                                     QStringLiteral("copy=复制代码"), QStringLiteral("reminder=设置提醒")}));
    // Changes only the client's list, which is enough for the menu: the remove and move entries
    // take the place of the add entry.
    FavoritesService::instance().favoriteCodes().setValue({QStringLiteral("600000")});
    QCOMPARE(entries(), (QStringList{QStringLiteral("remove_favorite=取消自选"), QStringLiteral("move_group=移动分组"),
                                     QStringLiteral("portfolio=模拟跟踪"), QStringLiteral("copy=复制代码"),
                                     QStringLiteral("reminder=设置提醒")}));

    page->runMenuAction(QStringLiteral("copy"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("600000"));
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("代码已复制: 600000"));

    // Tracking: the watch entry's shape stands in for a missing source; the last close is the price.
    page->runMenuAction(QStringLiteral("portfolio"));
    QCOMPARE(tracking.code, QStringLiteral("600000"));
    QCOMPARE(tracking.source, std::optional<QString>(QStringLiteral("龙虎榜")));
    QCOMPARE(tracking.price, page->loader().bars().last().close);
    page->runMenuAction(QStringLiteral("move_group"));
    page->runMenuAction(QStringLiteral("reminder"));
    // The group comes from the watchlist entry the page was opened with, not from the favorites
    // service.
    QCOMPARE(calls, (QStringList{QStringLiteral("move:600000:银行"), QStringLiteral("reminder:600000")}));

    // Adding goes to the server with the page's source, or "yd".
    FavoritesService::instance().favoriteCodes().setValue({});
    page->runMenuAction(QStringLiteral("favorite"));
    QTRY_VERIFY(FavoritesService::instance().isFavorite(QStringLiteral("600000")));
}

// With traditional characters the page shows names through their words and characters only,
// never the interface wording, and the watchlist entry it adds keeps the listed name.
void TestKlineBrowserPage::namesInTraditionalCharacters()
{
    QList<Json> added;
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [&added](const QString& method, const QString& path, const Json& body) {
        // The method is checked as well as the path, so only requests that add an entry are kept.
        if (method == QLatin1String("POST") && path == QLatin1String("app/favorite"))
            added << body;
    });
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    KlineBrowserParams p;
    p.stocks = {StockItem::plain(QStringLiteral("600756"), QStringLiteral("浪潮软件"), QStringLiteral("软件服务")),
                StockItem::plain(QStringLiteral("000977"), QStringLiteral("浪潮信息"), QStringLiteral("IT设备")),
                StockItem::plain(QStringLiteral("300627"), QStringLiteral("华测导航"), QStringLiteral("通信设备"))};
    p.startIndex = 1;
    // Puts the industry after the code in the code label, so the conversion of that text can be
    // checked as well.
    p.showTypeTag = true;
    KlineBrowserPage* page = open(p);
    QTRY_VERIFY_WITH_TIMEOUT(page->loader().hasCandles(), 20000);
    // This name reads the same in both scripts and must stay as it is, while its neighbours, 浪潮軟件
    // and 華測導航, are converted.
    QCOMPARE(page->titleLabel()->text(), QStringLiteral("浪潮信息"));
    QCOMPARE(page->chartHeader()->name(), QStringLiteral("浪潮信息"));
    QCOMPARE(page->previousButton()->text(), QStringLiteral("浪潮軟件"));
    QCOMPARE(page->nextButton()->text(), QStringLiteral("華測導航"));
    QCOMPARE(page->codeLabel()->text(), QStringLiteral("000977  IT設備"));
    QTest::keyClick(page, Qt::Key_Up);
    QTRY_COMPARE(page->codeLabel()->text(), QStringLiteral("600756  軟件服務"));
    QCOMPARE(page->titleLabel()->text(), QStringLiteral("浪潮軟件"));
    test::saveScreenshot(page, QStringLiteral("kline_browser_page_traditional_names"));

    QTRY_VERIFY(FavoritesService::instance().isLoaded());
    page->runMenuAction(QStringLiteral("favorite"));
    QTRY_COMPARE(added.size(), 1);
    // The title shows 浪潮軟件 at this point, but the request must carry the simplified name:
    // conversion is for display only and must not reach stored data.
    QCOMPARE(QString::fromStdString(added.first()["name"].get<std::string>()), QStringLiteral("浪潮软件"));
}

void TestKlineBrowserPage::shellFillsTheDialogHooks()
{
    // The shell's page table puts its dialogs (or placeholders) behind the stock screens' hooks;
    // "设置提醒" opens the stock's reminder dialog.
    MainShellPages::instance();
    StockScreenHooks& hooks = StockScreenHooks::instance();
    QVERIFY(hooks.showMoveToGroupDialog);
    QVERIFY(hooks.showTrackingEditDialog);
    QVERIFY(hooks.showReminderEditDialog);

    KlineBrowserParams p;
    p.stocks = {StockItem::plain(QStringLiteral("600519"), QStringLiteral("贵州茅台"))};
    KlineBrowserPage* page = open(p);
    page->runMenuAction(QStringLiteral("reminder"));
    StockReminderConfigDialog* dialog = nullptr;
    // The assignment sits inside the polled expression, so the lookup repeats until the dialog
    // appears and the pointer is set as soon as it does. The extra parentheses mark the assignment
    // as intended.
    QTRY_VERIFY((dialog = test::shownDialog<StockReminderConfigDialog>()));
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("贵州茅台 (600519) 提醒设置"));
    dialog->dismiss();
    // Waits until the dialog has gone, so that it does not carry over into cleanup() or the next
    // test.
    QTRY_VERIFY(!test::shownDialog<StockReminderConfigDialog>());
}

// "移动分组" of a watchlist entry: the shell's move dialog, which moves it on the server.
void TestKlineBrowserPage::moveGroupOpensTheRealDialog()
{
    // cleanup() empties the hooks after each test, so the shell's dialogs are installed again
    // explicitly here.
    MainShellPages::installStockScreenSeams();
    const dev::DevUser& demo = m_dev->users().ensureDemo();
    // Reads the server's own data, not the client's copy, so a match proves that the move arrived
    // there. An empty result means the code is not among the demo user's entries.
    auto groupOnServer = [&] {
        for (const Json& entry : m_dev->favorites()[demo.id])
            if (json::qs(entry.value("code", std::string())) == QLatin1String("300750"))
                return json::qs(entry.value("groupName", std::string()));
        return QString();
    };
    // Checks the starting point: the demo account already holds this code in this group, otherwise
    // the move below would prove nothing.
    QCOMPARE(groupOnServer(), QStringLiteral("短线观察"));
    WatchItem watched;
    watched.code = QStringLiteral("300750");
    watched.name = QStringLiteral("宁德时代");
    watched.groupName = QStringLiteral("短线观察");
    KlineBrowserParams p;
    p.stocks = {StockItem::fromWatchItem(watched)};
    KlineBrowserPage* page = open(p);
    // The move entry is offered only for a favorite, so the list must have loaded before the menu
    // is built.
    QTRY_VERIFY_WITH_TIMEOUT(FavoritesService::instance().isFavorite(QStringLiteral("300750")), 20000);
    QStringList values;
    for (QAction* a : page->buildMenu()->actions())
        values << a->data().toString();
    QVERIFY(values.contains(QStringLiteral("move_group")));

    page->runMenuAction(QStringLiteral("move_group"));
    MoveToGroupDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<MoveToGroupDialog>()));
    // The group rows are looked up only after loading has finished. The dialog starts on the
    // entry's present group, so another row has to be clicked to make a change.
    QTRY_VERIFY(!dialog->isLoading());
    QCOMPARE(dialog->chosenGroup(), QStringLiteral("短线观察"));
    QVERIFY(dialog->row(QStringLiteral("长线底仓")));
    QTest::mouseClick(dialog->row(QStringLiteral("长线底仓")), Qt::LeftButton);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(groupOnServer(), QStringLiteral("长线底仓"));
    QTRY_VERIFY(!test::shownDialog<MoveToGroupDialog>());
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("移动分组成功"));
}

// "模拟跟踪": the shell's tracking dialog with the page's last close and source; saving it puts the
// position into the pool on the server.
void TestKlineBrowserPage::trackingOpensTheRealDialog()
{
    MainShellPages::installStockScreenSeams();
    QList<Json> created;
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [&created](const QString&, const QString& path, const Json& body) {
        if (path == QLatin1String("app/portfolio/create"))
            created << body;
    });
    KlineBrowserParams p;
    p.stocks = {StockItem::plain(QStringLiteral("600519"), QStringLiteral("贵州茅台"), QStringLiteral("白酒"))};
    // Travels through the page into the dialog and the request, where it appears as the strategy
    // tag B1选股.
    p.source = QStringLiteral("b1");
    KlineBrowserPage* page = open(p);
    QTRY_VERIFY_WITH_TIMEOUT(page->loader().hasCandles(), 20000);
    const double close = page->loader().bars().last().close;
    page->runMenuAction(QStringLiteral("portfolio"));
    TrackingEditDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<TrackingEditDialog>()));
    QCOMPARE(dialog->code(), QStringLiteral("600519"));
    QCOMPARE(dialog->costField()->text(), formatPrice(close, QStringLiteral("600519")));
    QCOMPARE(dialog->strategyTag(), QStringLiteral("B1选股"));
    // Waits for the opening transition to finish, so the click meets the save button at its final
    // place.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(created.size(), 1);
    QCOMPARE(created.first()["code"], Json("600519"));
    QCOMPARE(created.first()["strategy_tag"], Json("B1选股"));
    // The request carries the price as shown in the field, so the expected number goes through the
    // same formatting and back. Comparing with the raw close would fail whenever formatting rounds
    // it.
    QCOMPARE(created.first()["cost_price"].get<double>(), std::stod(formatPrice(close, QStringLiteral("600519")).toStdString()));
    QTRY_VERIFY(!test::shownDialog<TrackingEditDialog>());
    QTRY_VERIFY(m_presenter->toasts().contains(QStringLiteral("已加入模拟跟踪池")));
}

// --- Through the development server ------------------------------------------------------------

void TestKlineBrowserPage::againstTheDevelopmentServer()
{
    // The first stock stays a plain one and the second becomes a tracked position, so a single
    // step in the list covers both kinds of entry.
    QList<StockItem> stocks = devStocks(2);
    TrackedPosition position;
    position.code = stocks[1].code;
    position.name = stocks[1].name;
    position.buyDate = QDate::currentDate().addDays(-40).toString(Qt::ISODate);
    position.costPrice = 10;
    stocks[1] = StockItem::fromPosition(position);
    KlineBrowserParams p;
    p.stocks = stocks;
    p.showTypeTag = true;
    p.baseDate = QDate::currentDate().addDays(-20);
    // Opens the page through the public function, not open(), so that route is covered too. The
    // page still has to be added to m_pages by hand to be deleted.
    auto* page = showKlineBrowserPage(nullptr, p);
    m_pages << page;
    page->resize(1100, 760);
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QCOMPARE(page->codeLabel()->text(), stocks[0].code + QStringLiteral("  银行"));

    QTRY_VERIFY_WITH_TIMEOUT(page->chartPanel() && page->chartPanel()->isVisible(), 20000);
    QCOMPARE(*page->loader().shownCode(), stocks[0].code);
    QCOMPARE(page->chartPanel()->inputs().highlightDates, QStringList{p.baseDate->toString(Qt::ISODate)});
    QVERIFY(page->chartHeader()->isVisible());
    QCOMPARE(page->chartHeader()->code(), stocks[0].code);
    // The bar's market cap comes in yuan; the strip shows 亿.
    const QList<StockInfoHeader::Chip> chips = page->chartHeader()->chips();
    QVERIFY(!chips.isEmpty());
    QCOMPARE(chips.first().label, QStringLiteral("市值"));
    QVERIFY(chips.first().value.endsWith(QStringLiteral("亿")));
    // Drops the unit and bounds the number. A market cap of 50,000,000,000 yuan should read 500
    // with the unit 亿; a value left in yuan would be far above the limit.
    QVERIFY(chips.first().value.chopped(1).toDouble() < 100000);
    QVERIFY(!page->emptyBackground()->isVisible());
    QTest::qWait(300);
    test::saveScreenshot(page, QStringLiteral("kline_browser_page"));

    QTest::keyClick(page, Qt::Key_Down);
    // Until a stock is shown the optional is empty and compares as an empty string, so the polling
    // goes on. The index has already moved by then; this waits for the bars.
    QTRY_COMPARE_WITH_TIMEOUT(page->loader().shownCode().value_or(QString()), stocks[1].code, 20000);
    QTRY_VERIFY(page->chartPanel()->isVisible());
    QCOMPARE(page->chartHeader()->name(), stocks[1].name);
    // A position brings its entry mark.
    QVERIFY(page->chartPanel()->inputs().markers);
    QCOMPARE(page->chartPanel()->inputs().markers->size(), 1);
    QCOMPARE(page->chartPanel()->inputs().markers->first().label, QStringLiteral("建仓"));
    QCOMPARE(page->pill()->text(), QStringLiteral("2 / 2"));

    // The full-screen form in a phone-sized window, with the guide over it.
    p.fullScreen = true;
    // The preferences are new for each test and the list has two stocks, so the guide comes up
    // here and appears in the first picture.
    KlineBrowserPage* full = open(p, {430, 860});
    QTRY_VERIFY_WITH_TIMEOUT(full->chartPanel() && full->chartPanel()->isVisible(), 20000);
    QTest::qWait(600);
    test::saveScreenshot(full, QStringLiteral("kline_browser_page_full_screen_guide"));
    // The guide covers the whole page and has to go before the dark picture can show the chart.
    QTest::mouseClick(full->swipeGuide()->button(), Qt::LeftButton);
    test::setTestTheme(true);
    QTest::qWait(100);
    test::saveScreenshot(full, QStringLiteral("kline_browser_page_full_screen_dark"));
    test::setTestTheme(false);
}

// The texts differ only in the word for the period, so the two rows prove that the notice names
// the period asked for. Qt stores the plain literals as QString, which the column type requires.
void TestKlineBrowserPage::answerWithoutBarsSaysSo_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("notice");
    QTest::newRow("day bars") << kKlinePeriodDay << "999998 暂无日K线数据";
    QTest::newRow("week bars") << kKlinePeriodWeek << "999998 暂无周K线数据";
}

void TestKlineBrowserPage::answerWithoutBarsSaysSo()
{
    QFETCH(QString, period);
    QFETCH(QString, notice);
    // A code the server has no bars for: the chart area is not left blank, it says so.
    KlineBrowserParams p;
    p.stocks = {StockItem::plain(QStringLiteral("999998"), QStringLiteral("无数据股份"))};
    p.initialPeriod = period;
    KlineBrowserPage* page = open(p, {900, 640});
    QTRY_VERIFY_WITH_TIMEOUT(page->chartNotice()->isVisible(), 20000);
    QCOMPARE(page->chartNotice()->text(), notice);
    QCOMPARE(page->chartNotice()->placement(), KlineChartNotice::Placement::InPlaceOfChart);
    QVERIFY(!page->loader().hasCandles());
    // Tells an empty answer from one still on its way: there are no bars and nothing more is
    // expected.
    QVERIFY(!page->loader().waitingForData());
    QVERIFY(m_presenter->toasts().isEmpty());
    // One picture is enough; the week row would write to the same name.
    if (period == kKlinePeriodDay)
        test::saveScreenshot(page, QStringLiteral("kline_browser_page_no_bars"));
}

// Supplies main() with the application object and runs the private slots as tests. The class with
// Q_OBJECT is defined in a source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestKlineBrowserPage)
#include "tst_kline_browser_page.moc"
