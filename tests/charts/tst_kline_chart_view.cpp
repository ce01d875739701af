// The interactive chart view through real input on the offscreen platform: viewport set-up, wheel
// zoom around the pointer, drag pan, load-older, prepended history, resets, crosshair, the cached
// composite and the pulse; and a screenshot of the view with markers, crosshair and zones.
#include "chart_fixtures.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "platform/clock.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"

#include <QDir>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace tavo;

namespace {

// Each call builds a new style object. A changed setting therefore reaches a view as a new pointer
// through setInputs, not by editing a style the view already holds. The first flag is the dark
// theme, as the screenshot test shows by passing its own there.
std::shared_ptr<const ChartStyle> style(ChartSettings st = {})
{
    return std::make_shared<const ChartStyle>(makeChartStyle(false, false, false, st));
}

// A shown view whose callbacks are recorded. The default size leaves 600 of the 650 px to the
// plot, so 120 bars are 5 px wide and the pixel distances in the tests turn into whole bars: a 300
// px drag is 60 bars. The constructor waits until the window is exposed, so that input and
// repaints go to a window that is on screen.
struct Harness {
    explicit Harness(CandleList candles, int klineCount = 120, QSize size = {650, 400})
    {
        KlineChartInnerView::Inputs in;
        in.candles = std::move(candles);
        in.klineCount = klineCount;
        in.style = style();
        in.chartKey = QStringLiteral("600519_day");
        // The callbacks write through this, so the Harness must stay at the address where it was
        // built while the view lives. The tests keep it as a local and do not move it.
        in.onLoadOlder = [this] { ++olderCalls; };
        in.onCrosshair = [this](CandlePtr c, int i) { reports.append({c, i}); };
        in.onChartLayout = [this](const ChartLayout&) { ++layouts; };
        view = std::make_unique<KlineChartInnerView>(in);
        view->resize(size);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
    }
    // Gives a copy. A test changes the fields it is about and passes the copy back through
    // setInputs, so the remaining ones, callbacks included, stay as the constructor set them.
    KlineChartInnerView::Inputs inputs() const { return view->inputs(); }
    // Dereferences the layout without a check, so the view must be large enough to have one. The
    // tiny view in emptyAndTinyViews has none, which is why that test asks targetLayout() itself.
    const ChartLayout& layout() const { return *view->targetLayout(); }
    // Series index of the bar under x.
    int barAt(double x) const { return layout().globalIndexAtX(x); }

    std::unique_ptr<KlineChartInnerView> view;
    int olderCalls = 0;
    int layouts = 0;
    QList<QPair<CandlePtr, int>> reports;
};

void wheel(QWidget* w, QPointF at, int dy)
{
    // The pixel delta is left empty and the step goes into the angle delta, as a plain mouse wheel
    // reports it: 120 is one notch. sendEvent delivers at once, so the new bar width can be read
    // on the next line.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
        false);
    QCoreApplication::sendEvent(w, &e);
}

