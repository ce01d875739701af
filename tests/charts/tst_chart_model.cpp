// Candles, the chart layout's pane geometry and coordinates, the style record's equality and
// hash, and the shared drawing operations.
#include "charts/candle_data.h"
#include "charts/chart_layout.h"
#include "charts/chart_math.h"
#include "charts/chart_style.h"
#include "charts/moving_average_line.h"
#include "charts/ui/chart_drawing.h"
#include "config/signal_tags.h"
#include "store/user_data.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QtTest>
#include <cmath>

using namespace tavo;

namespace {

// Builds a finished layout for a style. The default size of 650 x 616 leaves a plot of 600 x 600,
// which keeps the pane heights expected below round.
ChartLayout layoutWith(const ChartStyle& style, QSizeF size = {650, 616})
{
    ChartLayout l;
    l.style = std::make_shared<const ChartStyle>(style);
    l.size = size;
    l.barWidth = 10;
    // finish() derives the plot and pane geometry from the fields set above, so it comes last.
    l.finish();
    return l;
}

// Counts the dashes a pen drew along a horizontal line of an image.
int countRuns(const QImage& img, int y)
{
    // A run is counted at its first inked pixel, where the previous pixel was clear, so the image
    // must start out transparent.
    int runs = 0;
    bool in = false;
    for (int x = 0; x < img.width(); ++x) {
        const bool on = qAlpha(img.pixel(x, y)) > 0;
        if (on && !in)
            ++runs;
        in = on;
    }
    return runs;
}

} // namespace

class TstChartModel : public QObject {
    Q_OBJECT
private slots:
    void paneGeometry_data();
    void paneGeometry();
    void zeroHeightPaneTakesNoSpace();
    void priceSpanAndNonFinite();
    void indexAtXAndGlobalIndex();
    void lerpMovesOnlyRanges();
    void dashedLineSegments();
    void dateTexts_data();
    void dateTexts();
    void tagBitsAndDebugText();
    void styleEquality();
    void styleColours();
    void styleFromUserData();
    void textCacheEvictsLeastRecent();
    void safeClampInvertedBounds();
};

void TstChartModel::paneGeometry_data()
{
    QTest::addColumn<double>("oscRatio");
    QTest::addColumn<bool>("macd");
    QTest::addColumn<bool>("brick");
    QTest::addColumn<double>("volumeH");
    QTest::addColumn<double>("macdH");
    QTest::addColumn<double>("brickH");
    // plot height 600; factors 0.2 for MACD and brick.
    QTest::newRow("volume only") << 0.0 << false << false << 150.0 << 0.0 << 0.0;
    // Volume takes a quarter of the 600 px (150) and MACD 0.2 of it (120), which leaves 600 - 150
    // - 120 - 32 = 298 for the main pane.
    QTest::newRow("2 panes: volume + macd") << 0.0 << true << false << 150.0 << 120.0 << 0.0;
    // With three panes each is held to 0.15 of the plot: 600 x 0.15 = 90, for volume as well as
    // for MACD and brick.
    QTest::newRow("3 panes capped") << 0.0 << true << true << 90.0 << 90.0 << 90.0;
    // The oscillator asks for 0.1, below the cap, and gets its 60 px; the main pane keeps 600 - 3
    // x 90 - 60 - 32 = 238.
    QTest::newRow("4 panes capped") << 0.1 << true << true << 90.0 << 90.0 << 90.0;
}

void TstChartModel::paneGeometry()
{
    QFETCH(double, oscRatio);
    QFETCH(bool, macd);
    QFETCH(bool, brick);
    QFETCH(double, volumeH);
    QFETCH(double, macdH);
    QFETCH(double, brickH);
    ChartStyle s;
    s.oscillatorPaneRatio = oscRatio;
    s.showMacd = macd;
    s.showBrick = brick;
    const ChartLayout l = layoutWith(s);
    QCOMPARE(l.plotWidth, 600.0);
    QCOMPARE(l.plotHeight, 600.0);
    QCOMPARE(l.volumeHeight, volumeH);
    QCOMPARE(l.macdHeight, macdH);
    QCOMPARE(l.brickHeight, brickH);
    const double oscH = oscRatio > 0 ? 600 * std::min(oscRatio, 0.15) : 0;
    QCOMPARE(l.oscillatorHeight, oscH);
    QCOMPARE(l.mainTop, 32.0);
    // The main pane gets what the others leave, less the 32 px above it. With volume only that is
    // 600 - 150 - 32 = 418.
    QCOMPARE(l.mainHeight, 600 - volumeH - oscH - macdH - brickH - 32);
    QCOMPARE(l.volumeTop, 32 + l.mainHeight);
    // The top is checked only for a pane that is shown, because a hidden one reports 0 instead of
    // its place in the stack. The order from the top is volume, oscillator, MACD, brick.
    if (macd)
        QCOMPARE(l.macdTop, l.volumeTop + volumeH + oscH);
    if (brick)
        QCOMPARE(l.brickTop, 32 + l.mainHeight + volumeH + oscH + macdH);
}

