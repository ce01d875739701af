// The sentiment panel 观察市场 as a user meets it: over the development server on a real socket with
// the clock seam (the thin-series retry, the cache per board, stale and failed answers), the
// viewport maths, the summary cards, the toolbar's dialogs, both placements, and the status bar's
// chip opening the panel in the shell's dialog.
#include "base/json_reader.h"
#include "charts/ui/sentiment_chart_painter.h"
#include "fake_api_get.h"
#include "market/overview/sentiment_panel_state.h"
#include "market/overview/ui/sentiment_chart_view.h"
#include "market/overview/ui/sentiment_panel.h"
#include "market/overview/ui/sentiment_panel_parts.h"
#include "market_screen_fixture.h"
#include "shell/ui/app_status_bar.h"
#include "shell/ui/main_shell_pages.h"
#include "shell/ui/shell_dialog.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "text/language_controller.h"
#include "alerts/ui/stock_reminder_config_dialog.h"
#include "theme/colors.h"
#include "ui_test_helpers.h"
#include "visible_text.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tavo;

namespace {

// Serves two ends: requests() counts the server's hits on this path, and addFault() uses it so
// that a fault strikes this request and no other.
const QString kPath = QStringLiteral("app/market/sentiment");

// Builds n points that differ in their label and close alone: "ic" rises by one per point from
// 3000. The "d" text is a label and not a calendar date, as i = 7 gives "2024-0007".
Json seriesJson(int n, double os = 30, double ob = 10, double sni = -20, double chg = 0.5)
{
    Json out = Json::array();
    for (int i = 0; i < n; ++i)
        out.push_back(Json{{"d", QStringLiteral("2024-%1").arg(i, 4, 10, QLatin1Char('0')).toStdString()},
                           {"os", os},
                           {"ob", ob},
                           {"sni", sni},
                           {"ic", 3000 + i},
                           {"chg", chg},
                           {"sig", ""}});
    return out;
}

// Clicks the middle of a painted segment, since segments are rectangles inside one widget and not
// child buttons. The handler has run when this returns, so callers can check the new state on the
// next line.
void clickSegment(SegmentedTabs* tabs, int index)
{
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(index).center().toPoint());
}

// The result doubles as the tab index, which holds as long as the tabs follow the order of
// markets(). An unknown key gives -1, which is no valid segment.
int marketIndex(const QString& key)
{
    const auto& m = SentimentPanelState::markets();
    for (int i = 0; i < m.size(); ++i)
        if (m[i].key == key)
            return i;
    return -1;
}

// The delta goes in as the angle delta, where 120 is one notch of a wheel; the pixel delta stays
// null. sendEvent delivers at once, so the zoom can be checked right after the call.
void sendWheel(QWidget* w, QPointF at, int delta, Qt::KeyboardModifiers mods)
{
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// A pointer move without a button, straight to the widget (inside a dialog that is still fading in).
void hoverAt(QWidget* w, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Looks at what the widgets paint, one text at a time, so a phrase that is painted in two pieces
// is not found.
bool hasText(QWidget* root, const QString& text)
{
    for (const auto& t : test::paintedTexts(root))
        if (t.text.contains(text))
            return true;
    return false;
}

} // namespace

// QtTest runs init() and cleanup() around each test and around each row of a _data() function, so
// every case starts with its own server, clock and window. Tests that need a look at the panel
// before its first answer build it themselves; the others go through showPanel() or
// showScripted().
class TestSentimentPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstLoad();
    void thinSeriesRetriesOnce();
    void boardSwitchKeepsAndCaches();
    void staleAnswerIsOnlyCached();
    void failureKeepsThePoints();
    void failedFirstLoadShowsTheEmptyState();
    void answerThatIsNoList();
    void viewport_data();
    void viewport();
    void dragAndWheelOnTheChart();
    void hoverOnTheChart();
    void badges_data();
    void badges();
    void cardsInTwoRowsWhenNarrow();
    void viewModeAndGuide();
    void indexKline_data();
    void indexKline();
    void reminderGetsTheBareCode();
    void placements();
    void statusBarChipOpensThePanel();
    void traditionalScript();
    void screenshots();

private:
    // The page form over the development server, shown alone, first answer in.
    SentimentPanel* showPanel(bool dialogForm = false);
    // The page form over a scripted seam answering n points (none: holds).
    SentimentPanel* showScripted(test::FakeApiGet& fake, int width = 1000, int height = 700);
    bool waitAnswered(SentimentPanel* panel);
    int requests() const { return m_fx.count(kPath); }

    test::MarketScreenFixture m_fx;
    // Guarded, because placements() deletes its page itself; the pointer is then null and the
    // delete in cleanup() does nothing.
    QPointer<SentimentPanel> m_panel;
};

void TestSentimentPanel::init()
{
    // The clock stands at a fixed trading time and moves by advance(), so timers on the clock seam
    // don't depend on when the tests run.
    QVERIFY(m_fx.setUp(test::MarketScreenFixture::tradingTime(), QSize(1100, 780)));
}

void TestSentimentPanel::cleanup()
{
    // The script preference belongs to a singleton and would carry over into the next test after
    // traditionalScript().
    LanguageController::instance().setScriptPreference(ScriptPreference::System);
    delete m_panel.data();
    // A check that fails returns from its test early and can leave a dialog open. It has to go
    // before the fixture is torn down, like the panel above.
    test::deleteTopLevel<BarrierDialog>();
    m_fx.tearDown();
}

