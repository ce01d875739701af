// The composite K-line painter and its layers, the overlay with the crosshair, the axis values of
// short panes, the zones' labels at the pane's edges, and screenshots of a fixture series in the light, dark and cyberpunk themes.
#include "chart_fixtures.h"
#include "charts/chart_layout.h"
#include "charts/crosshair_tooltip.h"
#include "charts/fvg_detector.h"
#include "charts/ui/chart_drawing.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/kline_composite_painter.h"
#include "charts/ui/kline_layer_painter.h"
#include "text/formatters.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace tavo;

namespace {

// Builds a candle dated 2 June 2025 at midnight. The tooltip leaves out the time of day for
// midnight, which tooltipEntries relies on; fields that are not set here keep their defaults.
CandlePtr candle(double open, double close, double high, double low, double inc)
{
    CandleData c;
    c.open = open;
    c.close = close;
    c.high = high;
    c.low = low;
    c.inc = inc;
    c.volume = 1000;
    c.time = QDateTime(QDate(2025, 6, 2), QTime(0, 0)).toMSecsSinceEpoch();
    c.date = QStringLiteral("2025-06-02");
    return makeCandle(c);
}

// Paints the main pane on white, so that any other colour counts as ink. The image has size × dpr
// device pixels, and pixel() takes device coordinates, so a caller with a dpr other than 1 must
// scale its positions.
QImage paintMain(const ChartLayout& l, double dpr = 1)
{
    QImage img(QSize(int(l.size.width() * dpr), int(l.size.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);
    // The main pane alone: no grid or labels in the way of the pixels under test.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The layers place bar i relative to the centre of the first bar, so the origin has to be
    // moved there before they paint.
    p.translate(l.firstBarCenterX, 0);
    MainPaneLayer layer;
    for (int i = 0; i < l.visibleCount(); ++i)
        layer.paintCandle(p, l, i);
    // Comes after the loop because it draws what spans several bars, such as the averages, once
    // the single candles have been passed.
    layer.paintFinish(p, l);
    return img;
}

// Leaves out the extra panes, lines and zones, so that the pixels read in the candle tests belong
// to the candles.
ChartStyle plainStyle()
{
    ChartSettings st;
    st.showMacd = false;
    st.showBrick = false;
    st.showZxShort = false;
    st.showZxLong = false;
    st.showFvg = false;
    return makeChartStyle(false, false, false, st);
}

// Rows of a column whose pixel is not white.
int inkedRows(const QImage& img, int x, int y0, int y1)
{
    // Both end rows count. The comparison with white is exact, so even a faint antialiased edge is
    // ink; the tests for one-pixel lines depend on that.
    int rows = 0;
    for (int y = y0; y <= y1; ++y)
        if (img.pixel(x, y) != qRgb(255, 255, 255))
            ++rows;
    return rows;
}

bool nearColor(QRgb a, QRgb b, int tol = 40)
{
    // Adds up the differences of the three channels and ignores alpha. A sum below 40 is near
    // enough, which allows for blending at the edges.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < tol;
}

} // namespace

// The tests work on three levels: functions that return legend texts, colours or plans are
// compared by value, layers and painters are run on an image whose pixels are read back, and
// shouldRepaint and reuseOf are asked about pairs of painters. Layouts are mostly built by the
// fixture and then changed by hand; finish() has to follow where derived values must fit the new
// fields.
class TstKlinePainters : public QObject {
    Q_OBJECT
private slots:
    void flatCandleDirection_data();
    void flatCandleDirection();
    void narrowRisingCandlesAreSolid();
    void wicksStayHairlines_data();
    void wicksStayHairlines();
    void movingAverageGapWhereZero();
    void volumeLegendAndColours();
    void macdLegendDecimals();
    void brickLegend();
    void tooltipFlipsAtHalf();
    void tooltipEntries();
    void dateBadgeWeekday_data();
    void dateBadgeWeekday();
    void crosshairReportsCandle();
    void axisBoxesHideTheLabelsUnder_data();
    void axisBoxesHideTheLabelsUnder();
    void shortPanesKeepTheirValuesApart_data();
    void shortPanesKeepTheirValuesApart();
    void zoneLabelsStayInThePane();
    void brickCountsKeepOffTheLegend();
    void repaintTests();
    void dragRepaintsOnlyShownPanes_data();
    void dragRepaintsOnlyShownPanes();
    void screenshots_data();
    void screenshots();
};

void TstKlinePainters::flatCandleDirection_data()
{
    QTest::addColumn<double>("inc");
    QTest::addColumn<bool>("rising");
    QTest::newRow("inc 0 rises") << 0.0 << true;
    QTest::newRow("inc below 0 falls") << -0.5 << false;
}

// Open equals close here, so the body cannot tell the direction and inc decides it, with 0 counted
// as rising.
void TstKlinePainters::flatCandleDirection()
{
    QFETCH(double, inc);
    QFETCH(bool, rising);
    // One flat candle, bar width 4 (solid body 2.72 px) so the body colour can be read as is.
    auto list = makeCandleList(CandleVector{candle(10, 10, 11, 9, inc)});
    // The 54 px leave 4 px of plot beside the axis, room for the one bar.
    ChartLayout l = fixtures::layoutOf(list, 0, 1, {54, 216}, plainStyle());
    l.barWidth = 4;
    l.firstBarCenterX = 2;
    l.finish();
    const QImage img = paintMain(l);
    // Column 2 lies inside the body, which reaches from 2 − 1.36 to 2 + 1.36, so its colour is not
    // mixed with the background.
    const int y = int(l.priceToY(10));
    const QRgb body = img.pixel(2, y);
    const ChartStyle& s = *l.style;
    QVERIFY2(nearColor(body, rising ? s.riseColor : s.fallColor), qPrintable(QString::number(body, 16)));
    // Exactly one pixel tall, away from the wick.
    QCOMPARE(inkedRows(img, 1, int(l.mainTop) + 2, int(l.priceToY(9.5))), 1);
}

// Below a bar width of about 4.42 a rising body is filled. At 0.68 of the bar width the body is
// then about 3 px wide, 2.99 for 4.4, and an outline would leave hardly any inside. The candle has
// no wicks, so the pixel halfway up shows either the fill or the white of a hollow body.
void TstKlinePainters::narrowRisingCandlesAreSolid()
{
    auto list = makeCandleList(CandleVector{candle(10, 12, 12, 10, 2)});
    ChartLayout l = fixtures::layoutOf(list, 0, 1, {250, 216}, plainStyle());
    for (double w : {4.4, 20.0}) {
        l.barWidth = w;
        l.firstBarCenterX = 100;
        l.finish();
        const QImage img = paintMain(l);
        const QRgb centre = img.pixel(100, int(l.priceToY(11)));
        const bool solid = nearColor(centre, l.style->riseColor);
        QCOMPARE(solid, w < 4.42); // wide rising bodies are hollow
    }
}

// The centres are chosen off and on pixel boundaries. A line placed at such a fraction without
// snapping would spread over two columns, and the exact ink count would find it.
void TstKlinePainters::wicksStayHairlines_data()
{
    QTest::addColumn<double>("barWidth");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<double>("centre"); // the candle's centre, in logical px
    QTest::newRow("about 14 bars, the closest zoom") << 70.0 << 1.0 << 120.3;
    QTest::newRow("closest zoom on a 2x screen") << 70.0 << 2.0 << 120.3;
    QTest::newRow("wide bars on a pixel edge") << 40.0 << 1.0 << 120.5;
    QTest::newRow("ordinary bars") << 7.0 << 1.0 << 120.0;
}

// A wick must stay one logical pixel wide however wide the bar is.
void TstKlinePainters::wicksStayHairlines()
{
    QFETCH(double, barWidth);
    QFETCH(double, dpr);
    QFETCH(double, centre);
    // A rising candle whose wicks reach well above and below its body.
    auto list = makeCandleList(CandleVector{candle(10, 11, 14, 7, 1)});
    ChartLayout l = fixtures::layoutOf(list, 0, 1, {250, 216}, plainStyle());
    l.barWidth = barWidth;
    l.firstBarCenterX = centre;
    // The range is set wider than the candle's 7 to 14, so both wicks are wholly in the pane.
    l.minPrice = 6;
    l.maxPrice = 15;
    l.finish();
    const QImage img = paintMain(l, dpr);
    // One logical pixel (dpr device pixels) wide, in the upper and the lower wick alike.
    for (const double price : {13.0, 8.0}) {
        // Price 13 lies between the close 11 and the high 14, price 8 between the low 7 and the
        // open 10, so each row crosses a wick and misses the body. The factor dpr turns the row
        // into a device row.
        const int y = int(l.priceToY(price) * dpr);
        int inked = 0;
        for (int x = 0; x < img.width(); ++x)
            inked += img.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        // One inked column at dpr 1 and two at dpr 2.
        QCOMPARE(inked, int(dpr));
    }
    // Only the first data row writes the picture, so it is saved once.
    if (barWidth == 70.0 && dpr == 1.0) {
        // A close-up, as the chart shows it: hairline wicks beside wide bodies.
        ChartLayout wide = fixtures::layoutOf(fixtures::sampleCandles(14), 0, 14, {980, 420}, plainStyle());
        wide.barWidth = 70;
        wide.firstBarCenterX = 35;
        wide.finish();
        paintMain(wide).save(test::screenshotDir() + QStringLiteral("/kline_wicks_closest_zoom.png"));
    }
}

// A 0 in an average means no value, and the line must leave a gap there instead of dropping to the
// price 0 or joining up across it.
void TstKlinePainters::movingAverageGapWhereZero()
{
    CandleVector v;
    for (int i = 0; i < 20; ++i) {
        CandleData c = *candle(10, 10.2, 10.3, 9.9, 1);
        c.m250 = i < 10 ? 0 : 12; // no value on the first ten bars
        v.push_back(makeCandle(c));
    }
    ChartSettings st;
    st.showMacd = st.showBrick = st.showZxShort = st.showZxLong = st.showFvg = false;
    // Selects the one average that reads m250, so no other line can leave ink near the price 12.
    st.maMask = 128;
    ChartLayout l = fixtures::layoutOf(makeCandleList(v), 0, 20, {250, 216}, makeChartStyle(false, false, false, st));
    // Puts 12 clearly inside the range, well above the candles, whose highs are 10.3.
    l.maxPrice = 13;
    l.finish();
    const QImage img = paintMain(l);
    const int y = int(l.priceToY(12));
    bool leftInk = false, rightInk = false;
    // The 200 px plot holds 20 bars of 10 px. The line starts at the centre of bar 10, x = 105, so
    // columns 0 to 89 must be white and 120 to 189 lie on the line; the columns between are left
    // out as a margin.
    for (int x = 0; x < 90; ++x)
        leftInk |= inkedRows(img, x, y - 2, y + 2) > 0;
    for (int x = 120; x < 190; ++x)
        rightInk |= inkedRows(img, x, y - 2, y + 2) > 0;
    QVERIFY(!leftInk);
    QVERIFY(rightInk);
}

// The legend scales and rounds: 1234567 is shown in units of 10000 as 123.46, and 81.236 as 81.24.
void TstKlinePainters::volumeLegendAndColours()
{
    CandleData c = *candle(10, 11, 11, 10, 3);
    c.volume = 1234567;
    c.j = 81.236;
    c.r1 = 55.5;
    c.zl = 90;
    c.vi = 95;
    ChartSettings st;
    st.showRsi = true;
    st.showShortWashout = true;
    const ChartLayout l = fixtures::layoutOf(makeCandleList(CandleVector{makeCandle(c)}), 0, 1, {650, 616},
        makeChartStyle(false, false, false, st));
    const auto items = volumeLegendItems(l);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0].text, QStringLiteral("成交量: 123.46万"));
    QCOMPARE(items[0].color, QRgb(0xFFFF8F00)); // strong rise
    QCOMPARE(items[1].text, QStringLiteral("J: 81.24"));
    QCOMPARE(items[2].text, QStringLiteral("RSI: 55.50"));
    // The number in brackets is the distance to J: 90 − 81.236 = 8.764, shown as 8.76.
    QCOMPARE(items[3].text, QStringLiteral("ZL: 90.00 (8.76)"));
    CandleData flat = c;
    flat.inc = 0;
    // The volume bar treats 0 differently from the candle body: a flat day is grey here, while
    // flatCandleDirection expects the rising colour.
    QCOMPARE(volumeBarColor(*l.style, flat), QRgb(0xFF9E9E9E));
    flat.inc = -1;
    QCOMPARE(volumeBarColor(*l.style, flat), l.style->fallColor);
}