void TstChartModel::zeroHeightPaneTakesNoSpace()
{
    ChartStyle s;
    s.showMacd = false;
    s.showBrick = true;
    const ChartLayout l = layoutWith(s);
    QCOMPARE(l.macdTop, 0.0);
    QCOMPARE(l.oscillatorTop, 0.0);
    // Brick follows volume directly. Its place must come from the heights, since the tops of the
    // two hidden panes are 0 and say nothing about the stack.
    QCOMPARE(l.brickTop, l.volumeTop + l.volumeHeight);
}

void TstChartModel::priceSpanAndNonFinite()
{
    ChartLayout l;
    l.size = {650, 616};
    l.maxPrice = 10;
    l.minPrice = 10;
    l.finish();
    // Equal bounds would make the span 0 and the price scale would divide by it, so the span falls
    // back to 1.
    QCOMPARE(l.priceSpan, 1.0);
    // Price 10 is the maximum and lies on the top edge of the main pane; NaN and infinity are sent
    // to that edge too, so no non-finite coordinate reaches a painter.
    QCOMPARE(l.priceToY(10), 32.0);
    QCOMPARE(l.priceToY(NAN), 32.0);
    QCOMPARE(l.priceToY(INFINITY), 32.0);
    QCOMPARE(l.volumeToY(NAN), l.volumeTop);
    l.maxPrice = 20;
    // The span is derived, so a changed bound takes effect only after another finish(). Price 10
    // is now the minimum and drops to the bottom edge.
    l.finish();
    QCOMPARE(l.priceToY(10), 32 + l.mainHeight);
    QCOMPARE(l.priceText(12.345), QStringLiteral("12.35"));
    // The number of decimals is read when the text is made, so this change needs no finish().
    l.decimals = 3;
    QCOMPARE(l.priceText(1.5), QStringLiteral("1.500"));
}

void TstChartModel::indexAtXAndGlobalIndex()
{
    // Bar width 10 and a scroll of 15 px: the first visible bar is series bar 1, centred at x 0.
    ChartLayout l;
    l.size = {650, 616};
    l.barWidth = 10;
    l.scrollOffset = 15;
    l.firstIndex = 1;
    // Half a bar minus the part of the first visible bar that is scrolled away: 5 - (15 - 10) = 0.
    l.firstBarCenterX = 10 / 2.0 - (15 - 1 * 10);
    l.finish();
    QCOMPARE(l.firstBarCenterX, 0.0);
    // Centred at 0 and 10 px wide, the first bar reaches to x 5, so x 3 still hits it and x 6 hits
    // the next one.
    QCOMPARE(l.indexAtX(3), 0);
    QCOMPARE(l.indexAtX(6), 1);
    // The whole-series index is the first visible index plus the visible one.
    QCOMPARE(l.globalIndexAtX(3), 1);
    QCOMPARE(l.globalIndexAtX(6), 2);
    ChartLayout none;
    none.finish();
    // A layout left at its defaults answers -1, so callers must test the index before using it.
    QCOMPARE(none.indexAtX(5), -1);
}

void TstChartModel::lerpMovesOnlyRanges()
{
    ChartLayout a;
    a.size = {650, 616};
    a.minPrice = 0;
    a.maxPrice = 10;
    a.barWidth = 4;
    a.finish();
    ChartLayout b = a;
    b.minPrice = 10;
    b.maxPrice = 20;
    b.barWidth = 8;
    b.firstIndex = 7;
    b.maxJ = NAN;
    b.finish();
    a.maxJ = 50;
    const ChartLayout m = ChartLayout::lerp(a, b, 0.5);
    // Halfway from 0..10 to 10..20 is 5..15. Bar width and first index are not blended: they jump
    // to the target's 8 and 7 at once, so bars and indices agree during the whole animation.
    QCOMPARE(m.minPrice, 5.0);
    QCOMPARE(m.maxPrice, 15.0);
    QCOMPARE(m.barWidth, 8.0);
    QCOMPARE(m.firstIndex, 7);
    QVERIFY(std::isnan(m.maxJ)); // NaN bound takes the target's value
    // The span has to fit the blended bounds, 15 - 5, or priceToY() would scale wrongly between
    // the two layouts.
    QCOMPARE(m.priceSpan, 10.0);
    QCOMPARE(ChartLayout::lerp(a, b, 1).minPrice, 10.0);
    QCOMPARE(ChartLayout::lerp(a, b, 0).minPrice, 0.0);
}