SentimentPanel* TestSentimentPanel::showPanel(bool dialogForm)
{
    m_panel = new SentimentPanel(dialogForm);
    m_fx.showAlone(m_panel);
    // The result is dropped here: on a timeout QtTest has already recorded the failure, and the
    // caller gets the panel as it is.
    waitAnswered(m_panel);
    return m_panel;
}

SentimentPanel* TestSentimentPanel::showScripted(test::FakeApiGet& fake, int width, int height)
{
    SentimentPanel::Options o;
    o.get = fake.get();
    m_panel = new SentimentPanel(std::move(o));
    m_fx.window->resize(width, height);
    m_fx.showAlone(m_panel);
    // The scripted seam answers within the call, as viewport() also relies on, so there is nothing
    // to wait for but the events that are still queued, such as layout.
    QCoreApplication::processEvents();
    return m_panel;
}

// Waits for a state that is not loading and has points. An answer that fails on an empty panel
// never meets this, so the tests for failed first loads wait for the end of loading alone. After a
// click on an uncached board it can't return early on the old series, because the click has
// already set loading.
bool TestSentimentPanel::waitAnswered(SentimentPanel* panel)
{
    bool ok = false;
    // QTRY_VERIFY leaves its function with a plain return, which a function returning bool can't
    // have, hence the lambda. The assignment inside the condition keeps the outcome of the last
    // try for the caller.
    [&] { QTRY_VERIFY_WITH_TIMEOUT((ok = !panel->state().loading() && panel->state().pointCount() > 0), 30000); }();
    QCoreApplication::processEvents();
    return ok;
}