// The values have three decimals. The fourth item is the distance of dif from dea relative to dea:
// (0.2 − 0.1) / 0.1 is 100%. With dea at 0 there is no ratio, and a dash takes its place.
void TstKlinePainters::macdLegendDecimals()
{
    CandleData c = *candle(10, 11, 11, 10, 3);
    c.mcd = -0.12345;
    c.dif = 0.2;
    c.dea = 0;
    ChartLayout l = fixtures::layoutOf(makeCandleList(CandleVector{makeCandle(c)}), 0, 1, {650, 616},
        makeChartStyle(false, false, false, ChartSettings{}));
    auto items = macdLegendItems(l);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0].text, QStringLiteral("MACD: -0.123"));
    QCOMPARE(items[0].color, l.style->fallColor);
    QCOMPARE(items[1].text, QStringLiteral("DIF: 0.200"));
    QCOMPARE(items[2].text, QStringLiteral("DEA: 0.000"));
    QCOMPARE(items[3].text, QStringLiteral("-"));
    c.dea = 0.1;
    // A layout holds finished candles, so a changed value needs a new candle and a new layout. The
    // style is taken from the old layout before the result replaces it.
    l = fixtures::layoutOf(makeCandleList(CandleVector{makeCandle(c)}), 0, 1, {650, 616}, *l.style);
    QCOMPARE(macdLegendItems(l)[3].text, QStringLiteral("100.00%"));
    ChartSettings off;
    off.showMacd = false;
    l = fixtures::layoutOf(makeCandleList(CandleVector{makeCandle(c)}), 0, 1, {650, 616}, makeChartStyle(false, false, false, off));
    QVERIFY(macdLegendItems(l).isEmpty());
    // With the pane switched off, a value still maps to a defined place, the pane's top.
    QCOMPARE(macdToY(l, 5), l.macdTop);
}