void TstChartModel::dashedLineSegments()
{
    QImage img(40, 5, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        // A 1 px pen centred at y 2.5 covers exactly pixel row 2, the row that countRuns() reads.
        drawDashedLine(p, {0, 2.5}, {20, 2.5}, QPen(Qt::black, 1));
    }
    // Only whole steps of 7 px are drawn: two of them reach x 14 and the remaining 6 px stay
    // empty.
    QCOMPARE(countRuns(img, 2), 2); // floor(20 / 7)
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        drawDashedSegment(p, {0, 2.5}, {20, 2.5}, QPen(Qt::black, 1), 5, 3.5);
    }
    // Here the step is 5 + 3.5 = 8.5 px, and a dash that does not fit is cut at the end point, not
    // dropped.
    QCOMPARE(countRuns(img, 2), 3); // 0-5, 8.5-13.5, 17-20 (cut)
}

void TstChartModel::dateTexts_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("expected");
    // Midnight in local time, so a date derived from the time field is expected in the local zone
    // as well.
    const qint64 t = QDateTime(QDate(2024, 3, 8), QTime(0, 0)).toMSecsSinceEpoch();
    QTest::newRow("plain") << "2024-03-08" << t << "2024-03-08";
    QTest::newRow("with time") << "2024-03-08 15:00:00" << t << "2024-03-08";
    QTest::newRow("compact digits") << "20240308" << t << "2024-03-08";
    // Without a date text the day comes from the time field.
    QTest::newRow("empty") << "" << t << "2024-03-08";
}

void TstChartModel::dateTexts()
{
    QFETCH(QString, date);
    QFETCH(qint64, time);
    QFETCH(QString, expected);
    CandleData c;
    c.date = date;
    c.time = time;
    QCOMPARE(c.dateText(), expected);
}

void TstChartModel::tagBitsAndDebugText()
{
    CandleData c;
    c.tag = 1 | 32 | 4096;
    QCOMPARE(c.tagBits(), (QList<int>{1, 32, 4096}));
    QVERIFY(splitTagMaskBits(0).isEmpty());
    c.time = 1700000000000;
    c.close = 12.5;
    QCOMPARE(c.debugText(), QStringLiteral("<CandleData (1700000000000: 12.5)>"));
    // A moving average that was never set is absent, not 0.
    QVERIFY(!c.movingAverage(7).has_value());
    QCOMPARE(movingAverageLines().size(), size_t(8));
    QCOMPARE(movingAverageLines()[7].period, 250);
    // The mask bit follows from the place in the table: 1 << 7 = 128 for the last entry.
    QCOMPARE(movingAverageLines()[7].maskBit, 128);
}

void TstChartModel::styleEquality()
{
    ChartSettings st;
    const ChartStyle a = makeChartStyle(true, false, false, st);
    const ChartStyle b = makeChartStyle(true, false, false, st);
    QVERIFY(a == b); // new trend-line paints do not matter
    QCOMPARE(qHash(a), qHash(b));

    ChartSettings reordered = st;
    // The same bits as in the default settings but in another order; neither equality nor the hash
    // may depend on it.
    reordered.hiddenTagBits = {8, 1, 4};
    const ChartStyle c = makeChartStyle(true, false, false, reordered);
    QVERIFY(a == c);
    QCOMPARE(qHash(a), qHash(c));

    ChartSettings nullPulse = st;
    nullPulse.showPulseAnimation = std::nullopt;
    ChartSettings truePulse = st;
    truePulse.showPulseAnimation = true;
    const ChartStyle n = makeChartStyle(true, false, false, nullPulse);
    const ChartStyle t = makeChartStyle(true, false, false, truePulse);
    // An unset pulse choice counts as true. The default settings differ from both, so their choice
    // is false.
    QVERIFY(n == t);
    QCOMPARE(qHash(n), qHash(t));
    QVERIFY(!(n == a));

    ChartSettings otherTags = st;
    otherTags.hiddenTagBits = {1, 4};
    QVERIFY(!(a == makeChartStyle(true, false, false, otherTags)));
    QVERIFY(!(a == makeChartStyle(false, false, false, st)));
}