void TestSentimentPanel::firstLoad()
{
    // Built by hand and not by showPanel(), which would wait for the answer and miss the spinner.
    SentimentPanel* panel = new SentimentPanel(false);
    m_panel = panel;
    m_fx.showAlone(panel);
    // A first load shows the body's spinner, not the header's ring.
    QVERIFY(panel->state().loading());
    QVERIFY(panel->bodySpinner()->isVisible());
    QVERIFY(!panel->headerSpinner()->isVisible());
    QVERIFY(waitAnswered(panel));
    QCOMPARE(requests(), 1);
    QCOMPARE(panel->state().market(), QStringLiteral("sh"));
    QCOMPARE(panel->state().pointCount(), 500);
    QVERIFY(panel->chart()->isVisible());
    QVERIFY(!panel->bodySpinner()->isVisible());
    QVERIFY(panel->summary()->isVisible());
    // The latest 80 points fill the chart.
    QCOMPARE(panel->state().startIndex(), 420.0);
    // The painter is handed the visible slice and not the series. A whole start gives exactly 80
    // points; a fractional one would add the point that is cut at the edge.
    QCOMPARE(panel->chart()->painter().pointCount, 80);
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TestSentimentPanel::thinSeriesRetriesOnce()
{
    // Two faults: one for the first request and one for its retry. The request for the next board
    // then gets a normal answer.
    m_fx.server->addFault(dev::DevServer::Fault::Thin, 2, 0, kPath);
    SentimentPanel* panel = showPanel();
    QCOMPARE(panel->state().pointCount(), 2);
    QVERIFY(panel->chart()->isVisible());
    QCOMPARE(requests(), 1);

    // Set up after the first answer, so that what it records comes from the retry.
    QSignalSpy changed(&panel->state(), &SentimentPanelState::changed);
    // 1999 and then 1 pin the delay to exactly 2000 ms. The real wait in between gives a request
    // sent too early the time to reach the server and be counted.
    m_fx.clock->advance(1999);
    QTest::qWait(100);
    QCOMPARE(requests(), 1);
    m_fx.clock->advance(1);
    QTRY_COMPARE(requests(), 2);
    // Silent: no spinner while it runs.
    QVERIFY(!panel->state().loading());
    // The retry brings two points again, so the count can't show that it has arrived; the signal
    // does.
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(panel->state().pointCount(), 2);

    // The second thin answer asks for nothing more.
    m_fx.clock->advance(2000);
    m_fx.clock->advance(5000);
    // The clock is now 7 seconds past the second answer, well over the retry's delay. The real
    // wait lets a third request show up in the count.
    QTest::qWait(300);
    QCOMPARE(requests(), 2);

    // A new board brings a retry of its own (the faults are spent: a full series).
    clickSegment(panel->marketTabs(), marketIndex(QStringLiteral("sz")));
    // Checked before the answer comes: the switch itself clears the mark, so the new board has its
    // one retry whatever the old board used up.
    QVERIFY(!panel->state().retriedThinSeries());
    QVERIFY(waitAnswered(panel));
    QCOMPARE(requests(), 3);
    QCOMPARE(panel->state().pointCount(), 500);
}

void TestSentimentPanel::boardSwitchKeepsAndCaches()
{
    SentimentPanel* panel = showPanel();
    // A series is held through a pointer, so comparing two of them asks whether they are the same
    // object; comparing what they point to asks whether the points are equal. This test uses both.
    const SentimentSeries sh = panel->state().points();
    QCOMPARE(panel->state().cached(QStringLiteral("sh")), sh);

    // An uncached board: the old series stays, with the header's ring.
    clickSegment(panel->marketTabs(), marketIndex(QStringLiteral("sz")));
    QCOMPARE(panel->state().market(), QStringLiteral("sz"));
    QCOMPARE(panel->state().points(), sh);
    QVERIFY(panel->state().loading());
    QVERIFY(panel->headerSpinner()->isVisible());
    QVERIFY(!panel->bodySpinner()->isVisible());
    QVERIFY(panel->chart()->isVisible());
    QVERIFY(waitAnswered(panel));
    const SentimentSeries sz = panel->state().points();
    QVERIFY(sz != sh);
    QCOMPARE(panel->state().cached(QStringLiteral("sz")), sz);
    QVERIFY(!panel->headerSpinner()->isVisible());
    // Another index: other closes.
    QVERIFY(sz->last().ic != sh->last().ic);
    QCOMPARE(requests(), 2);

    // Back to the cached board: at once, then one silent request replaces it.
    clickSegment(panel->marketTabs(), marketIndex(QStringLiteral("sh")));
    QCOMPARE(panel->state().points(), sh);
    QVERIFY(!panel->state().loading());
    QVERIFY(!panel->headerSpinner()->isVisible());
    QTRY_COMPARE(requests(), 3);
    // Waits for another object in the cache, which shows that the silent request has replaced the
    // series. The development server sends the same points again, so the contents below still
    // match.
    QTRY_VERIFY(panel->state().cached(QStringLiteral("sh")) != sh);
    QCOMPARE(panel->state().points(), panel->state().cached(QStringLiteral("sh")));
    QCOMPARE(*panel->state().points(), *sh);
    // The refreshed answer must not set off another request.
    QCOMPARE(requests(), 3);
}

void TestSentimentPanel::staleAnswerIsOnlyCached()
{
    // The first (sh) request answers late; the user has moved on to 创业板 by then.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1500, kPath);
    // showPanel() would wait for the first answer, while here the board has to change with that
    // answer still on its way.
    auto* panel = new SentimentPanel(false);
    m_panel = panel;
    m_fx.showAlone(panel);
    clickSegment(panel->marketTabs(), marketIndex(QStringLiteral("cy")));
    QCOMPARE(panel->state().market(), QStringLiteral("cy"));
    // Waiting for the late sh answer first makes the checks below run after it has come in, the
    // moment at which it could wrongly take the place of the cy points.
    QTRY_VERIFY_WITH_TIMEOUT(panel->state().cached(QStringLiteral("sh")) != nullptr, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(panel->state().cached(QStringLiteral("cy")) != nullptr, 30000);
    QCOMPARE(panel->state().points(), panel->state().cached(QStringLiteral("cy")));
    QVERIFY(!panel->state().loading());
    QCOMPARE(panel->summary()->cards().first()->card().title, QStringLiteral("创业板"));
    QCOMPARE(panel->summary()->cards().first()->card().value,
             QString::number(panel->state().cached(QStringLiteral("cy"))->last().ic, 'f', 2));
    // Back to sh: its cached answer at once.
    clickSegment(panel->marketTabs(), marketIndex(QStringLiteral("sh")));
    QCOMPARE(panel->state().points(), panel->state().cached(QStringLiteral("sh")));
}

void TestSentimentPanel::failureKeepsThePoints()
{
    SentimentPanel* panel = showPanel();
    const SentimentSeries before = panel->state().points();
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, kPath);
    // With points on screen a refresh shows the header's ring, unlike a first load, which has the
    // body's spinner.
    panel->refreshButton()->click();
    QVERIFY(panel->state().loading());
    QVERIFY(panel->headerSpinner()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->state().loading(), 30000);
    QCOMPARE(panel->state().points(), before);
    QVERIFY(panel->chart()->isVisible());
    QVERIFY(!panel->headerSpinner()->isVisible());
    // The client's own toast: the one market screen with one.
    QTRY_COMPARE(m_fx.presenter->toasts().size(), 1);
    // Leaves time for a second toast to turn up, so that the repeated count proves there is just
    // one.
    QTest::qWait(100);
    QCOMPARE(m_fx.presenter->toasts().size(), 1);

    // A mistyped point fails the whole answer the same way.
    m_fx.server->addFault(dev::DevServer::Fault::WrongType, 1, 0, kPath);
    panel->refreshButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->state().loading(), 30000);
    QCOMPARE(panel->state().points(), before);
    // The presenter keeps its toasts, so the count is that of both failures together.
    QTRY_COMPARE(m_fx.presenter->toasts().size(), 2);
}

void TestSentimentPanel::failedFirstLoadShowsTheEmptyState()
{
    // Added before the panel exists, as the first request goes out without further action from the
    // test.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, kPath);
    auto* panel = new SentimentPanel(false);
    m_panel = panel;
    m_fx.showAlone(panel);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->state().loading(), 30000);
    QVERIFY(panel->emptyState()->isVisible());
    QVERIFY(!panel->chartArea()->isVisible());
    QVERIFY(!panel->summary()->isVisible());
    QVERIFY(hasText(panel, QStringLiteral("暂无情绪数据，请确认后端服务及自动指标任务是否正常运行。")));
    QCOMPARE(panel->reloadButton()->text(), QStringLiteral("重新加载数据"));
    // There are still no points to keep, so a reload counts as a first load again and brings back
    // the body's spinner.
    panel->reloadButton()->click();
    QVERIFY(panel->bodySpinner()->isVisible());
    QVERIFY(!panel->emptyState()->isVisible());
    QVERIFY(waitAnswered(panel));
    QVERIFY(panel->chartArea()->isVisible());
    QVERIFY(!panel->emptyState()->isVisible());
}