void drag(QWidget* w, QPoint from, QPoint to, int steps = 8)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    for (int k = 1; k <= steps; ++k) {
        const QPoint p = from + (to - from) * k / steps;
        // A move names no button that caused it but lists the left one as held. That held button
        // is what tells a drag from the moves sent by hover().
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

void hover(QWidget* w, QPoint p)
{
    // No button is held, so this moves an active crosshair and pans nothing.
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// Tags on every bar from 100 on, so neighbours share bit 32.
CandleList taggedCandles(int n)
{
    CandleVector v;
    const CandleList base = fixtures::sampleCandles(n);
    for (int i = 0; i < n; ++i) {
        CandleData c = *(*base)[size_t(i)];
        // The last 30 bars get the tag value 32, the others 0: with n = 300 these are bars 270 to
        // 299, which lie inside the newest 120 that a fresh view shows.
        c.tag = i >= n - 30 ? 32 : 0;
        v.push_back(makeCandle(c));
    }
    return makeCandleList(std::move(v));
}

} // namespace

// Each slot builds its own view, so the slots do not lean on one another. Most expected numbers
// rest on the scroll offset, the pixels between the oldest bar and the left edge of the plot: 1000
// bars of 5 px over a 600 px plot start at 1000 × 5 − 600 = 4400, which puts bar 880 first.
// Dragging right lowers the offset, dragging left raises it.
class TstKlineChartView : public QObject {
    Q_OBJECT
private slots:
    void fewCandlesStartAtTheLeft();
    void firstViewShowsTheNewestBars();
    void widerWindowKeepsBarWidth();
    void wheelZoomsAroundThePointer();
    void dragPansAndLoadsOlderOnce();
    void prependedHistoryKeepsTheView();
    void newStockResetsAndSwitchesCrosshairOff();
    void crosshairToggleMoveAndCompositeCache();
    void dragWithCrosshairMovesIt();
    void focusCandleComesToTheMiddle();
    void emptyAndTinyViews();
    void pulseRunsOnlyWithAdjacentTagsAndStops();
    void pinchZoomsLikeTheScaleGesture();
    void rangeAnimationRules();
    void screenshot();
};

// Ten bars of 5 px fill 50 of the 600 px, so there is nothing to scroll and the offset is 0. Forty
// notches of 1.1 would make the bars more than 200 px wide, so the final 60 comes from the upper
// limit and not from the number of notches.
void TstKlineChartView::fewCandlesStartAtTheLeft()
{
    Harness h(fixtures::sampleCandles(10));
    QCOMPARE(h.view->barWidth(), 5.0);
    QCOMPARE(h.view->scrollOffset(), 0.0);
    QCOMPARE(h.layout().firstIndex, 0);
    for (int k = 0; k < 40; ++k)
        wheel(h.view.get(), {300, 100}, 120);
    QCOMPARE(h.view->barWidth(), 60.0); // 600 / min(10, 14)
    QCOMPARE(h.olderCalls, 1); // within 10 bars of the oldest from the start: asked once
}

void TstKlineChartView::firstViewShowsTheNewestBars()
{
    const CandleList candles = fixtures::sampleCandles(1000);
    Harness h(candles);
    const ChartLayout& l = h.layout();
    QCOMPARE(l.firstIndex, 880);
    QCOMPARE(l.visibleCandles->front(), (*candles)[880]);
    QCOMPARE(l.visibleCandles->back(), (*candles)[999]);
    QCOMPARE(l.lastCandle, candles->back());
    // Without a focus candle the previous candle is the one before the last, 998 for a last bar of
    // 999.
    QCOMPARE(l.previousCandle, (*candles)[998]);
}

// The extra 200 px go to more bars, not wider ones: the plot grows to 800 px, 800 / 5 = 160 bars,
// and 1000 − 160 = 840 is the first.
void TstKlineChartView::widerWindowKeepsBarWidth()
{
    Harness h(fixtures::sampleCandles(1000));
    h.view->resize(850, 400);
    QCOMPARE(h.view->barWidth(), 5.0);
    QCOMPARE(h.layout().visibleCount(), 160);
    QCOMPARE(h.layout().firstIndex, 840); // the newest bar still ends at the right edge
}

// One notch multiplies the bar width by 0.9 or 1.1, so down and up again gives 5 × 0.9 × 1.1 =
// 4.95 and not 5. After the drag the offset is 4100 and the pointer stands at (4100 + 312) / 5 =
// 882.4, well inside bar 882, so rounding cannot tip it into a neighbour.
void TstKlineChartView::wheelZoomsAroundThePointer()
{
    Harness h(fixtures::sampleCandles(1000));
    drag(h.view.get(), {100, 100}, {400, 100}); // away from the newest bar, which pins the right edge
    const QPointF at(312, 150);
    const int under = h.barAt(at.x());
    wheel(h.view.get(), at, -120); // towards the user: narrower bars
    QVERIFY(qAbs(h.view->barWidth() - 4.5) < 1e-9);
    QCOMPARE(h.barAt(at.x()), under);
    wheel(h.view.get(), at, 120);
    QVERIFY(qAbs(h.view->barWidth() - 4.95) < 1e-9);
    QCOMPARE(h.barAt(at.x()), under);
    QCOMPARE(h.view->crosshairActive(), false); // the wheel never toggles or pans
}

// The load-older request is armed once and fires within 10 bars of the oldest. It must not fire
// again while the view stays near that end, or one pan would ask for the same history repeatedly.
// It is armed again only farther out: 12 bars are not enough here, 30 are.
void TstKlineChartView::dragPansAndLoadsOlderOnce()
{
    Harness h(fixtures::sampleCandles(200)); // scroll 400 = 80 bars from the oldest
    QCOMPARE(h.view->scrollOffset(), 400.0);
    drag(h.view.get(), {100, 100}, {400, 100}); // right: older bars, scroll 100 (20 bars)
    QCOMPARE(h.view->scrollOffset(), 100.0);
    QCOMPARE(h.olderCalls, 0);
    QVERIFY(!h.view->crosshairActive()); // a drag is not a click
    drag(h.view.get(), {100, 100}, {160, 100}); // scroll 40 (8 bars): asks once
    QCOMPARE(h.olderCalls, 1);
    drag(h.view.get(), {100, 100}, {140, 100}); // scroll 0
    QCOMPARE(h.olderCalls, 1);
    drag(h.view.get(), {300, 100}, {240, 100}); // scroll 60: 12 bars, not yet re-armed
    drag(h.view.get(), {200, 100}, {210, 100});
    QCOMPARE(h.olderCalls, 1);
    drag(h.view.get(), {300, 100}, {200, 100}); // scroll 150: 30 bars, re-armed
    // From 150 a drag of 200 px would give −50; the offset stops at 0, which is near enough to ask
    // the second time.
    drag(h.view.get(), {100, 100}, {300, 100});
    QCOMPARE(h.olderCalls, 2);
}

// New bars in front shift the index of each old one, so the offset has to grow by their width for
// the picture to stand still: 4200 + 200 × 5 = 5200. The joined list reuses the same candle
// objects, and the front candle is compared by pointer.
void TstKlineChartView::prependedHistoryKeepsTheView()
{
    const CandleList recent = fixtures::sampleCandles(1000);
    Harness h(recent);
    drag(h.view.get(), {100, 100}, {300, 100});
    const CandlePtr firstBefore = h.layout().visibleCandles->front();
    const double offsetBefore = h.view->scrollOffset();
    // 200 older bars in front of the same objects.
    const CandleList older = fixtures::sampleCandles(200, 3, QDate(2021, 1, 1));
    CandleVector joined(older->begin(), older->end());
    joined.insert(joined.end(), recent->begin(), recent->end());
    auto in = h.inputs();
    in.candles = makeCandleList(std::move(joined));
    h.view->setInputs(in);
    QCOMPARE(h.layout().visibleCandles->front(), firstBefore);
    QCOMPARE(h.view->scrollOffset(), offsetBefore + 200 * h.view->barWidth());
    QVERIFY(!h.view->isRangeAnimating());
}

void TstKlineChartView::newStockResetsAndSwitchesCrosshairOff()
{
    Harness h(fixtures::sampleCandles(1000));
    drag(h.view.get(), {100, 100}, {300, 100});
    QTest::mouseClick(h.view.get(), Qt::LeftButton, Qt::NoModifier, {200, 100});
    QVERIFY(h.view->crosshairActive());
    // Lets crosshair reports still waiting in the event queue arrive before the list is cleared.
    // Otherwise a late one could be taken for a report of the switch to the new stock.
    QCoreApplication::processEvents();
    h.reports.clear();
    auto in = h.inputs();
    in.candles = fixtures::sampleCandles(500, 11);
    in.chartKey = QStringLiteral("000001_day");
    h.view->setInputs(in);
    QVERIFY(!h.view->crosshairActive());
    QCOMPARE(h.layout().firstIndex, 380); // the newest bars again
    QVERIFY(!h.reports.isEmpty());
    QCOMPARE(h.reports.last().first, nullptr);
    QCOMPARE(h.reports.last().second, -1);
    QVERIFY(!h.view->isRangeAnimating()); // a new stock only animates when asked to
    // Re-selecting the same row resets too.
    drag(h.view.get(), {100, 100}, {300, 100});
    in = h.inputs();
    in.reselectCount = 1;
    h.view->setInputs(in);
    QCOMPARE(h.layout().firstIndex, 380);
}

// Moving the crosshair must repaint the overlay alone. The composite count is taken after a first
// repaint and has to stay the same through 16 hovers, each followed by a forced repaint.
void TstKlineChartView::crosshairToggleMoveAndCompositeCache()
{
    const CandleList candles = fixtures::sampleCandles(1000);
    Harness h(candles);
    h.view->repaint();
    const int composites = h.view->compositePaintCount();
    QVERIFY(composites >= 1);
    QTest::mouseClick(h.view.get(), Qt::LeftButton, Qt::NoModifier, {200, 100});
    QVERIFY(h.view->crosshairActive());
    for (int x = 200; x < 400; x += 13) {
        hover(h.view.get(), {x, 120});
        h.view->repaint();
    }
    QCOMPARE(h.view->compositePaintCount(), composites);
    QVERIFY(h.view->overlayPaintCount() > 5);
    // The report of a bar may come after the event that caused it, so this waits for it. Switching
    // the crosshair off reports null and −1 straight away, and is checked below without waiting.
    QTRY_VERIFY(!h.reports.isEmpty());
    const auto last = h.reports.last();
    QCOMPARE(last.second, h.layout().globalIndexAtX(h.view->crosshairPosition()->x()));
    QCOMPARE(last.first, (*candles)[size_t(last.second)]);
    QTest::mouseClick(h.view.get(), Qt::LeftButton, Qt::NoModifier, {300, 100});
    QVERIFY(!h.view->crosshairActive());
    QCOMPARE(h.reports.last().second, -1);
    QCOMPARE(h.reports.last().first, nullptr);
}

// While the crosshair is on, a drag moves it instead of the chart, so neither the offset nor the
// load-older request changes. The wheel then keeps the offset instead of the bar under the
// pointer: the width goes from 5 to 5.5 and the offset stays.
void TstKlineChartView::dragWithCrosshairMovesIt()
{
    Harness h(fixtures::sampleCandles(1000));
    drag(h.view.get(), {100, 100}, {400, 100});
    QTest::mouseClick(h.view.get(), Qt::LeftButton, Qt::NoModifier, {100, 100});
    const double scroll = h.view->scrollOffset();
    drag(h.view.get(), {100, 100}, {500, 100});
    QCOMPARE(h.view->scrollOffset(), scroll);
    QCOMPARE(h.view->crosshairPosition()->x(), 500.0);
    QCOMPARE(h.olderCalls, 0);
    wheel(h.view.get(), {300, 100}, 120); // the wheel still zooms, the scroll stays
    QVERIFY(qAbs(h.view->barWidth() - 5.5) < 1e-9);
    QCOMPARE(h.view->scrollOffset(), scroll);
}

void TstKlineChartView::focusCandleComesToTheMiddle()
{
    const CandleList candles = fixtures::sampleCandles(1000);
    Harness h(candles);
    auto in = h.inputs();
    in.focusCandle = (*candles)[500];
    in.focusRequested = true;
    h.view->setInputs(in);
    // Half the plot is 600 / 5 / 2 = 60 bars, so the view starts at bar 440, an offset of 2200.
    QCOMPARE(h.view->scrollOffset(), (500 - 600.0 / 5 / 2) * 5);
    // The previous candle goes with the focus candle, not with the newest bar.
    QCOMPARE(h.layout().previousCandle, (*candles)[499]);
    // Without the request a new focus does not scroll.
    const double at = h.view->scrollOffset();
    in.focusCandle = (*candles)[300];
    in.focusRequested = false;
    h.view->setInputs(in);
    QCOMPARE(h.view->scrollOffset(), at);
}

void TstKlineChartView::emptyAndTinyViews()
{
    // An empty list, not a null one.
    Harness empty(std::make_shared<const CandleVector>());
    empty.view->repaint();
    QCOMPARE(empty.layout().visibleCount(), 0);
    QVERIFY(!empty.layout().previousCandle);
    // Data arriving later starts at the newest bars.
    auto in = empty.inputs();
    in.candles = fixtures::sampleCandles(1000);
    empty.view->setInputs(in);
    QCOMPARE(empty.layout().firstIndex, 880);
    Harness one(fixtures::sampleCandles(1));
    QVERIFY(!one.layout().previousCandle);
    // With a single bar there is nothing to pan and no previous candle; these two inputs only have
    // to pass without a crash.
    wheel(one.view.get(), {100, 100}, 120);
    drag(one.view.get(), {100, 100}, {300, 100});
    Harness tiny(fixtures::sampleCandles(100), 120, {50, 16});
    QVERIFY(!tiny.view->targetLayout().has_value());
    tiny.view->repaint();
    QCOMPARE(tiny.view->compositePaintCount(), 0);
}

// The pulse needs a run of neighbouring bars that share a tag which is not hidden, and it ends 8 s
// after its last start. The installed clock is moved by hand, so the test does not have to wait
// those seconds.
void TstKlineChartView::pulseRunsOnlyWithAdjacentTagsAndStops()
{
    auto clock = std::make_shared<ManualClock>(1'700'000'000'000);
    Clock::install(clock);
    {
        // The inner block destroys the view before the manual clock is uninstalled.
        Harness plain(fixtures::sampleCandles(300, 5));
        auto in = plain.inputs();
        ChartSettings st;
        st.showPulseAnimation = true;
        st.hiddenTagBits = {};
        in.style = style(st);
        in.candles = taggedCandles(300);
        plain.view->setInputs(in);
        QVERIFY(plain.view->hasAdjacentTagRun());
        QVERIFY(plain.view->isPulseRunning());
        // Hiding the shared tag: nothing to pulse along.
        st.hiddenTagBits = {32};
        in.style = style(st);
        plain.view->setInputs(in);
        QVERIFY(!plain.view->hasAdjacentTagRun());
        QVERIFY(!plain.view->isPulseRunning());
        // Back on; 8 s after the latest start the next build stops it.
        st.hiddenTagBits = {};
        in.style = style(st);
        plain.view->setInputs(in);
        QVERIFY(plain.view->isPulseRunning());
        clock->advance(8001);
        // Advancing the clock stops nothing by itself. The limit is checked when the layout is
        // built again, which the resize brings about.
        plain.view->resize(660, 400);
        QVERIFY(!plain.view->isPulseRunning());
        // A click restarts it; the background stops it, the foreground brings it back.
        QTest::mouseClick(plain.view.get(), Qt::LeftButton, Qt::NoModifier, {200, 100});
        QVERIFY(plain.view->isPulseRunning());
        plain.view->onAppLifecycleChanged(false);
        QVERIFY(!plain.view->isPulseRunning());
        plain.view->onAppLifecycleChanged(true);
        QVERIFY(plain.view->isPulseRunning());
    }
    Clock::install(nullptr);
}

void TstKlineChartView::pinchZoomsLikeTheScaleGesture()
{
    Harness h(fixtures::sampleCandles(1000));
    drag(h.view.get(), {100, 100}, {400, 100});
    const QPointF at(312, 150); // inside a bar, not on its edge
    const int under = h.barAt(at.x());
    auto send = [&](Qt::NativeGestureType type, double value) {
        // A zoom event carries the change, not the scale: 0.1 means a factor of 1.1, and two of
        // them multiply to 5 × 1.1 × 1.1 = 6.05.
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, h.view->mapToGlobal(at), value,
            QPointF());
        QCoreApplication::sendEvent(h.view.get(), &e);
    };
    send(Qt::BeginNativeGesture, 0);
    send(Qt::ZoomNativeGesture, 0.1);
    send(Qt::ZoomNativeGesture, 0.1);
    send(Qt::EndNativeGesture, 0);
    QVERIFY(qAbs(h.view->barWidth() - 5 * 1.1 * 1.1) < 1e-9);
    QCOMPARE(h.barAt(at.x()), under);
}

