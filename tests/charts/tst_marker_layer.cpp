// Trade and signal-tag markers: tag dot positions with hidden bits, date matching of markers,
// holding-line pairing, the marker box texts, and boxes that keep off the candles and each other.
#include "chart_fixtures.h"
#include "charts/ui/marker_layer.h"
#include "config/signal_tags.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace tavo;

namespace {

// The candle opens at its low and closes at its high, so the body fills the whole range and there
// are no wicks. Tests that measure against low and high therefore measure against the body too.
CandlePtr bar(QDate day, double low = 10, double high = 11, int tag = 0)
{
    CandleData c;
    c.date = day.toString(QStringLiteral("yyyy-MM-dd"));
    c.time = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    c.low = low;
    c.high = high;
    c.open = low;
    c.close = high;
    c.tag = tag;
    return makeCandle(c);
}

// Trading days of late 2024: 2024-09-30 (Mon), then the October holiday until 10-08.
CandleList days()
{
    // Indices the tests rely on: 09-26 is 0, 09-27 is 1, 09-30 is 2, 10-08 is 3, 10-09 is 4 and
    // 10-10 is 5. Adding or removing a day shifts the expected values in the date and pairing
    // tests.
    CandleVector v;
    for (const QDate d : {QDate(2024, 9, 26), QDate(2024, 9, 27), QDate(2024, 9, 30), QDate(2024, 10, 8),
             QDate(2024, 10, 9), QDate(2024, 10, 10)})
        v.push_back(bar(d));
    return makeCandleList(std::move(v));
}

// Any kind other than "buy" gets the take-profit label, including "sl" and "sell"; a test that
// checks another label must set it afterwards. Without a rate the marker carries none, which
// leaves holdingSegments to work it out from the prices.
TradeMarker marker(const QString& date, double price, const QString& kind, std::optional<double> rate = {})
{
    TradeMarker m;
    m.date = date;
    m.price = price;
    m.kind = kind;
    m.label = kind == QLatin1String("buy") ? QStringLiteral("买入") : QStringLiteral("止盈");
    m.returnRate = rate;
    return m;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data only supplies the
// rows for the test of the same name, which then runs once per row.
class TstMarkerLayer : public QObject {
    Q_OBJECT
private slots:
    void hiddenBitsKeepTheirRoom();
    void hiddenTagDrawsNothing();
    void dateMatching_data();
    void dateMatching();
    void holdingLinePairing();
    void markerTexts();
    void paintsWithoutFailingOnTinyPanes();
    void boxesKeepOffCandlesAndEachOther_data();
    void boxesKeepOffCandlesAndEachOther();
};

void TstMarkerLayer::hiddenBitsKeepTheirRoom()
{
    ChartSettings st; // hidden 1, 4, 8 by default
    const ChartStyle style = makeChartStyle(false, false, false, st);
    // The candle carries a hidden bit and a shown one together, so the test sees both that bit 1
    // yields no position and that bit 32 keeps its own.
    const CandleList list = makeCandleList(CandleVector{bar(QDate(2025, 6, 2), 10, 11, 1 | 32)});
    const ChartLayout l = fixtures::layoutOf(list, 0, 1, {650, 616}, style);
    const CandleData& c = *list->front();
    QVERIFY(!MarkerLayer::tagY(l, c, 1).has_value());
    const double expected = l.priceToY(c.low) + 0.8 * l.barWidth + 6;
    QCOMPARE(*MarkerLayer::tagY(l, c, 32), expected);
}

void TstMarkerLayer::hiddenTagDrawsNothing()
{
    // Two candles sharing bit 32: a dash and a connector in its colour; hidden, nothing.
    CandleVector v{bar(QDate(2025, 6, 2), 10, 11, 32), bar(QDate(2025, 6, 3), 10, 11, 32)};
    const CandleList list = makeCandleList(std::move(v));
    ChartLayout shown = fixtures::layoutOf(list, 0, 2, {250, 416}, makeChartStyle(false, false, false, ChartSettings{}));
    // Lowering the bottom price to 5 lifts the candles' low of 10 up the pane and leaves room for
    // the tag below it. The layouts inside paintWith need the same change, or y would point at a
    // different row from the one painted.
    shown.minPrice = 5;
    shown.finish();
    const int y = int(*MarkerLayer::tagY(shown, *list->front(), 32) + 0.5);
    auto paintWith = [&](QList<int> hidden) {
        ChartSettings st;
        st.hiddenTagBits = hidden;
        ChartLayout l = fixtures::layoutOf(list, 0, 2, {250, 416}, makeChartStyle(false, false, false, st));
        l.minPrice = 5;
        l.finish();
        QImage img(250, 416, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The layer paints with x = 0 at the centre of the first bar, so the painter is shifted
        // there first.
        p.translate(l.firstBarCenterX, 0);
        MarkerLayer layer({}, {}, nullptr);
        for (int i = 0; i < 2; ++i)
            layer.paintCandle(p, l, i);
        p.end();
        int ink = 0;
        // Counts the pixels that are not pure white in a band five rows high around the tag's row.
        // Faint antialiased edges count as well, which is why the hidden case can demand exactly
        // 0.
        for (int x = 0; x < 200; ++x)
            for (int dy = -2; dy <= 2; ++dy)
                ink += img.pixel(x, y + dy) != qRgb(255, 255, 255);
        return ink;
    };
    QVERIFY(paintWith({}) > 10);
    QCOMPARE(paintWith({32}), 0);
}

// The expected index refers to days(), and -1 means no match. The last bar is 10-10, so 10-20 is
// still within the ten-day limit and 10-21 is just past it. 10-03 falls in the holiday and goes to
// 09-30, index 2.
void TstMarkerLayer::dateMatching_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("index");
    QTest::newRow("exact") << "2024-10-08" << 3;
    QTest::newRow("holiday snaps back") << "2024-10-03" << 2;
    QTest::newRow("10 days after the last bar") << "2024-10-20" << 5;
    QTest::newRow("11 days after the last bar") << "2024-10-21" << -1;
    QTest::newRow("before the first bar") << "2024-09-20" << -1;
    QTest::newRow("trimmed") << "  2024-09-27 " << 1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("not a date") << "2024-10-0x" << -1;
}

void TstMarkerLayer::dateMatching()
{
    QFETCH(QString, date);
    QFETCH(int, index);
    const ChartLayout l = fixtures::layoutOf(days(), 0, 6, {650, 616}, ChartStyle{});
    QCOMPARE(MarkerLayer::matchDate(l, date), index);
}

void TstMarkerLayer::holdingLinePairing()
{
    const ChartLayout l = fixtures::layoutOf(days(), 0, 6, {650, 616}, ChartStyle{});
    // A take-profit without a paired date pairs with the nearest earlier buy.
    QList<TradeMarker> ms{marker(QStringLiteral("2024-09-26"), 10, QStringLiteral("buy")),
        marker(QStringLiteral("2024-09-30"), 10.5, QStringLiteral("buy")),
        marker(QStringLiteral("2024-10-09"), 11, QStringLiteral("tp"))};
    auto segs = MarkerLayer::holdingSegments(l, ms);
    QCOMPARE(segs.size(), 1);
    // The buy of 09-26 is passed over for the nearer one of 09-30. With no rate on the exit, the
    // return comes from the two prices: 0.5 / 10.5, about 4.8%.
    QCOMPARE(segs[0].entryIndex, 2);
    QCOMPARE(segs[0].exitIndex, 4);
    QCOMPARE(segs[0].returnRate, (11 - 10.5) / 10.5);
    // A paired date wins over the list.
    TradeMarker paired = marker(QStringLiteral("2024-10-10"), 9, QStringLiteral("sl"), -0.1);
    paired.pairedDate = QStringLiteral("2024-09-27");
    paired.pairedPrice = 10;
    // The buy of 09-30 is in the list as a decoy: pairing by nearness would give entry 2, while
    // the paired date 09-27 gives 1.
    segs = MarkerLayer::holdingSegments(l, {ms[1], paired});
    QCOMPARE(segs.size(), 1);
    QCOMPARE(segs[0].entryIndex, 1);
    QCOMPARE(segs[0].returnRate, -0.1);
    // No earlier buy: no line (the box is still drawn by the painter).
    QVERIFY(MarkerLayer::holdingSegments(l, {ms[2]}).isEmpty());
}

void TstMarkerLayer::markerTexts()
{
    const TradeMarker buy = marker(QStringLiteral("2024-10-08"), 10.5, QStringLiteral("buy"));
    const TradeMarker tp = marker(QStringLiteral("2024-10-09"), 11.55, QStringLiteral("tp"), 0.1);
    TradeMarker sell = marker(QStringLiteral("2024-10-09"), 9.45, QStringLiteral("sell"));
    sell.label = QStringLiteral("平仓卖出");
    QCOMPARE(MarkerLayer::markerText(buy, false, 2), QStringLiteral("买入 10.50"));
    QCOMPARE(MarkerLayer::markerText(tp, false, 2), QStringLiteral("止盈 11.55 +10.0%"));
    QCOMPARE(MarkerLayer::markerText(buy, true, 2), QStringLiteral("买"));
    QCOMPARE(MarkerLayer::markerText(tp, true, 2), QStringLiteral("+10%"));
    QCOMPARE(MarkerLayer::markerText(sell, true, 2), QStringLiteral("平仓"));
    TradeMarker loss = tp;
    loss.returnRate = -0.034;
    QCOMPARE(MarkerLayer::markerText(loss, false, 3), QStringLiteral("止盈 11.550 -3.4%"));
}

void TstMarkerLayer::boxesKeepOffCandlesAndEachOther_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("every"); // a trade (a buy, and an exit two bars later) every so many bars
    QTest::addColumn<int>("height");
    // Measured against single markers, entries and exits alike. The rows give 4, 60 and 78
    // markers, so at least 4, 30 and 20 of them must keep a box.
    QTest::addColumn<double>("boxed"); // the share of the trades that keep their box at least
    QTest::newRow("wide bars, a tall neighbour") << 12 << 6 << 420 << 1.0;
    QTest::newRow("narrow bars, trades close together") << 120 << 4 << 420 << 0.5;
    QTest::newRow("narrow bars, a short review pane") << 120 << 3 << 260 << 0.25;
}

void TstMarkerLayer::boxesKeepOffCandlesAndEachOther()
{
    QFETCH(int, bars);
    QFETCH(int, every);
    QFETCH(int, height);
    QFETCH(double, boxed);
    // Candles that swing, so that a box beside its own candle would meet a taller neighbour.
    CandleVector v;
    QList<TradeMarker> markers;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < bars; ++i) {
        // Neighbours jump apart: bar 0 has its middle at 17 and spans 15 to 19, bar 1 at about
        // 27.7 and spans 25.7 to 29.7.
        const double mid = 20 + 6 * std::sin(i * 0.9) + (i % 2 ? 3 : -3);
        v.push_back(bar(first.addDays(i), mid - 2, mid + 2, i % 5 == 0 ? 32 : 0));
    }
    // Must run before v is moved into the list, since the marker prices are read from it. They sit
    // 0.5 inside the candle's range, and the loop bound keeps the exit, two bars on, within the
    // data.
    for (int i = 1; i + 2 < bars; i += every) {
        markers << marker(first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), v[size_t(i)]->low + 0.5, QStringLiteral("buy"));
        markers << marker(first.addDays(i + 2).toString(QStringLiteral("yyyy-MM-dd")), v[size_t(i + 2)]->high - 0.5,
                          QStringLiteral("tp"), (i % 3 ? 0.05 : -0.08));
    }
    const CandleList list = makeCandleList(std::move(v));
    const ChartLayout l = fixtures::layoutOf(list, 0, bars, {700, double(height)}, makeChartStyle(false, false, false, ChartSettings{}));
    // The plan is checked directly, without painting. It has one entry per marker, and an entry
    // with a null text has no box, so the geometry checks below skip it.
    const MarkerLayer::ClosingPlan plan = MarkerLayer::planClosing(l, markers);
    // Every trade keeps its dot; a box only where it has room (crowded trades: the dots alone).
    QCOMPARE(plan.boxes.size(), markers.size());
    const int withBox = int(std::count_if(plan.boxes.cbegin(), plan.boxes.cend(), [](const auto& b) { return b.text != nullptr; }));
    QVERIFY2(withBox >= boxed * markers.size(), qPrintable(QStringLiteral("%1 of %2 boxed").arg(withBox).arg(markers.size())));
    const double w = l.barWidth;
    for (int a = 0; a < plan.boxes.size(); ++a) {
        if (!plan.boxes[a].text)
            continue;
        const QRectF box = plan.boxes[a].box;
        // The small tolerance only absorbs floating-point rounding at the limits.
        QVERIFY2(box.top() >= 36 - 1e-6 && box.bottom() <= l.mainTop + l.mainHeight - 4 + 1e-6, qPrintable(QStringLiteral("box %1 outside the pane").arg(a)));
        // Starting at a + 1 tests each pair once. QRectF::intersects is false for rectangles that
        // merely share an edge, so boxes may touch.
        for (int b = a + 1; b < plan.boxes.size(); ++b)
            QVERIFY2(!plan.boxes[b].text || !box.intersects(plan.boxes[b].box), qPrintable(QStringLiteral("boxes %1 and %2 meet").arg(a).arg(b)));
        for (const MarkerClosingPlan::Line& line : plan.lines)
            QVERIFY2(!line.label || !box.intersects(line.labelBox), qPrintable(QStringLiteral("box %1 meets a holding label").arg(a)));
        // No candle under the box: its body and wicks lie above or below it.
        for (int i = 0; i < bars; ++i) {
            // Bar centres are measured from the first bar's centre, the same origin as the boxes.
            // A candle reaches 0.34 bar widths to either side; those wholly left or right of the
            // box are skipped.
            const double x = i * w;
            if (x + 0.34 * w <= box.left() || x - 0.34 * w >= box.right())
                continue;
            const CandleData& c = *(*l.visibleCandles)[size_t(i)];
            // y grows downwards, so the high gives the smaller value. Touching the box's edge is
            // allowed.
            const double top = l.priceToY(c.high), bottom = l.priceToY(c.low);
            QVERIFY2(bottom <= box.top() || top >= box.bottom(),
                     qPrintable(QStringLiteral("box %1 over candle %2 (%3..%4 against %5..%6)").arg(a).arg(i).arg(top).arg(bottom).arg(box.top()).arg(box.bottom())));
        }
    }
}

// There is nothing to compare here: the test passes if painting returns without crashing. The last
// size is an ordinary pane, run through the same calls.
void TstMarkerLayer::paintsWithoutFailingOnTinyPanes()
{
    // A main pane shorter than 8 px and a plot narrower than a box: the paint must not fail.
    auto markers = std::make_shared<const QList<TradeMarker>>(QList<TradeMarker>{
        marker(QStringLiteral("2024-09-26"), 10, QStringLiteral("buy")),
        marker(QStringLiteral("2024-10-09"), 11, QStringLiteral("tp"), 0.1)});
    for (QSizeF size : {QSizeF(60, 60), QSizeF(52, 200), QSizeF(650, 616)}) {
        const ChartLayout l = fixtures::layoutOf(days(), 0, 6, size, ChartStyle{});
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        MarkerLayer layer({}, markers, nullptr);
        for (int i = 0; i < l.visibleCount(); ++i)
            layer.paintCandle(p, l, i);
        // Called once, after the loop over the visible candles.
        layer.paintFinish(p, l);
    }
}

// Supplies main(). The .moc include below it is needed because the Q_OBJECT class is defined in
// this source file rather than in a header.
QTEST_MAIN(TstMarkerLayer)
#include "tst_marker_layer.moc"