void TestSentimentPanel::answerThatIsNoList()
{
    // A success without a list ends the newest request's loading; nothing else changes.
    m_fx.server->addFault(dev::DevServer::Fault::NonObject, 1, 0, kPath);
    auto* panel = new SentimentPanel(false);
    m_panel = panel;
    m_fx.showAlone(panel);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->state().loading(), 30000);
    QCOMPARE(panel->state().pointCount(), 0);
    // An answer without a list must not leave an empty series in the cache, which a later switch
    // to this board would show as its points.
    QVERIFY(panel->state().cached(QStringLiteral("sh")) == nullptr);
    QVERIFY(panel->emptyState()->isVisible());
    // Unlike the error envelope in failureKeepsThePoints(), this answer counts as a success to the
    // client and raises no toast.
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TestSentimentPanel::viewport_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("scale"); // a zoom step about the plot's middle; 0: none
    QTest::addColumn<double>("dragX"); // then a pan by this movement; 0: none
    QTest::addColumn<double>("visible");
    QTest::addColumn<double>("start");
    QTest::newRow("100 open on the latest 80") << 100 << 0.0 << 0.0 << 80.0 << 20.0;
    QTest::newRow("100 widen to all") << 100 << 0.5 << 0.0 << 100.0 << 0.0;
    // 80 / 20 would be 4 points, so the lower limit of 15 holds. The middle of the view, 20 + 40 =
    // 60, stays in place: 60 - 7.5 = 52.5.
    QTest::newRow("100 narrow to 15") << 100 << 20.0 << 0.0 << 15.0 << 52.5;
    // 80 / 1.25 = 64 points about the same middle: 60 - 32 = 28.
    QTest::newRow("100 one step in") << 100 << 1.25 << 0.0 << 64.0 << 28.0;
    // 80 / 0.01 = 8000 is cut to 300. The view opened at 320 with its middle at 360, so the start
    // would be 360 - 150 = 210, but the last start that still fills the view is 400 - 300 = 100.
    QTest::newRow("400 widen to 300 at most") << 400 << 0.01 << 0.0 << 300.0 << 100.0;
    QTest::newRow("100 all shown, a drag does nothing") << 100 << 0.5 << 200.0 << 100.0 << 0.0;
    QTest::newRow("50 fewer than 80, a drag does nothing") << 50 << 0.0 << -200.0 << 80.0 << 0.0;
    // One slot is 1000 / 80 = 12.5 px wide, so 125 px are 10 points and the start goes from 20
    // back to 10.
    QTest::newRow("100 a drag right shows earlier points") << 100 << 0.0 << 125.0 << 80.0 << 10.0;
    // 500 px to the left are 40 points, which would put the start at 60; it stops at 100 - 80 =
    // 20.
    QTest::newRow("100 a drag stops at the latest") << 100 << 0.0 << -500.0 << 80.0 << 20.0;
    // Fewer points than the lower limit of 15: the zoom is ignored and the count stays at 80,
    // though there are 10 points to show.
    QTest::newRow("10 a pinch does nothing") << 10 << 2.0 << 0.0 << 80.0 << 0.0;
    // The lower limit and the number of points meet here, so the 160 asked for become 15.
    QTest::newRow("15 points: all of them") << 15 << 0.5 << 0.0 << 15.0 << 0.0;
}

void TestSentimentPanel::viewport()
{
    QFETCH(int, points);
    QFETCH(double, scale);
    QFETCH(double, dragX);
    QFETCH(double, visible);
    QFETCH(double, start);
    test::FakeApiGet fake([points](const ApiGetRequest&) { return test::FakeApiGet::Answer::success(seriesJson(points)); });
    SentimentPanelState state(fake.get());
    state.fetchSentiment();
    // Holds right after the fetch because the scripted seam answers inside the call.
    QCOMPARE(state.pointCount(), points);
    // A chart 1100 wide: a plot of 1000 between the axes.
    const double width = 1100;
    if (scale > 0) {
        // 550 is the middle of the chart and also of the plot, which runs from 50 to 1050, so the
        // zoom keeps the middle point of the view where it is.
        state.beginZoom(550, width);
        state.updateZoom(scale, 550, width);
    }
    if (dragX != 0)
        state.pan(dragX, width);
    QCOMPARE(state.visibleCount(), visible);
    QCOMPARE(state.startIndex(), start);
    const SentimentSlice slice = state.visibleSlice();
    // The slice takes in the points that are cut at both edges. A start of 52.5 with 15 visible
    // gives 52 up to but not including 68, so 16 points. With few points the end is limited to
    // their number.
    QCOMPARE(slice.first, int(std::floor(start)));
    QCOMPARE(slice.end, std::min(points, int(std::ceil(start + visible))));

    // The reset gives 80 and the latest points back.
    state.resetViewport();
    QCOMPARE(state.visibleCount(), 80.0);
    QCOMPARE(state.startIndex(), std::max(0.0, points - 80.0));
}