// The legend describes the last visible bar, b, and needs the bar before it to judge the height.
void TstKlinePainters::brickLegend()
{
    CandleData a = *candle(10, 11, 11, 10, 3);
    a.zth = 3;
    CandleData b = a;
    b.zxt = 1.5;
    b.zth = 2.5;
    b.zxh = 1;
    const auto list = makeCandleList(CandleVector{makeCandle(a), makeCandle(b)});
    ChartLayout l = fixtures::layoutOf(list, 0, 2, {650, 616}, makeChartStyle(false, false, false, ChartSettings{}));
    auto items = brickLegendItems(l);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].text, QStringLiteral("砖值: 1.50"));
    QCOMPARE(items[1].text, QStringLiteral("砖高: 2.5"));
    QCOMPARE(items[2].text, QStringLiteral("砖势: 1"));
    QCOMPARE(items[0].color, QRgb(0xFFFF8F00)); // 2.5 > 3 × 2/3: a turn
    b.zxh = 0;
    b.zth = 2;
    l = fixtures::layoutOf(makeCandleList(CandleVector{makeCandle(a), makeCandle(b)}), 0, 2, {650, 616}, *l.style);
    items = brickLegendItems(l);
    QCOMPARE(items[1].text, QStringLiteral("砖高: 2.0"));
    // A zth of 2 is exactly two thirds of 3 and not above it, and zxh is 0; the first item then
    // has a fully transparent colour.
    QCOMPARE(qAlpha(items[0].color), 0);
}