void TstChartModel::styleColours()
{
    const ChartSettings st;
    // The second argument swaps the rise and fall colours. The third gives falling bars a colour
    // of their own, and the first selects its shade.
    const ChartStyle redUp = makeChartStyle(false, false, false, st);
    QCOMPARE(redUp.riseColor, QRgb(0xFFF44336));
    QCOMPARE(redUp.fallColor, QRgb(0xFF4CAF50));
    const ChartStyle greenUp = makeChartStyle(false, true, false, st);
    QCOMPARE(greenUp.riseColor, QRgb(0xFF4CAF50));
    QCOMPARE(greenUp.fallColor, QRgb(0xFFF44336));
    // The fill is the rise colour at one fifth opacity: 51 of 255.
    QCOMPARE(greenUp.riseFillColor, qRgba(0x4C, 0xAF, 0x50, 51));
    const ChartStyle blind = makeChartStyle(true, false, true, st);
    QCOMPARE(blind.riseColor, QRgb(0xFFF44336));
    QCOMPARE(blind.fallColor, QRgb(0xFF90A4AE));
    QCOMPARE(makeChartStyle(false, false, true, st).fallColor, QRgb(0xFF78909C));
    QCOMPARE(blind.gridColor, QRgb(0xFF616161));
    QCOMPARE(redUp.tooltipTextStyle.color, QRgb(0xB3FFFFFF));
}

void TstChartModel::styleFromUserData()
{
    // UserData holds static fields that outlive a case, so the comparison starts from the
    // defaults.
    UserData::resetToDefaults();
    const ChartStyle before = buildChartStyle();
    QVERIFY(before == buildChartStyle());
    UserData::showMacd = false;
    UserData::enabledMaMask = 4;
    UserData::priceColorMode = QStringLiteral("green_up");
    UserData::hiddenTags = {2};
    const ChartStyle after = buildChartStyle();
    QVERIFY(!after.showMacd);
    QCOMPARE(after.maMask, 4);
    QCOMPARE(after.riseColor, QRgb(0xFF4CAF50));
    QCOMPARE(after.hiddenTagBits, QList<int>{2});
    QVERIFY(!(after == before));
    UserData::resetToDefaults();
}

void TstChartModel::textCacheEvictsLeastRecent()
{
    auto& cache = TextLayoutCache::instance();
    cache.clear();
    const ChartTextStyle style{12, 0xFF000000};
    const auto first = layoutText(QStringLiteral("t0"), style);
    // Adds t1 to t383, which together with t0 fills the cache to its limit of 384.
    for (int i = 1; i < 384; ++i)
        layoutText(QStringLiteral("t%1").arg(i), style);
    QCOMPARE(cache.size(), size_t(384));
    // A hit refreshes t0, so t1 is the least recently used one when t384 comes in.
    QCOMPARE(layoutText(QStringLiteral("t0"), style).get(), first.get());
    // The 385th distinct text pushes one entry out, so the size stays at 384.
    layoutText(QStringLiteral("t384"), style);
    QCOMPARE(cache.size(), size_t(384));
    QVERIFY(cache.contains(QStringLiteral("t0"), style));
    QVERIFY(!cache.contains(QStringLiteral("t1"), style));
    // The colour is part of the key: the same text in another colour is a separate entry.
    QVERIFY(!cache.contains(QStringLiteral("t0"), style.withColor(0xFFFFFFFF)));
    QVERIFY(first->width() > 0);
    const auto two = layoutText(QStringLiteral("a\nbb"), style);
    QVERIFY(two->height() > first->height() * 1.5);
    cache.clear();
}

void TstChartModel::safeClampInvertedBounds()
{
    QCOMPARE(safeClamp(5, 0, 10), 5.0);
    QCOMPARE(safeClamp(-1, 0, 10), 0.0);
    QCOMPARE(safeClamp(11, 0, 10), 10.0);
    // With the bounds reversed the lower argument wins. std::clamp would have undefined behaviour
    // here.
    QCOMPARE(safeClamp(5, 10, 0), 10.0);
    // NaN compares false with everything, so it needs a rule of its own: it becomes the lower
    // bound.
    QCOMPARE(safeClamp(NAN, 2, 3), 2.0);
}

QTEST_MAIN(TstChartModel)
#include "tst_chart_model.moc"