void TestSentimentPanel::dragAndWheelOnTheChart()
{
    SentimentPanel* panel = showPanel();
    SentimentChartView* chart = panel->chart();
    SentimentPanelState& s = panel->state();
    const double slot = s.slotWidth(chart->width());
    const QPoint mid(chart->width() / 2, chart->height() / 2);

    // A drag of 10 slots to the right shows 10 earlier points.
    QTest::mousePress(chart, Qt::LeftButton, {}, mid);
    QTest::mouseMove(chart, mid + QPoint(int(std::round(5 * slot)), 0));
    QTest::mouseMove(chart, mid + QPoint(int(std::round(10 * slot)), 0));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, mid + QPoint(int(std::round(10 * slot)), 0));
    // The pointer moves in whole pixels, so the drag can be off by half a pixel. That stays below
    // 0.1 of a point as long as a slot is wider than 5 px.
    QVERIFY(std::abs(s.startIndex() - 410) < 0.1);
    // The slice begins at a whole point, so the painter needs the fraction to shift its columns by
    // the rest.
    QCOMPARE(chart->painter().scrollFraction, s.startIndex() - std::floor(s.startIndex()));

    // Ctrl + wheel: one notch in shows 80 / 1.1 points, about the point under the pointer.
    const double anchor = s.startIndex() + 0.5 * s.visibleCount();
    sendWheel(chart, QPointF(50 + (chart->width() - 100) / 2.0, mid.y()), 120, Qt::ControlModifier);
    QCOMPARE(s.visibleCount(), 80 / 1.1);
    QVERIFY(std::abs(s.startIndex() + 0.5 * s.visibleCount() - anchor) < 1e-9);
    QCOMPARE(chart->painter().visibleCount, s.visibleCount());
    // A notch out and back; a plain wheel zooms nothing (it scrolls the panel).
    sendWheel(chart, QPointF(mid), -120, Qt::ControlModifier);
    // Dividing and multiplying by 1.1 may not give exactly 80 in floating point, hence the
    // tolerance.
    QVERIFY(std::abs(s.visibleCount() - 80) < 1e-9);
    sendWheel(chart, QPointF(mid), 120, Qt::NoModifier);
    QVERIFY(std::abs(s.visibleCount() - 80) < 1e-9);
    // Zoomed out to the most there is; a touchpad pinch takes the same path.
    for (int i = 0; i < 40; ++i)
        sendWheel(chart, QPointF(mid), -120, Qt::ControlModifier);
    QCOMPARE(s.visibleCount(), 300.0);
    QNativeGestureEvent begin(Qt::BeginNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(mid),
                              QPointF(mid), chart->mapToGlobal(QPointF(mid)), 0, QPointF());
    QCoreApplication::sendEvent(chart, &begin);
    // A native zoom event carries the change of scale, not the scale: 1.0 means a factor of 1 + 1
    // = 2, and 300 / 2 = 150.
    QNativeGestureEvent zoom(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(mid),
                             QPointF(mid), chart->mapToGlobal(QPointF(mid)), 1.0, QPointF());
    QCoreApplication::sendEvent(chart, &zoom);
    QCOMPARE(s.visibleCount(), 150.0);

    // The reset button.
    panel->resetButton()->click();
    QCOMPARE(s.visibleCount(), 80.0);
    QCOMPARE(s.startIndex(), 420.0);
}

void TestSentimentPanel::hoverOnTheChart()
{
    SentimentPanel* panel = showPanel();
    SentimentChartView* chart = panel->chart();
    SentimentPanelState& s = panel->state();
    const int w = chart->width();
    // Right of the last point: the last point, its card left of its column.
    QTest::mouseMove(chart, QPoint(w - 5, 100));
    QTRY_VERIFY(s.hoverIndex().has_value());
    const SentimentSlice slice = s.visibleSlice();
    // The hover index counts within the visible slice, not within the whole series.
    QCOMPARE(*s.hoverIndex(), slice.count() - 1);
    const double lastX = s.xOfSlicePoint(slice.count() - 1, slice.fraction, w);
    QCOMPARE(s.hoverPosition()->x(), lastX);
    QCOMPARE(chart->painter().hoverIndex, s.hoverIndex());
    auto card = chart->hoverCardRect();
    QVERIFY(card);
    // The card's width of 180 and a gap of 15 make 195.
    QCOMPARE(card->left(), lastX - 195);
    // The top is 90 px above the pointer: 100 - 90 = 10 here, and 300 - 90 = 210 further down.
    QCOMPARE(card->top(), 10.0);
    QCOMPARE(card->width(), 180.0);
    const SentimentPoint& last = s.points()->last();
    QStringList texts = chart->hoverCardTexts();
    QCOMPARE(texts.first(), last.d);
    QVERIFY(texts.contains(QStringLiteral("对比指数收盘")));
    QVERIFY(texts.contains(QStringLiteral("恐慌股占比")));
    QVERIFY(!texts.contains(QStringLiteral("净情绪 (SNI)")));

    // Left of the right edge's 200 px the card opens to the right; halves round away from zero.
    const double slot = s.slotWidth(w);
    // The place halfway between the columns 10 and 11 of the slice, allowing for the part scrolled
    // off at the left. Rounding the pixel up puts the pointer at the half or just past it, so the
    // index has to be 11.
    const double x = 50 + (10.5 - slice.fraction) * slot;
    QTest::mouseMove(chart, QPoint(int(std::ceil(x)), 300));
    QCOMPARE(*s.hoverIndex(), 11);
    card = chart->hoverCardRect();
    QCOMPARE(card->left(), s.hoverPosition()->x() + 15);
    QCOMPARE(card->top(), 210.0);

    // Leaving clears it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chart, &leave);
    QVERIFY(!s.hoverIndex());
    QVERIFY(!chart->hoverCardRect());
}