// The box stands on the side away from the pointer, 4 px from the edge of the 600 px plot. Left of
// the middle it goes to the right, 600 − 120 − 4 = 476; from 300 on it goes to the left, at 4. The
// middle itself belongs to the second case, which 299.9 and 300 pin down.
void TstKlinePainters::tooltipFlipsAtHalf()
{
    ChartLayout l;
    l.size = {650, 400};
    l.finish();
    QCOMPARE(CrosshairPainter::tooltipLeft(l, 100, 120), 600.0 - 120 - 4);
    QCOMPARE(CrosshairPainter::tooltipLeft(l, 300, 120), 4.0);
    QCOMPARE(CrosshairPainter::tooltipLeft(l, 299.9, 120), 476.0);
}

// The chart key sets the decimals of the prices: two for 000001 and three for 510300. The time is
// added to the date only when the candle is not at midnight.
void TstKlinePainters::tooltipEntries()
{
    CandleData c = *candle(10, 11, 11.5, 9.5, 2.345);
    c.volume = 250000;
    c.turnover = 1.5;
    TooltipEntries e = crosshairTooltipEntries(c, QStringLiteral("000001_day"));
    QCOMPARE(e.size(), 8);
    QCOMPARE(e[0], qMakePair(QStringLiteral("日期"), QStringLiteral("2025-06-02")));
    QCOMPARE(e[1].second, QStringLiteral("2.35%"));
    QCOMPARE(e[2].second, QStringLiteral("10.00"));
    QCOMPARE(e[6].second, QStringLiteral("25.00万"));
    QCOMPARE(e[7].second, QStringLiteral("1.50%"));
    c.time = QDateTime(QDate(2025, 6, 2), QTime(9, 35)).toMSecsSinceEpoch();
    e = crosshairTooltipEntries(c, QStringLiteral("510300_day"));
    QCOMPARE(e[0].second, QStringLiteral("2025-06-02 09:35"));
    QCOMPARE(e[2].second, QStringLiteral("10.000"));
}

void TstKlinePainters::dateBadgeWeekday_data()
{
    // Sunday and Monday are the two ends of Qt's numbering, 7 and 1, where a table of weekday
    // names is most easily off by one; Saturday checks the place next to Sunday.
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("text");
    QTest::newRow("sunday") << QDate(2025, 6, 1) << "2025年06月01日 星期日";
    QTest::newRow("monday") << QDate(2025, 6, 2) << "2025年06月02日 星期一";
    QTest::newRow("saturday") << QDate(2025, 6, 7) << "2025年06月07日 星期六";
}

void TstKlinePainters::dateBadgeWeekday()
{
    QFETCH(QDate, day);
    QFETCH(QString, text);
    QCOMPARE(crosshairDateBadgeText(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch()), text);
}

// The report is sent from paint() itself, so the list is complete after the three calls. The index
// counts in the whole series: the sixth visible bar of a layout that starts at 100 is 105.
void TstKlinePainters::crosshairReportsCandle()
{
    const CandleList all = fixtures::sampleCandles(300);
    const ChartLayout l = fixtures::layoutOf(all, 100, 120, {650, 616}, makeChartStyle(false, false, false, ChartSettings{}));
    // Raw pointers are enough for comparing, since the series in this function keeps the candles
    // alive.
    QList<QPair<const CandleData*, int>> reports;
    CrosshairPainter cross([](const CandleData& c) { return crosshairTooltipEntries(c, {}); },
        [&reports](CandlePtr c, int i) { reports.append({c.get(), i}); });
    QImage img(650, 616, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    const double x = 5 * l.barWidth + l.firstBarCenterX;
    cross.paint(p, l.withPointer({x, 100}));
    cross.paint(p, l.withPointer({l.plotWidth + 1, 100})); // over the axis: nothing, no report
    cross.paint(p, l);                                      // off: (none, -1)
    p.end();
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0].first, (*all)[105].get());
    QCOMPARE(reports[0].second, 105);
    QCOMPARE(reports[1].first, nullptr);
    QCOMPARE(reports[1].second, -1);
}

void TstKlinePainters::axisBoxesHideTheLabelsUnder_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("bar"); // the crosshair's bar among the visible ones
    QTest::newRow("light") << false << 84;
    QTest::newRow("dark") << true << 84;
    QTest::newRow("light, another bar") << false << 30;
}

