// The market page's chart painters: the sentiment chart's scales, the money-flow chart's scale,
// axis texts and end-label placement, the hover marker, the repaint tests, and pictures of
// fixture data in both layouts and both modes.
#include "charts/market_chart_geometry.h"
#include "charts/ui/sentiment_chart_painter.h"
#include "charts/ui/series_line_painter.h"
#include "charts/ui/series_overlay_painter.h"
#include "test_env.h"
#include "ui_test_helpers.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QtTest>
#include <cmath>

using namespace tavo;

namespace {

// Builds a running sum of 240 points, one a minute, that drifts to about sign × magnitude. The
// first term adds up to that end value and the second adds a small ripple; together they miss it
// by at most about a sixth. The index i shifts both sine phases, so lines with different i differ
// in shape as well as in key.
FlowSeriesLine flowLine(int i, double sign, double magnitude)
{
    FlowSeriesLine l;
    l.key = QStringLiteral("BK%1").arg(1000 + i);
    static const QStringList names = {"半导体", "人工智能", "光伏设备", "白酒", "证券", "储能", "军工", "医疗器械", "锂电池", "汽车整车",
                                      "消费电子", "房地产", "银行", "煤炭", "有色金属"};
    l.name = names.at(i % names.size()) + (i >= names.size() ? QString::number(i / names.size()) : QString());
    double v = 0;
    for (int m = 0; m < 240; ++m) {
        v += sign * magnitude / 240.0 * (1.0 + 0.8 * std::sin(m * 0.05 + i)) + magnitude * 0.004 * std::sin(m * 0.3 + 2 * i);
        l.series.push_back(v);
    }
    l.latestNetAmount = v;
    return l;
}

// Line i gets magnitude × (1 − 0.08 i), so the lines fan out instead of lying on each other. From
// i = 13 the factor is below zero (1 − 1.04 = −0.04) and the line ends on the other side of zero.
// The offset moves keys, names and phases but not the shrinking; two lists in one painter need
// offsets that keep their keys apart.
FlowSeriesList flows(int count, double sign, double magnitude, int offset = 0)
{
    auto list = std::make_shared<std::vector<FlowSeriesLine>>();
    for (int i = 0; i < count; ++i)
        list->push_back(flowLine(i + offset, sign, magnitude * (1.0 - 0.08 * i)));
    return list;
}

ChartValues vals(std::vector<double> v)
{
    return std::make_shared<const std::vector<double>>(std::move(v));
}

SentimentChartPainter sentimentFixture(bool showNet, bool dark)
{
    const int n = 40;
    std::vector<double> ic, os, ob, sni;
    for (int i = 0; i < n; ++i) {
        ic.push_back(3200 + 60 * std::sin(i * 0.2) + i * 2.5);
        os.push_back(25 + 20 * std::sin(i * 0.3 + 1));
        ob.push_back(30 + 25 * std::cos(i * 0.25));
        sni.push_back(60 * std::sin(i * 0.22) + 10);
    }
    SentimentChartPainter p;
    p.points = std::make_shared<int>(n);
    p.pointCount = n;
    p.indexCloses = vals(ic);
    p.panicShares = vals(os);
    p.euphoriaShares = vals(ob);
    p.netSentiment = vals(sni);
    p.showNet = showNet;
    p.isDark = dark;
    p.indexColor = dark ? 0xFF64B5F6 : 0xFF1E88E5;
    p.hoverIndex = 27;
    p.scrollFraction = 0.4;
    p.visibleCount = 38;
    return p;
}

// Paints into an image with two pixels per logical unit. The painter is given the logical size, so
// a test that reads a pixel must double its coordinates.
template <class Painter>
QImage render(const Painter& painter, QSize size, bool dark)
{
    QImage img(size * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(dark ? QColor(0xFF15181E) : QColor(0xFFFFFFFF));
    QPainter p(&img);
    painter.paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

// QVERIFY returns from this helper alone: a failed write marks the running test as failed, but the
// caller goes on to its next picture.
void save(const QImage& img, const QString& name)
{
    QDir().mkpath(test::screenshotDir());
    QVERIFY(img.save(test::screenshotDir() + "/" + name + ".png"));
}

} // namespace

class TestMarketChartPainters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void sentimentScales();
    void sentimentGeometryAndRepaint();
    void sentimentEmptyDrawsNothing();
    void flowScaleAndAxis();
    void flowFrame();
    void wideLabelsSpread();
    void spreadFlowLabels_data();
    void spreadFlowLabels();
    void compactLabelOnlyWhenHighlighted();
    void flowRepaintAndMarker();
    void flowLayerFollowsChanges_data();
    void flowLayerFollowsChanges();
    void pictures();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

// Sets the light theme again before each test, because pictures() ends with the dark one.
void TestMarketChartPainters::init()
{
    m_env = std::make_unique<test::TestEnv>();
    test::setTestTheme(false);
}

void TestMarketChartPainters::cleanup()
{
    m_env.reset();
}

void TestMarketChartPainters::sentimentScales()
{
    // The margin is 15% of the span on both sides: 3000 to 3100 has a span of 100, so 15 is added
    // at either end. The result for an empty list matches the same rule on 2000 to 3000, with a
    // margin of 150.
    QCOMPARE(sentimentIndexRange({}), (QPair<double, double>(1850, 3150)));
    QCOMPARE(sentimentIndexRange({3000, 3100}), (QPair<double, double>(2985, 3115)));
    // Equal values: span 1.
    QCOMPARE(sentimentIndexRange({3000, 3000}), (QPair<double, double>(2999.85, 3000.15)));

    // Shares start at 0 and reach the largest value, but at least 80: 79 gives 80, 95 gives 95.
    // Net sentiment is symmetric about zero, with the largest magnitude at both ends: −120 gives
    // 120 on top as well, and 30 is raised to 80.
    QCOMPARE(sentimentValueRange({10, 79}, {50}, {}, false), (QPair<double, double>(0, 80)));
    QCOMPARE(sentimentValueRange({10, 95}, {50}, {}, false), (QPair<double, double>(0, 95)));
    QCOMPARE(sentimentValueRange({}, {}, {-120, 30}, true), (QPair<double, double>(-120, 120)));
    QCOMPARE(sentimentValueRange({}, {}, {20, 30}, true), (QPair<double, double>(-80, 80)));
}

void TestMarketChartPainters::sentimentGeometryAndRepaint()
{
    SentimentChartPainter p = sentimentFixture(false, false);
    p.visibleCount = 10;
    p.scrollFraction = 0.5;
    // step = (1100 − 100) / 10 = 100; point i at (i − 0.5) × 100 + 50.
    QCOMPARE(p.xOf(0, 1100), 0.0);
    QCOMPARE(p.xOf(3, 1100), 300.0);

    SentimentChartPainter same = p;
    same.indexColor = 0xFF000000;
    QVERIFY(!same.shouldRepaint(p));
    same.hoverIndex = 3;
    QVERIFY(same.shouldRepaint(p));
    SentimentChartPainter newList = p;
    // The same numbers in a new allocation count as a change: lists are compared by identity, not
    // by content.
    newList.netSentiment = vals(*p.netSentiment);
    QVERIFY(newList.shouldRepaint(p));
}

void TestMarketChartPainters::sentimentEmptyDrawsNothing()
{
    SentimentChartPainter p;
    const QImage img = render(p, QSize(300, 200), false);
    QImage blank(img.size(), img.format());
    blank.setDevicePixelRatio(2);
    blank.fill(Qt::white);
    QCOMPARE(img, blank);

    // A slice of one point draws dots, not lines: the index dot sits at the point.
    SentimentChartPainter one;
    one.points = std::make_shared<int>(1);
    one.pointCount = 1;
    one.indexCloses = vals({3000});
    one.panicShares = vals({40});
    one.euphoriaShares = vals({20});
    one.netSentiment = vals({0});
    one.indexColor = 0xFFFF0000;
    one.visibleCount = 4;
    const QImage dot = render(one, QSize(300, 200), false);
    // x = 50, index mid-range → y = 0.5 H = 100.
    const QColor c = dot.pixelColor(QPoint(100, 200));
    // The image has two pixels per unit, so (50, 100) is read at pixel (100, 200). Thresholds
    // instead of pure red leave room for blending with whatever else is drawn there.
    QVERIFY2(c.red() > 200 && c.green() < 120, qPrintable(c.name()));
}

void TestMarketChartPainters::flowScaleAndAxis()
{
    // The line peaks below 1e8, the smallest range used, so the scale is that floor plus 10%:
    // 1.1e8. A null list counts as having no lines.
    auto small = std::make_shared<std::vector<FlowSeriesLine>>(1, flowLine(0, 1, 5e7));
    const double g = moneyFlowScale(small.get(), nullptr);
    QCOMPARE(g, 1.1e8);
    // The outer labels stand at 90% and 45% of the scale: 1.1e8 × 0.9 = 9.9e7, written 9900万.
    const QStringList labels = moneyFlowAxisLabels(g);
    QCOMPARE(labels, (QStringList{"+9900万", "+4950万", "0 轴", "-4950万", "-9900万"}));

    // The peak of 3e8 is negative, so this also shows that the scale goes by magnitude: 3e8 × 1.1
    // = 3.3e8. The 300 zeros push the −9e9 to index 302.
    FlowSeriesLine big;
    big.series = {1, -3e8};
    for (int i = 0; i < 300; ++i)
        big.series.push_back(0);
    big.series.push_back(-9e9); // after minute 240: not drawn, not scaled
    auto list = std::make_shared<std::vector<FlowSeriesLine>>(1, big);
    QCOMPARE(moneyFlowScale(nullptr, list.get()), 3.3e8);
    QCOMPARE(moneyFlowAxisLabels(3.3e8).first(), QStringLiteral("+3.0亿"));
    QCOMPARE(flowAmountText(-2.35e8), QStringLiteral("-2.4亿"));
    QCOMPARE(flowAmountText(12345), QStringLiteral("+1万"));
}

// A wide frame of 800 × 300 leaves 55 on the left, 110 for the label column on the right (690 to
// 800), 18 above and 24 below. The zero line lies in the middle: 18 + 258 / 2 = 147.
void TestMarketChartPainters::flowFrame()
{
    const MoneyFlowFrame wide = MoneyFlowFrame::make(800, 300, false);
    QCOMPARE(wide.left, 55.0);
    QCOMPARE(wide.plotWidth, 635.0);
    QCOMPARE(wide.plotHeight, 258.0);
    QCOMPARE(wide.bottom, 276.0);
    QCOMPARE(wide.zeroY, 147.0);
    QCOMPARE(wide.column, 690.0);
    QCOMPARE(wide.xOfMinute(239), 690.0);
    QCOMPARE(wide.yOf(1.1e8, 1.1e8), 18.0);

    // Too small for the margins: the plot is held at 10 so that its size cannot become zero or
    // negative.
    const MoneyFlowFrame tiny = MoneyFlowFrame::make(20, 20, true);
    QCOMPARE(tiny.plotWidth, 10.0);
    QCOMPARE(tiny.plotHeight, 10.0);
}

void TestMarketChartPainters::wideLabelsSpread()
{
    SeriesLinePainter p;
    p.times = std::make_shared<int>(240);
    p.inflowSeries = flows(25, 1, 8e8);
    // Offset 25 starts this list at BK1025, after the last key of the first. Finding exactly one
    // marked label further down depends on the keys being distinct.
    p.outflowSeries = flows(25, -1, 6e8, 25);
    const QList<FlowEndLabel> labels = p.endLabels(QSizeF(900, 300));
    // From 18 to 276 there are 258 units, room for 19 rows of 13.5 (256.5), so 19 of the 50 lines
    // get a label.
    QCOMPARE(maxWideFlowLabels(276), 19);
    QCOMPARE(labels.size(), 19);
    for (int i = 1; i < labels.size(); ++i)
        QVERIFY2(labels[i].labelY - labels[i - 1].labelY >= 13.5 - 1e-9, qPrintable(QString::number(i)));
    for (const FlowEndLabel& l : labels) {
        QVERIFY(l.labelY >= 18 && l.labelY <= 276);
        QVERIFY(!l.dimmed);
    }
    // The topmost line ends are the ones labelled.
    QVERIFY(labels.first().end.y() <= labels.last().end.y());

    p.highlightedKey = labels[3].key;
    const QList<FlowEndLabel> highlighted = p.endLabels(QSizeF(900, 300));
    int marked = 0;
    for (const FlowEndLabel& l : highlighted) {
        marked += l.highlighted;
        QCOMPARE(l.dimmed, !l.highlighted);
    }
    QCOMPARE(marked, 1);
    QCOMPARE(maxWideFlowLabels(10), 1);
    QCOMPARE(maxWideFlowLabels(2000), 40);
}

void TestMarketChartPainters::spreadFlowLabels_data()
{
    QTest::addColumn<std::vector<double>>("in");
    QTest::addColumn<std::vector<double>>("out");
    QTest::newRow("apart already") << std::vector<double>{20, 50, 90} << std::vector<double>{20, 50, 90};
    // Going down, a position is at least the previous one plus 13.5: 20, 33.5, 47.
    QTest::newRow("pushed down") << std::vector<double>{20, 22, 23} << std::vector<double>{20, 33.5, 47};
    // The downward pass gives 90, 103.5, 117. The last is pulled back to 100 and the ones above
    // follow at a distance of 13.5: 86.5, 73.
    QTest::newRow("pushed back up from the bottom") << std::vector<double>{90, 95, 99} << std::vector<double>{73, 86.5, 100};
    // The downward pass gives 5 and 18.5; the top limit then lifts 5 to 18 and leaves 18.5, so
    // here the limit wins over the distance.
    QTest::newRow("clamped to the top") << std::vector<double>{5, 6} << std::vector<double>{18, 18.5};
}

void TestMarketChartPainters::spreadFlowLabels()
{
    QFETCH(std::vector<double>, in);
    QFETCH(std::vector<double>, out);
    // The tavo:: is needed: inside the class the bare name means this test slot.
    const std::vector<double> got = tavo::spreadFlowLabels(in, 18, 100);
    QCOMPARE(got.size(), out.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        QVERIFY2(std::abs(got[i] - out[i]) < 1e-9, qPrintable(QString("%1: %2").arg(i).arg(got[i])));
}

void TestMarketChartPainters::compactLabelOnlyWhenHighlighted()
{
    SeriesLinePainter p;
    p.compact = true;
    p.inflowSeries = flows(3, 1, 4e8);
    p.outflowSeries = flows(3, -1, 3e8, 3);
    QVERIFY(p.endLabels(QSizeF(500, 260)).isEmpty());
    p.highlightedKey = p.outflowSeries->at(1).key;
    const auto labels = p.endLabels(QSizeF(500, 260));
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0].key, p.outflowSeries->at(1).key);
    // The plot ends at 260 − 24 = 236, and the label keeps 8 units from the bottom and from the
    // top at 18.
    QVERIFY(labels[0].labelY >= 26 && labels[0].labelY <= 236 - 8);
    // A key no theme has: the first entry is labelled.
    p.highlightedKey = QStringLiteral("none");
    QCOMPARE(p.endLabels(QSizeF(500, 260)).first().key, p.inflowSeries->at(0).key);
}

void TestMarketChartPainters::flowRepaintAndMarker()
{
    SeriesLinePainter a;
    a.times = std::make_shared<int>(240);
    a.inflowSeries = flows(2, 1, 1e8);
    SeriesLinePainter b = a;
    b.inflowColors[0] = 0xFF000000;
    QVERIFY(!b.shouldRepaint(a));
    b.highlightedKey = QStringLiteral("x");
    QVERIFY(b.shouldRepaint(a));
    SeriesLinePainter c = a;
    c.inflowSeries = flows(2, 1, 1e8);
    QVERIFY(c.shouldRepaint(a));

    SeriesOverlayPainter o{240, 239, false, false};
    QCOMPARE(o.markerX(QSizeF(800, 300)), std::optional<double>(690));
    o.hoverIndex = 240;
    QVERIFY(!o.markerX(QSizeF(800, 300)));
    // Within the 300 points but outside the 240 drawn minutes: both limits apply.
    SeriesOverlayPainter beyond{300, 240, false, false};
    QVERIFY(!beyond.markerX(QSizeF(800, 300)));
    SeriesOverlayPainter few{10, 10, false, true};
    QVERIFY(!few.markerX(QSizeF(800, 300)));
    SeriesOverlayPainter neg{10, -1, false, true};
    QVERIFY(!neg.markerX(QSizeF(800, 300)));
    QVERIFY(few.shouldRepaint(neg));
}

void TestMarketChartPainters::pictures()
{
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        const QString suffix = dark ? "dark" : "light";
        for (bool net : {false, true})
            save(render(sentimentFixture(net, dark), QSize(720, 260), dark),
                 QStringLiteral("sentiment_%1_%2").arg(net ? "net" : "shares", suffix));
        for (bool compact : {false, true}) {
            SeriesLinePainter p;
            p.times = std::make_shared<int>(240);
            p.inflowSeries = flows(compact ? 5 : 10, 1, 9e8);
            p.outflowSeries = flows(compact ? 5 : 10, -1, 7e8, 10);
            p.highlightedKey = p.inflowSeries->at(1).key;
            p.isDark = dark;
            p.compact = compact;
            const QSize size = compact ? QSize(520, 260) : QSize(900, 320);
            QImage img = render(p, size, dark);
            {
                QPainter painter(&img);
                SeriesOverlayPainter{240, 150, dark, compact}.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
            }
            save(img, QStringLiteral("money_flow_%1_%2").arg(compact ? "compact" : "wide", suffix));
        }
    }
}