void TestSentimentPanel::badges_data()
{
    QTest::addColumn<double>("os");
    QTest::addColumn<double>("ob");
    QTest::addColumn<double>("sni");
    QTest::addColumn<QString>("panicBadge");
    QTest::addColumn<QString>("euphoriaBadge");
    QTest::addColumn<QString>("netValue");
    QTest::addColumn<QString>("netBadge");
    QTest::addColumn<QRgb>("netColor");
    // The limits themselves still count as normal: 40 and 20 get no warning badge. A net value of
    // exactly zero has a plus sign and falls on the greedy side.
    QTest::newRow("at both limits, net zero") << 40.0 << 20.0 << 0.0 << "正常" << "正常" << "+0.0%" << "偏多贪婪" << QRgb(0xFFF44336);
    QTest::newRow("past both limits") << 40.1 << 20.1 << -20.0 << "恐慌冰点" << "亢奋沸点" << "-20.0%" << "偏空恐慌"
                                      << QRgb(0xFF4CAF50);
    // Badge and colour go by the raw value, while the text shows the rounded one: -0.04 reads
    // "0.0%", without a minus, yet stays on the fearful side.
    QTest::newRow("net rounds to zero below") << 10.0 << 9.96 << -0.04 << "正常" << "正常" << "0.0%" << "偏空恐慌"
                                              << QRgb(0xFF4CAF50);
    QTest::newRow("net greedy") << 3.0 << 38.26 << 35.26 << "正常" << "亢奋沸点" << "+35.3%" << "偏多贪婪" << QRgb(0xFFF44336);
}

void TestSentimentPanel::badges()
{
    QFETCH(double, os);
    QFETCH(double, ob);
    QFETCH(double, sni);
    QFETCH(QString, panicBadge);
    QFETCH(QString, euphoriaBadge);
    QFETCH(QString, netValue);
    QFETCH(QString, netBadge);
    QFETCH(QRgb, netColor);
    test::FakeApiGet fake([=](const ApiGetRequest&) {
        // 30 ordinary points come before the one under test, which shows that the cards read the
        // last point. They also keep the series from being a thin one, which would be asked for
        // again.
        Json series = seriesJson(30);
        // This point has no "sig", unlike those of seriesJson(), and is read all the same.
        series.push_back(Json{{"d", "2024-12-09"}, {"os", os}, {"ob", ob}, {"sni", sni}, {"ic", 3391.5}, {"chg", -1.234}});
        return test::FakeApiGet::Answer::success(series);
    });
    SentimentPanel* panel = showScripted(fake);
    const auto& cards = panel->summary()->cards();
    QCOMPARE(cards.size(), 4);
    QCOMPARE(cards[0]->card().title, QStringLiteral("上海主板"));
    QCOMPARE(cards[0]->card().value, QStringLiteral("3391.50"));
    QCOMPARE(cards[0]->card().badge, QStringLiteral("涨跌幅: -1.23%"));
    QCOMPARE(cards[0]->color(), colorBySign(false, -1.234));
    QCOMPARE(cards[1]->card().value, QString::number(os, 'f', 1) + QLatin1Char('%'));
    QCOMPARE(cards[1]->card().badge, panicBadge);
    QCOMPARE(cards[1]->color().rgba(), QRgb(0xFF4CAF50));
    QCOMPARE(cards[2]->card().badge, euphoriaBadge);
    QCOMPARE(cards[2]->color().rgba(), QRgb(0xFFF44336));
    QCOMPARE(cards[3]->card().title, QStringLiteral("净情绪 (SNI)"));
    QCOMPARE(cards[3]->card().value, netValue);
    QCOMPARE(cards[3]->card().badge, netBadge);
    QCOMPARE(cards[3]->color().rgba(), netColor);
    // What the cards paint.
    QVERIFY(hasText(panel->summary(), netValue));
    QVERIFY(hasText(panel->summary(), netBadge));
}

void TestSentimentPanel::cardsInTwoRowsWhenNarrow()
{
    QVERIFY(SentimentSummaryGrid::twoRowsAt(515));  // (515 - 36) / 4 < 120
    // (516 - 36) / 4 is exactly 120, which is still wide enough for one row.
    QVERIFY(!SentimentSummaryGrid::twoRowsAt(516));
    test::FakeApiGet fake([](const ApiGetRequest&) { return test::FakeApiGet::Answer::success(seriesJson(100)); });
    SentimentPanel* panel = showScripted(fake, 1000, 760);
    SentimentSummaryGrid* grid = panel->summary();
    QVERIFY(!grid->showsTwoRows());
    QCOMPARE(grid->cards()[3]->geometry().top(), grid->cards()[0]->geometry().top());
    m_fx.window->resize(560, 760);
    // The new size reaches the grid through layout events, so it has to be waited for.
    QTRY_VERIFY(grid->width() < 516);
    QTRY_VERIFY(grid->showsTwoRows());
    const auto& c = grid->cards();
    QCOMPARE(c[1]->geometry().top(), c[0]->geometry().top());
    // QRect::bottom() is one pixel less than top plus height, hence the + 1 before the gap.
    QCOMPARE(c[2]->geometry().top(), c[0]->geometry().bottom() + 1 + SentimentSummaryGrid::kGap);
    QCOMPARE(c[2]->geometry().left(), c[0]->geometry().left());
    QCOMPARE(c[3]->geometry().top(), c[2]->geometry().top());
    QTRY_COMPARE(grid->height(), 2 * grid->cardHeight() + SentimentSummaryGrid::kGap);
    // Nothing laid over another: the chart starts below the cards.
    QTRY_VERIFY(panel->chartArea()->mapTo(panel, QPoint(0, 0)).y() > grid->mapTo(panel, QPoint(0, grid->height())).y());
}