void TstKlinePainters::axisBoxesHideTheLabelsUnder()
{
    QFETCH(bool, dark);
    QFETCH(int, bar);
    // The same chart under two sets of tick and date labels, with the crosshair's high, low and
    // close boxes and its date badge over them: wherever a box lies, the labels below it must not
    // show, so the two pictures agree there.
    const CandleList all = fixtures::sampleCandles(400);
    const ChartLayout l = fixtures::layoutOf(all, 280, 120, {1000, 600}, makeChartStyle(dark, false, false, ChartSettings{}));
    const ThemeTokens tokens = ThemeTokens::make(dark, ThemeScheme::Standard);
    // Placed on the centre of the bar. Bar 84 of a layout that starts at 280 is candle 364.
    const QPointF pointer(l.firstBarCenterX + bar * l.barWidth, 200);
    auto cross = std::make_shared<const CrosshairPainter>(
        [](const CandleData& c) { return crosshairTooltipEntries(c, QStringLiteral("600519_101")); }, CrosshairPainter::Report{});
    // Draws the chart, the overlay or both. The digit is repeated six times for each date and
    // price label, so two digits give pictures that differ just where labels are. The overlay
    // alone is drawn on a transparent ground, so its alpha shows what it covers.
    const auto render = [&](const QString& digit, bool withOverlay, bool withChart) {
        QImage img(1000, 600, QImage::Format_ARGB32_Premultiplied);
        img.fill(withChart ? tokens.pageBackground : QColor(Qt::transparent));
        QPainter p(&img);
        if (withChart) {
            KlineCompositePainter composite(nullptr, l, [digit](const CandleData&) { return QString(6, digit.front()); },
                [digit](double) { return QString(6, digit.front()); }, {}, {}, {});
            composite.paint(p);
        }
        if (withOverlay)
            KlineOverlayPainter(l, true, pointer, cross).paint(p);
        p.end();
        return img;
    };
    const QImage overlay = render(QStringLiteral("0"), true, false);
    const QImage a = render(QStringLiteral("8"), true, true), b = render(QStringLiteral("1"), true, true);
    const QImage bareA = render(QStringLiteral("8"), false, true), bareB = render(QStringLiteral("1"), false, true);
    // Inside a box: covered by the overlay with all eight neighbours too (no antialiased edge),
    // on the price axis or in the date band.
    const auto insideBox = [&](int x, int y) {
        // Looks at the axis and the date band only, and leaves out the outermost pixels because
        // the neighbours are read too.
        if (!(x >= l.plotWidth - 2 || y >= l.plotHeight) || x < 1 || y < 1 || x >= 999 || y >= 599)
            return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (qAlpha(overlay.pixel(x + dx, y + dy)) == 0)
                    return false;
        return true;
    };
    int labelsUnderBoxes = 0, showingThrough = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) {
            if (!insideBox(x, y))
                continue;
            labelsUnderBoxes += bareA.pixel(x, y) != bareB.pixel(x, y);
            showingThrough += a.pixel(x, y) != b.pixel(x, y);
        }
    // Without this check the test would pass when no label happens to lie under a box. The
    // pictures without the overlay must differ inside a box for the comparison to mean something.
    QVERIFY2(labelsUnderBoxes > 0, "no label lies under a box: the case is not tested");
    QCOMPARE(showingThrough, 0);
    // Nor does a tick label wider than a box's text stick out beside it: in the rows well inside a
    // price-axis box (clear of its rounded corners) the axis reads the same under either labels.
    const int axisLeft = int(l.plotWidth) + 1;
    int boxRows = 0, besideBoxes = 0;
    // Starts 4 rows in and ends 4 rows early, so that the rows read above and below stay within
    // the plot's height.
    for (int y = 4; y < int(l.plotHeight) - 4; ++y) {
        bool inside = true;
        // A row counts when the overlay is fully opaque at the axis edge from 4 rows above to 4
        // rows below, which keeps the rounded corners out.
        for (int dy = -4; dy <= 4 && inside; ++dy)
            inside = qAlpha(overlay.pixel(axisLeft, y + dy)) == 255;
        if (!inside)
            continue;
        ++boxRows;
        for (int x = axisLeft; x < 1000; ++x)
            besideBoxes += a.pixel(x, y) != b.pixel(x, y);
    }
    QVERIFY(boxRows > 0);
    QCOMPARE(besideBoxes, 0);
    // The third data row is light as well and would overwrite the first one's file.
    if (bar == 84)
        a.save(test::screenshotDir() + QStringLiteral("/kline_axis_boxes_%1.png").arg(dark ? "dark" : "light"));
}

void TstKlinePainters::dragRepaintsOnlyShownPanes_data()
{
    QTest::addColumn<bool>("brickShown");
    QTest::newRow("brick pane hidden") << false;
    QTest::newRow("brick pane shown") << true;
}