// The price range glides to its new value after a wheel step, but follows a drag directly. When
// the animation has ended, the painted layout must match the target exactly, or the axis would
// stay slightly off.
void TstKlineChartView::rangeAnimationRules()
{
    const CandleList candles = fixtures::sampleCandles(1000);
    Harness h(candles);
    drag(h.view.get(), {100, 100}, {400, 100}); // a drag never animates
    QVERIFY(!h.view->isRangeAnimating());
    wheel(h.view.get(), {300, 100}, -120); // a wheel step does
    QVERIFY(h.view->isRangeAnimating());
    QTRY_VERIFY(!h.view->isRangeAnimating());
    QCOMPARE(h.view->currentLayout()->maxPrice, h.view->targetLayout()->maxPrice);
    // A new stock animates only with the setting on.
    auto in = h.inputs();
    in.animateToNewStock = true;
    in.candles = fixtures::sampleCandles(600, 21);
    in.chartKey = QStringLiteral("000002_day");
    h.view->setInputs(in);
    QVERIFY(h.view->isRangeAnimating());
}

void TstKlineChartView::screenshot()
{
    for (const bool dark : {false, true}) {
        test::setTestTheme(dark);
        const CandleList candles = fixtures::sampleCandles(600);
        ChartSettings st;
        st.maMask = 1 | 4 | 16;
        st.showAmvHit = true;
        st.hiddenTagBits = {1};
        auto markers = std::make_shared<QList<TradeMarker>>();
        auto add = [&](int i, const QString& kind, const QString& label, std::optional<double> rate) {
            TradeMarker m;
            m.date = (*candles)[size_t(i)]->dateText();
            m.price = (*candles)[size_t(i)]->close;
            m.kind = kind;
            m.label = label;
            m.returnRate = rate;
            // A marker with a return also gets a holding time; the buys have neither.
            m.holdDays = rate ? std::optional<int>(12) : std::nullopt;
            markers->append(m);
        };
        add(520, QStringLiteral("buy"), QStringLiteral("买入"), std::nullopt);
        add(536, QStringLiteral("tp"), QStringLiteral("止盈"), 0.082);
        add(560, QStringLiteral("buy"), QStringLiteral("买入"), std::nullopt);
        add(575, QStringLiteral("sl"), QStringLiteral("止损"), -0.041);
        QWidget frame;
        frame.setAutoFillBackground(true);
        QPalette pal = frame.palette();
        pal.setColor(QPalette::Window, ThemeTokens::make(dark, ThemeScheme::Standard).cardColor);
        frame.setPalette(pal);
        frame.resize(1100, 640);
        KlineChartInnerView::Inputs in;
        in.candles = candles;
        // The newest 100 of 600 bars are 500 to 599, so the markers at 520 to 575 and the
        // highlighted day at 590 are in the picture.
        in.klineCount = 100;
        in.style = std::make_shared<const ChartStyle>(makeChartStyle(dark, false, false, st));
        in.markers = markers;
        in.highlightDates = std::make_shared<const QHash<QString, QString>>(
            QHash<QString, QString>{{(*candles)[590]->dateText(), QString()}});
        in.chartKey = QStringLiteral("600519_day");
        // The frame is the parent and deletes the view at the end of each round.
        auto* view = new KlineChartInnerView(in, &frame);
        view->setGeometry(0, 0, 1100, 640);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, {420, 200});
        hover(view, {430, 220});
        QTest::qWait(350); // let a range animation settle
        const QString path = test::saveScreenshot(&frame, dark ? QStringLiteral("kline_view_dark") : QStringLiteral("kline_view_light"));
        QVERIFY(QFile::exists(path));
    }
}

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in a source file and not in a header.
QTEST_MAIN(TstKlineChartView)
#include "tst_kline_chart_view.moc"