void TestSentimentPanel::viewModeAndGuide()
{
    SentimentPanel* panel = showPanel();
    QCOMPARE(panel->legend()->entries().size(), 3);
    QCOMPARE(panel->legend()->entries()[0].text, QStringLiteral("上海主板"));
    QCOMPARE(panel->legend()->entries()[1].text, QStringLiteral("恐慌比例"));
    // Segment 1 is the net mode: one net line takes the place of the two ratios, so the legend
    // goes from three entries to two.
    clickSegment(panel->modeTabs(), 1);
    QVERIFY(panel->state().sniMode());
    QVERIFY(panel->chart()->painter().showNet);
    QCOMPARE(panel->legend()->entries().size(), 2);
    QCOMPARE(panel->legend()->entries()[1].text, QStringLiteral("净情绪(SNI) 大于0偏贪婪 / 小于0偏恐慌"));
    QTest::mouseMove(panel->chart(), QPoint(panel->chart()->width() / 2, 150));
    QTRY_VERIFY(panel->state().hoverIndex().has_value());
    QVERIFY(panel->chart()->hoverCardTexts().contains(QStringLiteral("净情绪 (SNI)")));
    QVERIFY(!panel->chart()->hoverCardTexts().contains(QStringLiteral("恐慌股占比")));

    // The guide: its button toggles it and shows filled, its own close hides it.
    QVERIFY(!panel->guideCard()->isVisible());
    QCOMPARE(panel->guideButton()->glyph(), MaterialIconName("help_outline"));
    panel->guideButton()->click();
    QVERIFY(panel->guideCard()->isVisible());
    QCOMPARE(panel->guideButton()->glyph(), MaterialIconName("help"));
    QCOMPARE(panel->guideCard()->entryTexts().size(), 4);
    // Only the beginning is fixed here, so the rest of the sentence can be reworded without
    // touching the test.
    QVERIFY(panel->guideCard()->entryTexts()[3].startsWith(QStringLiteral("择时信号 (B/S): 由后端")));
    QVERIFY(hasText(panel->guideCard(), QStringLiteral("情绪指标使用指南")));
    panel->guideCard()->closeButton()->click();
    QVERIFY(!panel->guideCard()->isVisible());
    QCOMPARE(panel->guideButton()->glyph(), MaterialIconName("help_outline"));
    // The hints are the toolbar's names.
    QCOMPARE(test::hoverToolTip(panel->resetButton(), QPoint(15, 15)), QStringLiteral("重置图表视口"));
}

void TestSentimentPanel::indexKline_data()
{
    QTest::addColumn<QString>("market");
    QTest::addColumn<bool>("activeMarketValue");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::newRow("创业板") << "cy" << false << "399006.SZ" << 2;
    QTest::newRow("科创板") << "kc" << false << "000688.SH" << 3;
    QTest::newRow("上海主板") << "sh" << false << "000001.SH" << 0;
    // This button has a series of its own and ignores the chosen board: from cy it still opens the
    // fifth entry of the walk list.
    QTest::newRow("0AMV from 创业板") << "cy" << true << "0AMV" << 4;
}

void TestSentimentPanel::indexKline()
{
    QFETCH(QString, market);
    QFETCH(bool, activeMarketValue);
    QFETCH(QString, code);
    QFETCH(int, index);
    SentimentPanel* panel = showPanel();
    clickSegment(panel->marketTabs(), marketIndex(market));
    if (activeMarketValue)
        panel->amvButton()->click();
    else
        panel->klineButton()->click();
    StockKlineDialog* dialog = nullptr;
    // Polls until the dialog is shown; the assignment inside the condition keeps the pointer for
    // the checks below. The other tests with dialogs do the same.
    QTRY_VERIFY((dialog = test::shownDialog<StockKlineDialog>()));
    QCOMPARE(dialog->code(), code);
    QCOMPARE(dialog->index(), index);
    // The dialog gets the whole list and not just the one index, so index() above is a position in
    // walkList().
    QCOMPARE(dialog->stocks(), SentimentPanel::walkList());
    QCOMPARE(dialog->stocks().size(), 5);
    dialog->closeNow();
}

void TestSentimentPanel::reminderGetsTheBareCode()
{
    auto& hook = StockScreenHooks::instance().showReminderEditDialog;
    const auto saved = hook;
    QStringList got;
    // Takes the dialog's place and records code and name. It holds a reference to the local list,
    // so it must not outlive this function.
    hook = [&got](QWidget*, const QString& code, const QString& name, std::function<void(bool)>) { got << code << name; };
    SentimentPanel* panel = showPanel();
    clickSegment(panel->marketTabs(), marketIndex(QStringLiteral("cy")));
    panel->reminderButton()->click();
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the hook pointing at a list that is gone.
    hook = saved;
    // The code comes without its exchange suffix, while the chart dialog in indexKline() gets
    // "399006.SZ" for the same board.
    QCOMPARE(got, (QStringList{QStringLiteral("399006"), QStringLiteral("创业板指")}));
}