// A drag frame whose only new value range is the brick pane's: across the plot in the pane's
// rows when it is shown; when it is hidden (no rows), only the columns the move uncovers.
void TstKlinePainters::dragRepaintsOnlyShownPanes()
{
    // The test asks which parts of the last frame can be reused, without painting anything.
    QFETCH(bool, brickShown);
    const CandleList all = fixtures::sampleCandles(300);
    ChartSettings settings;
    settings.showBrick = brickShown;
    const ChartStyle style = makeChartStyle(false, false, false, settings);
    const ChartLayout before = fixtures::layoutOf(all, 100, 120, {650, 616}, style);
    ChartLayout after = before;
    // The offset falls by 3 and the first centre moves right by 3: the same picture, shifted by 3
    // px. The brick range is the one other change, made on a copy so that nothing else differs
    // between the frames.
    after.scrollOffset -= 3;
    after.firstBarCenterX += 3;
    after.minBrick -= 1;
    after.maxBrick += 1;
    KlineCompositePainter a(nullptr, before, {}, {}, {}, {}, {});
    KlineCompositePainter b(nullptr, after, {}, {}, {}, {}, {});
    const auto reuse = b.reuseOf(a, 1);
    // Must come first, as the result is dereferenced below and may hold nothing.
    QVERIFY(reuse);
    QCOMPARE(reuse->dx, 3.0);
    const bool acrossThePlot = std::any_of(reuse->areas.begin(), reuse->areas.end(),
        [&](const QRectF& r) { return r.left() <= 0 && r.right() >= after.plotWidth; });
    // An area counts as across when it reaches from the left edge to the end of the plot; the
    // strip uncovered by a shift of 3 px does not. The axis column follows the same rule, since
    // new values in a shown pane need new labels.
    QCOMPARE(acrossThePlot, brickShown);
    QCOMPARE(reuse->axisColumn, brickShown);
}

void TstKlinePainters::shortPanesKeepTheirValuesApart_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("tall") << 600;
    QTest::newRow("review box") << 300;
    QTest::newRow("small window") << 220;
}