// The first picture is light, 8e8, offset 0, 900 × 300 and marked. A row departs from it in one
// column, so a failure names the kind of change that was not followed.
void TestMarketChartPainters::flowLayerFollowsChanges_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("marked");
    QTest::newRow("theme") << true << 8e8 << 0 << QSize(900, 300) << true;
    QTest::newRow("scale") << false << 3e10 << 0 << QSize(900, 300) << true;
    QTest::newRow("names") << false << 8e8 << 5 << QSize(900, 300) << true;
    QTest::newRow("size") << false << 8e8 << 0 << QSize(700, 260) << true;
    QTest::newRow("mark") << false << 8e8 << 0 << QSize(900, 300) << false;
}

// What the painter keeps between paints (the grid and axes, the themes' picture, the label texts)
// must follow a change of theme, scale, data, size or mark: the picture after the change is the one
// a first paint gives.
void TestMarketChartPainters::flowLayerFollowsChanges()
{
    QFETCH(bool, dark);
    QFETCH(double, magnitude);
    QFETCH(int, offset);
    QFETCH(QSize, size);
    QFETCH(bool, marked);
    struct Lines {
        FlowSeriesList in;
        FlowSeriesList out;
    };
    const auto lines = [](double m, int first) { return Lines{flows(6, 1, m, first), flows(6, -1, m * 0.7, first + 6)}; };
    const auto picture = [](const Lines& l, bool isDark, QSize s, bool mark) {
        SeriesLinePainter p;
        p.times = std::make_shared<int>(240);
        p.inflowSeries = l.in;
        p.outflowSeries = l.out;
        if (mark)
            p.highlightedKey = l.in->at(1).key;
        p.isDark = isDark;
        QImage image(s, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        p.paint(painter, QRectF(QPointF(0, 0), QSizeF(s)));
        return image;
    };
    const Lines first = lines(8e8, 0);
    // Unchanged data reuses the very same lists. For theme, size and mark the painter thus cannot
    // recognise the change by a new list and has to notice the other input.
    const Lines second = magnitude == 8e8 && offset == 0 ? first : lines(magnitude, offset);
    const QImage before = picture(first, false, QSize(900, 300), true);
    const QImage after = picture(second, dark, size, marked);
    // Guards the test itself: if the change did not show, comparing with a fresh picture would
    // prove nothing.
    QVERIFY(after != before);
    QImage fresh;
    QThread* thread = QThread::create([&] { fresh = picture(second, dark, size, marked); }); // nothing kept there yet
    thread->start();
    QVERIFY(thread->wait(30000));
    delete thread;
    QCOMPARE(after, fresh);
    // Going back to the first inputs must work as well, not just moving on from them.
    QCOMPARE(picture(first, false, QSize(900, 300), true), before);
}

// Needs a GUI application, not a core one, because the painters draw text with fonts.
QTEST_MAIN(TestMarketChartPainters)
#include "tst_market_chart_painters.moc"