void TestSentimentPanel::placements()
{
    // The page form: 16 px around its card, no close button.
    SentimentPanel* page = showPanel(false);
    QVERIFY(!page->showsAsDialog());
    QVERIFY(!page->closeButton());
    QCOMPARE(page->layout()->contentsMargins().left(), SentimentPanel::kPageMargin + SentimentPanel::kPadding);
    // Also clears m_panel, so cleanup() won't delete the page a second time.
    delete page;

    // The dialog form through the shell's opener: 1000 × 700, no margin, 关闭 closes it.
    bool closed = false;
    MainShellPages::instance().sentimentMonitor(m_fx.window.get(), [&closed] { closed = true; });
    ShellDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<ShellDialog>()));
    auto* panel = qobject_cast<SentimentPanel*>(dialog->content());
    QVERIFY(panel);
    QVERIFY(panel->showsAsDialog());
    QCOMPARE(panel->layout()->contentsMargins().left(), SentimentPanel::kPadding);
    QCOMPARE(panel->size(), QSize(1000, 700));
    QVERIFY(waitAnswered(panel));
    QVERIFY(panel->closeButton());
    QVERIFY(test::cutControls(panel).isEmpty());
    panel->closeButton()->click();
    // The callback writes to a local variable, so the test waits for it before returning.
    QTRY_VERIFY(closed);
    QTRY_VERIFY(!test::shownDialog<ShellDialog>());
}

void TestSentimentPanel::statusBarChipOpensThePanel()
{
    // The shell's own status bar, its chip clicked; then the index reminder, with the real dialog.
    QWidget* bar = MainShellPages::instance().statusBar();
    auto* status = qobject_cast<AppStatusBar*>(bar);
    QVERIFY(status);
    m_fx.window->setStatusBar(nullptr);
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->addStretch(1);
    // The layout hands the bar over to the host, so deleting the host at the end deletes the bar
    // too.
    col->addWidget(status);
    m_fx.showAlone(host);
    // The place of the chip depends on the bar's width, so the click has to wait for the layout.
    QTRY_VERIFY(status->width() > 600);
    // The chip is an area painted by the bar and not a widget, so the click goes to the bar at the
    // chip's middle.
    QTest::mouseClick(status, Qt::LeftButton, {}, status->chipRect().center());
    ShellDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<ShellDialog>()));
    auto* panel = qobject_cast<SentimentPanel*>(dialog->content());
    QVERIFY(panel);
    QVERIFY(waitAnswered(panel));
    QCOMPARE(panel->state().pointCount(), 500);
    clickSegment(panel->marketTabs(), marketIndex(QStringLiteral("cy")));
    QVERIFY(waitAnswered(panel));
    panel->reminderButton()->click();
    StockReminderConfigDialog* reminder = nullptr;
    QTRY_VERIFY((reminder = test::shownDialog<StockReminderConfigDialog>()));
    QTRY_VERIFY(hasText(reminder, QStringLiteral("创业板指")));
    // The reminder was opened from the panel, so it goes first and the dialog that holds the panel
    // after it.
    reminder->closeNow();
    dialog->closeNow();
    delete host;
}

void TestSentimentPanel::traditionalScript()
{
    // Set before the dialog is opened, so its texts are in the traditional script from the start.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    QVERIFY(LanguageController::instance().isTraditional());
    MainShellPages::instance().sentimentMonitor(m_fx.window.get(), {});
    ShellDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<ShellDialog>()));
    auto* panel = qobject_cast<SentimentPanel*>(dialog->content());
    QVERIFY(waitAnswered(panel));
    clickSegment(panel->marketTabs(), marketIndex(QStringLiteral("cy")));
    QVERIFY(waitAnswered(panel));
    // The guide and the hover card are opened so that the search for leftover simplified
    // characters below covers their texts as well.
    panel->guideButton()->click();
    hoverAt(panel->chart(), QPoint(panel->chart()->width() / 2, 60));
    QVERIFY(panel->chart()->hoverCardRect());
    QCOMPARE(panel->summary()->cards().first()->card().title, QStringLiteral("創業板"));
    QVERIFY(panel->chart()->hoverCardTexts().contains(QStringLiteral("對比指數收盤")));
    QTest::qWait(300);
    QCOMPARE(test::textsWithSimplifiedOnlyUnits(dialog), QStringList());
    test::saveScreenshot(dialog, QStringLiteral("sentiment-panel-traditional"));
}

void TestSentimentPanel::screenshots()
{
    // Each theme gets a dialog of its own, opened after the theme is set, and two pictures: the
    // ratio view with its hover card, then the net view with the guide.
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        MainShellPages::instance().sentimentMonitor(m_fx.window.get(), {});
        ShellDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = test::shownDialog<ShellDialog>()));
        auto* panel = qobject_cast<SentimentPanel*>(dialog->content());
        QVERIFY(waitAnswered(panel));
        QTest::qWait(300);
        hoverAt(panel->chart(), QPoint(panel->chart()->width() / 2, 120));
        QVERIFY(panel->chart()->hoverCardRect().has_value());
        test::saveScreenshot(dialog, QStringLiteral("sentiment-panel-") + mode);
        clickSegment(panel->modeTabs(), 1);
        panel->guideButton()->click();
        QTest::qWait(300);
        test::saveScreenshot(dialog, QStringLiteral("sentiment-panel-net-guide-") + mode);
        dialog->closeNow();
        // The old dialog must be gone before the next round, or shownDialog() could find it in
        // place of the new one.
        QTRY_VERIFY(!test::shownDialog<ShellDialog>());
    }
    // The theme is shared by the whole process, so it goes back to light for whatever follows.
    test::setTestTheme(false);
    // The page form in a narrow window.
    m_fx.window->resize(640, 760);
    showPanel(false);
    QTest::qWait(200);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("sentiment-panel-page-narrow"));
}

// The class has Q_OBJECT in a .cpp file, so the moc output is included below it, where the full
// class is known.
QTEST_MAIN(TestSentimentPanel)
#include "tst_sentiment_panel.moc"