void TstKlinePainters::shortPanesKeepTheirValuesApart()
{
    QFETCH(int, height);
    // The values over the price axis, read off the picture: each run of inked rows in the axis
    // column is one value; two values written over each other make a run taller than one text,
    // and a value that strays out of its pane crosses the pane's edge.
    const CandleList all = fixtures::sampleCandles(200);
    const ChartLayout l = fixtures::layoutOf(all, 80, 120, {900, double(height)}, makeChartStyle(false, false, false, ChartSettings{}));
    QImage img(900, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        // The painter lives in its own block and has finished with the image before the pixels are
        // read.
        QPainter p(&img);
        KlineCompositePainter(nullptr, l, [](const CandleData&) { return QStringLiteral("0"); },
                              [](double v) { return formatFixed(v, 2); }, {}, {}, {})
            .paint(p);
    }
    // Measured with the style's own axis font, so the limits below follow the font in use.
    const double textHeight = layoutText(QStringLiteral("0.00"), l.style->axisLabelStyle)->height();
    // Starts a few pixels into the axis column, clear of the plot's right edge.
    const int left = int(l.plotWidth) + 6;
    auto inked = [&](int y) {
        for (int x = left; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return true;
        return false;
    };
    struct Pane {
        const char* name;
        double top, bottom;
    };
    const Pane panes[] = {{"volume", l.volumeTop, l.volumeTop + l.volumeHeight},
                          {"macd", l.macdTop, l.macdTop + l.macdHeight},
                          {"brick", l.brickTop, l.brickTop + l.brickHeight}};
    for (const Pane& pane : panes) {
        QVERIFY2(pane.bottom > pane.top, pane.name);
        int runs = 0;
        // A value of the pane above may reach over the edge: its run is that pane's.
        int from = int(std::ceil(pane.top));
        // Passes over a run that is already under way at the first row of the pane. It is not
        // counted, which is why a single run is enough further down.
        while (from < int(pane.bottom) && inked(from))
            ++from;
        for (int y = from; y < int(pane.bottom); ++y) {
            if (!inked(y))
                continue;
            int end = y;
            while (end + 1 < img.height() && inked(end + 1))
                ++end;
            // Two pixels of tolerance are left for rounding. Two overlapping values would form one
            // run clearly taller than that.
            QVERIFY2(end - y + 1 <= textHeight + 2, qPrintable(QStringLiteral("%1: values over each other at %2..%3").arg(pane.name).arg(y).arg(end)));
            QVERIFY2(end < pane.bottom + 0.5, qPrintable(QStringLiteral("%1: a value past the pane's bottom at %2").arg(pane.name).arg(end)));
            ++runs;
            // Goes on after this run, so each one is counted once.
            y = end;
        }
        // At least the high and the low; all three where there is room for them.
        QVERIFY2(runs >= 1 && runs <= 3, qPrintable(QStringLiteral("%1: %2 values").arg(pane.name).arg(runs)));
        // Three values are required once the pane has 20 px and four text heights: with a text of
        // 12 px that is 68 px.
        if (pane.bottom - pane.top - 20 >= 4 * textHeight)
            QCOMPARE(runs, 3);
    }
    img.save(test::screenshotDir() + QStringLiteral("/kline_short_panes_%1.png").arg(height));
}

// A label is placed at the visible part of its zone and must fit between the pane's edges, or be
// left out.
void TstKlinePainters::zoneLabelsStayInThePane()
{
    const CandleList all = fixtures::sampleCandles(200);
    ChartLayout l = fixtures::layoutOf(all, 80, 120, {900, 300}, makeChartStyle(false, false, false, ChartSettings{}));
    // The zones are placed as shares of the price range, so they keep their position relative to
    // the pane whatever prices the fixture produces. The first shows 1% of the range above the low
    // edge, the second 1% below the high edge.
    const double span = l.maxPrice - l.minPrice;
    // A zone just over the low edge, one through the high edge, one wholly under the pane.
    auto zones = std::make_shared<FvgZoneVector>();
    const auto zone = [](int k2, bool support, double top, double bottom) {
        FvgZone z;
        z.k2 = k2;
        z.isSupport = support;
        z.top = top;
        z.bottom = bottom;
        return z;
    };
    zones->push_back(zone(100, true, l.minPrice + 0.01 * span, l.minPrice - 0.05 * span));
    zones->push_back(zone(140, false, l.maxPrice + 0.05 * span, l.maxPrice - 0.01 * span));
    zones->push_back(zone(170, true, l.minPrice - 0.2 * span, l.minPrice - 0.3 * span));
    l.fvgZones = zones;
    const double top = ChartLayout::kMainTop, bottom = top + l.mainHeight;
    const FvgZonePlan plan = planFvgZones(l);
    // The zone outside the pane keeps its item in the plan, without boxes, so items and zones
    // still match by index.
    QCOMPARE(int(plan.items.size()), 3);
    for (const FvgZonePlan::Item& item : plan.items)
        for (const auto& box : {item.box1, item.box2})
            QVERIFY2(!box || (box->top() >= top && box->bottom() <= bottom),
                     qPrintable(QStringLiteral("zone %1: a label at %2..%3").arg(item.zone).arg(box->top()).arg(box->bottom())));
    QVERIFY(plan.items[0].box1 && plan.items[1].box1);
    QVERIFY(!plan.items[2].box1 && !plan.items[2].box2);
    // A marker box where the first zone's label would stand: the label gives way.
    const QRectF marker = *plan.items[0].box1;
    // The taken areas are passed as a pointer and a count. Using the first label's own rectangle
    // as the marker makes sure they collide; the second label is far away and stays.
    const FvgZonePlan under = planFvgZones(l, &marker, 1);
    QVERIFY(!under.items[0].box1);
    QVERIFY(under.items[1].box1);
}

void TstKlinePainters::brickCountsKeepOffTheLegend()
{
    // Bricks that rise to the pane's high, four in a row at the end: the count over the last one
    // would stand in the legend row.
    CandleVector v;
    for (int k = 0; k < 12; ++k) {
        CandleData c = *candle(10, 11, 11, 10, 3);
        c.zxt = k;
        c.zth = 1;
        // The count is 1 for the first eight bars and then runs 1, 2, 3, 4, so the last bar, which
        // is also the highest at zxt 11, completes the four.
        c.zxh = k < 8 ? 1 : k - 7;
        v.push_back(makeCandle(c));
    }
    const auto list = makeCandleList(std::move(v));
    const auto paintBricks = [&list](bool counts) {
        ChartSettings settings;
        // The only difference between the two pictures, so any pixel that differs belongs to the
        // counts.
        settings.brick4x4 = counts;
        const ChartLayout l = fixtures::layoutOf(list, 0, 12, {650, 300}, makeChartStyle(false, false, false, settings));
        QImage img(650, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.translate(l.firstBarCenterX, 0);
        BrickPaneLayer layer;
        for (int i = 0; i < 12; ++i)
            layer.paintCandle(p, l, i);
        return std::pair{img, l};
    };
    const auto [img, l] = paintBricks(true);
    // Makes sure the pane is tall enough to have room below the 18 rows checked for the legend.
    QVERIFY(l.brickHeight > 40);
    for (int y = int(l.brickTop); y < int(l.brickTop) + 18; ++y)
        for (int x = 0; x < img.width(); ++x)
            QVERIFY2(img.pixel(x, y) == qRgb(255, 255, 255), qPrintable(QStringLiteral("ink in the legend row at %1,%2").arg(x).arg(y)));
    // The count is written all the same (under its brick).
    QVERIFY(img != paintBricks(false).first);
}

// Painters are rebuilt often, so shouldRepaint has to compare contents: comparing pointers would
// repaint for each rebuilt style or list. The callbacks are left empty because nothing is painted
// here.
void TstKlinePainters::repaintTests()
{
    const CandleList all = fixtures::sampleCandles(300);
    const ChartStyle style = makeChartStyle(false, false, false, ChartSettings{});
    const ChartLayout l = fixtures::layoutOf(all, 100, 120, {650, 616}, style);
    KlineCompositePainter a(nullptr, l, {}, {}, {}, {}, {});
    KlineCompositePainter same(nullptr, l, {}, {}, {}, {}, {});
    QVERIFY(!same.shouldRepaint(a));
    // An equal style rebuilt anew does not repaint; another style does.
    ChartLayout rebuilt = l;
    rebuilt.style = std::make_shared<const ChartStyle>(makeChartStyle(false, false, false, ChartSettings{}));
    QVERIFY(!KlineCompositePainter(nullptr, rebuilt, {}, {}, {}, {}, {}).shouldRepaint(a));
    ChartLayout dark = l;
    dark.style = std::make_shared<const ChartStyle>(makeChartStyle(true, false, false, ChartSettings{}));
    QVERIFY(KlineCompositePainter(nullptr, dark, {}, {}, {}, {}, {}).shouldRepaint(a));
    // Equal marker lists compare by value.
    TradeMarker m;
    m.date = QStringLiteral("2025-01-02");
    m.price = 10;
    m.label = QStringLiteral("买入");
    m.kind = QStringLiteral("buy");
    // Two lists with equal contents at different addresses.
    auto m1 = std::make_shared<const QList<TradeMarker>>(QList<TradeMarker>{m});
    auto m2 = std::make_shared<const QList<TradeMarker>>(QList<TradeMarker>{m});
    KlineCompositePainter withM1(nullptr, l, {}, {}, {}, m1, {});
    QVERIFY(!KlineCompositePainter(nullptr, l, {}, {}, {}, m2, {}).shouldRepaint(withM1));
    QVERIFY(withM1.shouldRepaint(a));

    // The overlay: crosshair moves repaint it, the composite never sees the crosshair.
    auto cross = std::make_shared<const CrosshairPainter>(CrosshairPainter::EntriesOf{}, CrosshairPainter::Report{});
    // The overlay compares whether the crosshair is on and where it is. The last two checks
    // rebuild an equal painter, which must not repaint.
    KlineOverlayPainter off(l, false, std::nullopt, cross);
    KlineOverlayPainter on1(l, true, QPointF(100, 100), cross);
    KlineOverlayPainter on2(l, true, QPointF(120, 100), cross);
    QVERIFY(on1.shouldRepaint(off));
    QVERIFY(on2.shouldRepaint(on1));
    QVERIFY(!KlineOverlayPainter(l, true, QPointF(120, 100), cross).shouldRepaint(on2));
    QVERIFY(!KlineOverlayPainter(l, false, std::nullopt, cross).shouldRepaint(off));
}

void TstKlinePainters::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<double>("dpr");
    // The row names become the file names of the pictures, so they have to be distinct and usable
    // in a path.
    QTest::newRow("light") << false << int(ThemeScheme::Standard) << 2.0;
    QTest::newRow("dark") << true << int(ThemeScheme::Standard) << 2.0;
    QTest::newRow("cyberpunk") << true << int(ThemeScheme::Cyberpunk) << 1.0;
}

// The composite is painted first and the overlay on top of it with the same painter, in the order
// the chart stacks them. Sizes are given in logical pixels; the image has dpr times as many.
void TstKlinePainters::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(int, scheme);
    QFETCH(double, dpr);
    const CandleList all = fixtures::sampleCandles(400);
    ChartSettings st;
    st.maMask = 1 | 4 | 16;
    st.showRsi = true;
    st.showHistoryFvg = true;
    const ChartStyle style = makeChartStyle(dark, false, false, st);
    const QSizeF size(1000, 600);
    const ChartLayout l = fixtures::layoutOf(all, 280, 120, size, style);
    const ThemeTokens tokens = ThemeTokens::make(dark, ThemeScheme(scheme));

    QImage img(QSize(int(size.width() * dpr), int(size.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(tokens.pageBackground);
    QPainter p(&img);
    KlineCompositePainter composite(nullptr, l,
        [](const CandleData& c) { return QDateTime::fromMSecsSinceEpoch(c.time).toString(QStringLiteral("yyMMdd")); },
        [](double v) { return formatPrice(v, 2); }, {}, {}, {});
    composite.paint(p);
    auto cross = std::make_shared<const CrosshairPainter>(
        [](const CandleData& c) { return crosshairTooltipEntries(c, QStringLiteral("600519_day")); },
        CrosshairPainter::Report{});
    KlineOverlayPainter overlay(l, true, QPointF(l.firstBarCenterX + 84 * l.barWidth, 200), cross);
    overlay.paint(p);
    p.end();
    // Saving an image does not create its folder.
    QDir().mkpath(test::screenshotDir());
    const QString path = test::screenshotDir() + QStringLiteral("/kline_painters_%1.png").arg(QTest::currentDataTag());
    QVERIFY(img.save(path));
    // Something was drawn across the plot (not only the background).
    QImage blank(img.size(), img.format());
    // The blank has the same format and fill, so equal pixels mean untouched background.
    blank.fill(tokens.pageBackground);
    int changed = 0, samples = 0;
    // Samples each fifth pixel in both directions and asks for more than a twentieth changed. At
    // dpr 2 that is 400 × 240 = 96000 samples, of which more than 4800 must differ.
    for (int y = 0; y < img.height(); y += 5)
        for (int x = 0; x < img.width(); x += 5, ++samples)
            changed += img.pixel(x, y) != blank.pixel(x, y);
    QVERIFY2(changed > samples / 20, qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(samples)));
}

QTEST_MAIN(TstKlinePainters)
#include "tst_kline_painters.moc"
