// The backtest equity chart: the displayed curves in both value modes, colours, pointer and tooltip
// rules, the painter's geometry and labels, and the real widget in both layouts (legend chips,
// mode toggle, the editor's 3 s highlight), with screenshots.
#include "charts/equity_curve_series.h"
#include "charts/ui/equity_curve_chart.h"
#include "charts/ui/equity_curve_painter.h"
#include "test_env.h"
#include "charts/ui/chart_drawing.h"
#include "ui_test_helpers.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace tavo;

namespace {

// Two stocks over five steps with a capital of 200000 (share 100000 each); B stops after 3 steps.
EquityCurveInput twoStocks()
{
    // The merged value at step 3 is 205000, while the stock curves add up to 104000 + 102000 =
    // 206000 once the shorter one is held at its end. The difference shows which of the two
    // sources a result was taken from.
    EquityCurveInput in;
    in.portfolioValues = {200000, 203000, 207000, 205000, 212000};
    in.dateLabels = {"2025-06-02", "2025-06-03", "2025-06-04", "2025-06-05", "2025-06-06"};
    in.stockSeries = {{"600000.SH", {100000, 102000, 105000, 104000, 110000}}, {"000001.SZ", {100000, 101000, 102000}}};
    // Only the first stock has a benchmark and a name, so the second one exercises the fallbacks
    // for both.
    in.stockBenchmarks = {{"600000.SH", {100000, 100500, 101000, 100800, 101500}}};
    in.stockNames = {{"600000.SH", "浦发银行"}};
    in.initialCapital = 200000;
    in.selectedCodes = {"600000.SH", "000001.SZ"};
    return in;
}

// A fuller fixture for the screenshots: four stocks over 120 steps.
EquityCurveInput fixtureRun()
{
    EquityCurveInput in;
    in.initialCapital = 400000;
    const QStringList codes = {"600519.SH", "000858.SZ", "300750.SZ", "601318.SH"};
    const QStringList names = {"贵州茅台", "五粮液", "宁德时代", "中国平安"};
    const int n = 120;
    // Sized before the loop, because each stock adds its values into it by index.
    in.portfolioValues.assign(n, 0);
    for (int s = 0; s < codes.size(); ++s) {
        std::vector<double> v(n), b(n);
        // Each stock starts from 100000, its quarter of the 400000 capital.
        double value = 100000, bench = 100000;
        for (int i = 0; i < n; ++i) {
            // The curves come from sines with a phase for each stock, without random numbers, so
            // every run gives the same pictures.
            value *= 1 + 0.004 * std::sin(i * 0.11 + s) + 0.0012 * (s + 1) - 0.002;
            bench *= 1 + 0.002 * std::sin(i * 0.07 + 2 * s) + 0.0004;
            v[i] = std::round(value);
            b[i] = std::round(bench);
            in.portfolioValues[i] += v[i];
        }
        in.stockSeries.append({codes[s], v});
        in.stockBenchmarks.insert(codes[s], b);
        in.stockNames.insert(codes[s], names[s]);
    }
    const QDate start(2025, 1, 2);
    for (int i = 0; i < n; ++i)
        in.dateLabels << start.addDays(i).toString("yyyy-MM-dd");
    // One of the four stocks is left out, so the legend has an unselected chip to show.
    in.selectedCodes = {"600519.SH", "300750.SZ", "601318.SH"};
    return in;
}

// Turns an absent curve into an empty vector, so a failed case reports a difference instead of
// dereferencing nothing.
std::vector<double> values(const EquityValues& v)
{
    return v ? *v : std::vector<double>{};
}

// Percentages come out of divisions and are compared within 1e-9. The lengths are checked first,
// which keeps b[i] in range.
bool near(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-9)
            return false;
    return true;
}

} // namespace

class TestEquityCurve : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void summedSeries();
    void shareOfTheSentCodes_data();
    void shareOfTheSentCodes();
    void percentBaseFollowsSelection();
    void capitalZeroGivesZeroPercent();
    void noSelectionIsBlank();
    void colours();
    void hoverIndex_data();
    void hoverIndex();
    void tooltipPlacement();
    void tooltipContent();
    void painterRangeAndLabels();
    void painterDrawsOnlyWithCurve();
    void valueLabelsStandOverTheCurves();

    void widgetLegendAndToggle();
    void widgetEmptyAndBlank();
    void editorLayoutClearsAfterThreeSeconds();
    void workbenchLayoutKeepsHighlight();
    void curvesKeptUntilTheyChange_data();
    void curvesKeptUntilTheyChange();
    void keptCurvesLookAsPainted();
    void screenshots();

private:
    std::unique_ptr<test::TestEnv> m_env;
    ManualClock* m_clock = nullptr;
};

void TestEquityCurve::init()
{
    m_env = std::make_unique<test::TestEnv>();
    // The chart's highlight timer runs on this clock, so it fires only when a case advances it.
    m_clock = &m_env->useManualClock();
    // Some cases switch to the dark theme; each one starts again from light.
    test::setTestTheme(false);
}

void TestEquityCurve::cleanup()
{
    m_env.reset();
}

void TestEquityCurve::summedSeries()
{
    const EquityCurveInput in = twoStocks();
    const EquityDisplayed amount = computeEquitySeries(in, false);
    // The share is the capital divided by the stocks that have a series: 200000 / 2. The visible
    // capital is that share times the number of selected codes.
    QCOMPARE(amount.share, 100000.0);
    QCOMPARE(amount.visibleCapital, 200000.0);
    // B's missing steps take its last value (102000).
    QCOMPARE(values(amount.mainSeries), (std::vector<double>{200000, 203000, 207000, 206000, 212000}));
    // B has no benchmark: its share (100000) at every step.
    QCOMPARE(values(amount.benchmarkSeries), (std::vector<double>{200000, 200500, 201000, 200800, 201500}));
    QCOMPARE(amount.stockSeries->size(), 2);
    // Holding the last value applies only to the sum. The stock's own curve keeps its three steps
    // and ends there.
    QCOMPARE(values(amount.stockSeries->at(1).second), (std::vector<double>{100000, 101000, 102000}));

    const EquityDisplayed pct = computeEquitySeries(in, true);
    // The sum is read against the visible capital: at step 3, (206000 - 200000) / 200000 = 3 %.
    QVERIFY(near(values(pct.mainSeries), {0, 1.5, 3.5, 3, 6}));
    QVERIFY(near(values(pct.benchmarkSeries), {0, 0.25, 0.5, 0.4, 0.75}));
    // A single stock is read against its own share: 104000 against 100000 is 4 %.
    QVERIFY(near(values(pct.stockSeries->at(0).second), {0, 2, 5, 4, 10}));
    QCOMPARE(pct.sumPercent, values(pct.mainSeries));

    // A selected stock without any curve contributes its share at every step.
    EquityCurveInput extra = in;
    extra.selectedCodes << "300750.SZ";
    const EquityDisplayed three = computeEquitySeries(extra, false);
    // The third stock adds a flat 100000 to the sum but brings no curve of its own, so the list of
    // stock curves still has two entries.
    QCOMPARE(values(three.mainSeries).front(), 300000.0);
    QCOMPARE(three.stockSeries->size(), 2);
}

void TestEquityCurve::shareOfTheSentCodes_data()
{
    QTest::addColumn<int>("sent");
    QTest::addColumn<double>("share");
    QTest::addColumn<double>("firstPercent");
    // Without the count, the stocks with a series share the capital: the one stock has all of it
    // and the day-one portfolio reads as a 25 % loss.
    QTest::newRow("count unknown") << 0 << 200000.0 << -25.0;
    // The run sent two codes and one had no bars: each had half, the portfolio starts at 0 %.
    QTest::newRow("two sent, one with bars") << 2 << 100000.0 << 0.0;
}

void TestEquityCurve::shareOfTheSentCodes()
{
    QFETCH(int, sent);
    QFETCH(double, share);
    QFETCH(double, firstPercent);
    EquityCurveInput in;
    in.portfolioValues = {200000, 201000, 204000};
    in.dateLabels = {"2025-06-02", "2025-06-03", "2025-06-04"};
    in.stockSeries = {{"600519", {100000, 101000, 104000}}};
    in.initialCapital = 200000;
    in.selectedCodes = {"600519", "688981"}; // the second had no result
    // 0 means that the number of sent codes is unknown; the stocks that have a series are then
    // counted instead.
    in.sentCodeCount = sent;
    const EquityDisplayed shown = computeEquitySeries(in, true);
    QCOMPARE(shown.share, share);
    // Two codes are selected in both rows, so the base is twice the share even though one of them
    // has no curve.
    QCOMPARE(shown.visibleCapital, 2 * share);
    // The missing stock counts with its share. With a share of 200000, day one is 100000 + 200000
    // = 300000 against a base of 400000, which is -25 %. With 100000 it is 200000 against 200000,
    // which is 0 %.
    QVERIFY(qAbs(shown.main().front() - firstPercent) < 1e-9);
    // The stock's own line is read against its own share.
    QVERIFY(qAbs(shown.stockSeries->first().second->back() - ((104000 - share) / share * 100)) < 1e-9);
}

void TestEquityCurve::percentBaseFollowsSelection()
{
    EquityCurveInput in = twoStocks();
    in.selectedCodes = {"600000.SH"};
    const EquityDisplayed shown = computeEquitySeries(in, true);
    // Base = share × 1 selected stock.
    QCOMPARE(shown.visibleCapital, 100000.0);
    // Only the selected stock enters the sum, so the main curve equals that stock's own
    // percentages.
    QVERIFY(near(values(shown.mainSeries), {0, 2, 5, 4, 10}));
    // The amount-mode tooltip keeps the merged value of every stock of the run.
    const EquityDisplayed amount = computeEquitySeries(in, false);
    const auto tip = equityTooltip(in, amount, false, 4, 0xFF2196F3);
    QVERIFY(tip);
    QCOMPARE(tip->strategy.value, QStringLiteral("¥212000"));
    // The profit belongs to the selection: 110000 against 100000 is 10 %. The 212000 shown beside
    // it, read against the full capital, would give 6 %.
    QCOMPARE(tip->profit->first, QStringLiteral("10.00%"));
}

void TestEquityCurve::capitalZeroGivesZeroPercent()
{
    EquityCurveInput in = twoStocks();
    // With no capital both the share and the base are 0. Each percentage would be a division by
    // zero and is defined as 0 instead.
    in.initialCapital = 0;
    const EquityDisplayed shown = computeEquitySeries(in, true);
    for (double v : values(shown.mainSeries))
        QCOMPARE(v, 0.0);
    for (double v : values(shown.benchmarkSeries))
        QCOMPARE(v, 0.0);
    for (const auto& [code, curve] : *shown.stockSeries)
        for (double v : *curve)
            QCOMPARE(v, 0.0);
    const auto tip = equityTooltip(in, shown, true, 2, 0xFF2196F3);
    QCOMPARE(tip->stocks.first().value, QStringLiteral("0.00%"));
}

// Follows an empty selection through the whole chain: empty curves, no step under the pointer, no
// tooltip, and a painter that leaves the image untouched.
void TestEquityCurve::noSelectionIsBlank()
{
    EquityCurveInput in = twoStocks();
    in.selectedCodes.clear();
    const EquityDisplayed shown = computeEquitySeries(in, true);
    QVERIFY(shown.main().empty());
    QVERIFY(values(shown.benchmarkSeries).empty());
    QVERIFY(!equityHoverIndex(100, 400, int(shown.main().size())));
    QVERIFY(!equityTooltip(in, shown, true, 0, 0xFF2196F3));
    QImage img(300, 160, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // A highlight at step 0 is passed on purpose: with no curve there is no point to mark, and the
    // painter must not draw one.
    EquityCurvePainter::from(shown, 0, false, true, 0xFF2196F3).paint(p, QRectF(0, 0, 300, 160));
    // Ends painting before the pixels are read.
    p.end();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QCOMPARE(qAlpha(img.pixel(x, y)), 0);
}

void TestEquityCurve::colours()
{
    EquityCurveInput in;
    for (int i = 0; i < 12; ++i)
        in.stockSeries.append({QString::number(i), {1}});
    // The colour follows the stock's position in the series list. There are ten of them, so
    // position 10 starts again with the colour of position 0.
    QCOMPARE(equitySeriesColor(in, "0"), QRgb(0xFFFFAB40));
    QCOMPARE(equitySeriesColor(in, "9"), QRgb(0xFFFFD740));
    QCOMPARE(equitySeriesColor(in, "10"), QRgb(0xFFFFAB40));
    // A code without a series has no position and gets a neutral grey.
    QCOMPARE(equitySeriesColor(in, "x"), QRgb(0xFF9E9E9E));
    QCOMPARE(equityBenchmarkColor(false), QRgb(0xFF546E7A));
    QCOMPARE(equityBenchmarkColor(true), QRgb(0xFF78909C));
}

void TestEquityCurve::hoverIndex_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("index");
    // Five steps over 400 px lie 100 px apart, so x 130 is 1.3 steps and rounds to step 1.
    QTest::newRow("nearest step") << 130.0 << 400.0 << 5 << 1;
    QTest::newRow("half way rounds up") << 50.0 << 400.0 << 5 << 1;
    QTest::newRow("right of the last") << 900.0 << 400.0 << 5 << 4;
    QTest::newRow("left of the first") << -20.0 << 400.0 << 5 << 0;
    // A single step has no distance to its neighbour to divide by, so each position selects it.
    QTest::newRow("single step anywhere") << 333.0 << 400.0 << 1 << 0;
    // A plot without width, as before the first layout, gives the first step instead of dividing
    // by zero.
    QTest::newRow("zero width") << 10.0 << 0.0 << 5 << 0;
}

void TestEquityCurve::hoverIndex()
{
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(int, n);
    QFETCH(int, index);
    QCOMPARE(equityHoverIndex(x, width, n), std::optional<int>(index));
    // Without steps there is no index at all, whatever the position.
    QVERIFY(!equityHoverIndex(x, width, 0));
}

void TestEquityCurve::tooltipPlacement()
{
    // Up to x 240 the card stands 15 px to the right of the step. Beyond that it flips to the
    // left, 185 px back: 241 - 185 = 56.
    QCOMPARE(equityTooltipLeft(240), 255.0);
    QCOMPARE(equityTooltipLeft(241), 56.0);
    QCOMPARE(equityTooltipLeft(0), 15.0);
}

void TestEquityCurve::tooltipContent()
{
    const EquityCurveInput in = twoStocks();
    const EquityDisplayed pct = computeEquitySeries(in, true);
    const auto tip = equityTooltip(in, pct, true, 3, 0xFF112233);
    QVERIFY(tip);
    QCOMPARE(tip->date, QStringLiteral("2025-06-05"));
    QCOMPARE(tip->strategy.label, QStringLiteral("总资金(策略)"));
    // Step 3 reads the summed curve with the second stock held at 102000, so it shows 3 %.
    QCOMPARE(tip->strategy.value, QStringLiteral("3.00%"));
    // The strategy value takes the accent colour handed in by the caller.
    QCOMPARE(tip->strategy.valueColor, QRgb(0xFF112233));
    // In percent mode the main value already is the profit, so the extra entry exists only in
    // amount mode.
    QVERIFY(!tip->profit);
    QCOMPARE(tip->benchmark->value, QStringLiteral("0.40%"));
    QCOMPARE(tip->benchmark->valueColor, QRgb(0xFF546E7A));
    // B's curve ends before step 3: only A has a row.
    QCOMPARE(tip->stocks.size(), 1);
    // A stock is labelled with its name where one is known; the second stock has none and falls
    // back to its code below.
    QCOMPARE(tip->stocks[0].label, QStringLiteral("浦发银行"));
    QCOMPARE(tip->stocks[0].value, QStringLiteral("4.00%"));

    const EquityDisplayed amount = computeEquitySeries(in, false);
    const auto t2 = equityTooltip(in, amount, false, 1, 0xFF112233);
    QCOMPARE(t2->strategy.value, QStringLiteral("¥203000"));
    // Measured against the visible capital: (203000 - 200000) / 200000 = 1.5 %.
    QCOMPARE(t2->profit->first, QStringLiteral("1.50%"));
    // The first stock's benchmark of 100500 plus the flat share of 100000 for the stock without
    // one.
    QCOMPARE(t2->benchmark->value, QStringLiteral("¥200500"));
    QCOMPARE(t2->stocks.size(), 2);
    QCOMPARE(t2->stocks[1].label, QStringLiteral("000001.SZ"));
    QCOMPARE(t2->stocks[1].value, QStringLiteral("¥101000"));

    // Outside the curve or the date labels: no card.
    QVERIFY(!equityTooltip(in, amount, false, 5, 0));
    // Five values but one date: step 1 has no label, so it gets no card although its value exists.
    EquityCurveInput fewDates = in;
    fewDates.dateLabels = {"d0"};
    QVERIFY(!equityTooltip(fewDates, amount, false, 1, 0));
}

void TestEquityCurve::painterRangeAndLabels()
{
    const EquityCurveInput in = twoStocks();
    const EquityCurvePainter pct = EquityCurvePainter::from(computeEquitySeries(in, true), std::nullopt, false, true, 0xFF2196F3);
    // The range spans the stock curves as well: the sum peaks at 6 %, and the 10 comes from the
    // first stock's last value.
    QCOMPARE(pct.valueRange(), (QPair<double, double>(0, 10)));
    // Five grid lines from top to bottom, a quarter of the range apart: 10 / 4 = 2.5.
    QCOMPARE(pct.gridLabels(), (QStringList{"+10.0%", "+7.5%", "+5.0%", "+2.5%", "+0.0%"}));
    // H 100: padding 12, so 10 lies at 12 and 0 at 88.
    QCOMPARE(pct.yOf(10, 100), 12.0);
    QCOMPARE(pct.yOf(0, 100), 88.0);

    EquityCurveInput losing = in;
    // The low of 90000 puts this stock at -10 %, well below the sum, so the lowest label must
    // follow the stock's curve.
    losing.stockSeries[0].second = {100000, 95000, 90000, 97000, 99000};
    const EquityCurvePainter neg = EquityCurvePainter::from(computeEquitySeries(losing, true), std::nullopt, false, true, 0);
    QCOMPARE(neg.gridLabels().last(), QStringLiteral("-10.0%"));

    const EquityCurvePainter amount = EquityCurvePainter::from(computeEquitySeries(in, false), std::nullopt, false, false, 0);
    QCOMPARE(amount.gridLabels().first(), QStringLiteral("¥212000"));

    // All values equal: every point on the lowest grid line, five equal labels.
    EquityCurveInput flat;
    // These differ from the stock values on purpose: the labels below read ¥100, so the plot takes
    // its values from the stock curves and not from here.
    flat.portfolioValues = {1, 1};
    flat.dateLabels = {"a", "b"};
    flat.initialCapital = 100;
    flat.stockSeries = {{"A", {100, 100}}};
    flat.stockBenchmarks = {{"A", {100, 100}}};
    flat.selectedCodes = {"A"};
    const EquityCurvePainter same = EquityCurvePainter::from(computeEquitySeries(flat, false), std::nullopt, false, false, 0);
    // With a range of 0 the position cannot be scaled and settles on the bottom line: the padding
    // is 12 % of 200, so that line lies at 176.
    QCOMPARE(same.yOf(100, 200), 200 - 24.0);
    QCOMPARE(same.gridLabels(), QStringList(5, QStringLiteral("¥100")));

    // Repaint test: identities and the plain fields; the colours are not compared.
    EquityCurvePainter again = pct;
    // The copy shares the curves of the original, so a changed accent alone does not ask for a
    // repaint. A caller that changes only colours has to trigger the repaint some other way.
    again.accentColor = 0xFF000000;
    QVERIFY(!again.shouldRepaint(pct));
    again.hoverIndex = 2;
    QVERIFY(again.shouldRepaint(pct));
    // Computing the series again makes new curve objects with equal values. They are compared by
    // identity, so this counts as a change; a caller that wants to avoid repaints has to keep the
    // computed result.
    EquityCurvePainter rebuilt = EquityCurvePainter::from(computeEquitySeries(in, true), std::nullopt, false, true, 0xFF2196F3);
    QVERIFY(rebuilt.shouldRepaint(pct));
}

void TestEquityCurve::painterDrawsOnlyWithCurve()
{
    const EquityCurveInput in = twoStocks();
    QImage img(400, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    EquityCurvePainter::from(computeEquitySeries(in, true), 2, false, true, 0xFFFF0000).paint(p, QRectF(0, 0, 400, 200));
    p.end();
    // The highlighted step (x = 2 × 100) carries the accent dot at the strategy point: 3.5 % of the
    // range 0..10 over the plot 24..176 lies at y 122.8.
    const QColor c = img.pixelColor(200, 123);
    // The point lies 3.5 of 10 up the plot's height of 152: 176 - 0.35 x 152 = 122.8, which is in
    // pixel row 122 or 123.
    QVERIFY2(c.red() > 200 && c.green() < 80, qPrintable(c.name()));
}

void TestEquityCurve::valueLabelsStandOverTheCurves()
{
    // Two runs with the same range (0 % to +100 %): one climbs at the right edge, through the
    // value labels there, the other at the left. The labels read the same in both pictures.
    auto run = [](bool climbAtTheEnd) {
        EquityCurveInput in;
        std::vector<double> v(40, 100);
        // A capital of 100 makes 200 read as +100 % and 150 as +50 %, so the curve crosses the
        // full height within the last two steps of the plot.
        v[climbAtTheEnd ? 39 : 0] = 200;
        v[climbAtTheEnd ? 38 : 1] = 150;
        in.portfolioValues = v;
        in.stockSeries = {{"600519", v}};
        in.initialCapital = 100;
        in.selectedCodes = {"600519"};
        for (int i = 0; i < 40; ++i)
            in.dateLabels << QDate(2025, 1, 2).addDays(i).toString("yyyy-MM-dd");
        return EquityCurvePainter::from(computeEquitySeries(in, true), std::nullopt, false, true, 0xFF2196F3);
    };
    const EquityCurvePainter climbing = run(true);
    const EquityCurvePainter flat = run(false);
    // A precondition for comparing pixels: with different label texts the boxes would differ for a
    // reason that has nothing to do with the curves.
    QCOMPARE(climbing.gridLabels(), flat.gridLabels());
    auto picture = [](const EquityCurvePainter& painter) {
        QImage img(400, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        painter.paint(p, QRectF(0, 0, 400, 200));
        return img;
    };
    const QImage a = picture(climbing);
    const QImage b = picture(flat);
    // Each label: 8 px grey text, its right edge 4 px from the canvas's, its bottom 2 px above its line.
    const double pad = 0.12 * 200;
    const double plot = 200 - 2 * pad;
    int differing = 0;
    int crossedByTheCurve = 0;
    for (int k = 0; k <= 4; ++k) {
        // Size, colour and weight must match what the painter uses for its labels, or the box
        // computed here would miss the drawn text.
        const auto text = layoutText(climbing.gridLabels().at(k), ChartTextStyle{8, 0xFF718096, 400, 0});
        const double line = pad + plot / 4 * k;
        // Rounds outward to whole pixels, so the soft edges of the text are included.
        const QRect box = QRectF(400 - 4 - text->width(), line - 2 - text->height(), text->width(), text->height()).toAlignedRect();
        for (int y = std::max(0, box.top()); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y);
                crossedByTheCurve += b.pixel(x, y) == qRgb(255, 255, 255) && a.pixel(x, y) != qRgb(255, 255, 255);
            }
    }
    // Inside the label boxes the picture must not depend on the curve at all: no pixel may change
    // between the two runs.
    QCOMPARE(differing, 0);
    QCOMPARE(crossedByTheCurve, 0);
    a.save(test::screenshotDir() + QStringLiteral("/equity_labels_over_curves.png"));
}

void TestEquityCurve::widgetLegendAndToggle()
{
    EquityCurveChart chart(EquityCurveChart::Layout::Editor);
    chart.resize(640, 300);
    QStringList requested;
    EquityCurveInput in = twoStocks();
    // The chart reports a new selection through this callback and leaves it to the host to apply.
    chart.setInput(in, [&](const QStringList& codes) { requested = codes; });
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QVERIFY(chart.headerShown());
    QCOMPARE(chart.legendChips().size(), 2);

    // Tapping the first chip asks for the selection without it; the chart itself does not change.
    QTest::mouseClick(chart.legendChips()[0], Qt::LeftButton);
    // The request holds the full new selection, not the code that was tapped.
    QCOMPARE(requested, QStringList{"000001.SZ"});
    QCOMPARE(chart.input().selectedCodes.size(), 2);
    // The host stores it and rebuilds: the chip is dimmed, the curve follows.
    in.selectedCodes = requested;
    chart.setInput(in, [&](const QStringList& codes) { requested = codes; });
    QCOMPARE(chart.legendChips()[0]->property("selectedChip").toBool(), false);
    QTest::mouseClick(chart.legendChips()[0], Qt::LeftButton);
    // A stock that is selected again goes to the end of the list, not back to its former place.
    QCOMPARE(requested, (QStringList{"000001.SZ", "600000.SH"}));

    // Percent is the mode a new chart starts in.
    QVERIFY(chart.showPercent());
    QTest::mouseClick(chart.modeOption(false), Qt::LeftButton);
    QVERIFY(!chart.showPercent());
    // Only the second stock is selected now.
    QCOMPARE(chart.displayed().main().front(), 100000.0);
    QTest::mouseClick(chart.modeOption(true), Qt::LeftButton);
    QVERIFY(chart.showPercent());

    // A host rebuild keeps the chart's own state.
    chart.setShowPercent(false);
    // The mode belongs to the chart and not to its input, so new data must not set it back to
    // percent.
    chart.setInput(in, {});
    QVERIFY(!chart.showPercent());
}

void TestEquityCurve::widgetEmptyAndBlank()
{
    EquityCurveChart chart(EquityCurveChart::Layout::Workbench);
    chart.resize(500, 260);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // Until a portfolio curve is set, both the header and the plot stay hidden.
    QVERIFY(!chart.headerShown());
    QVERIFY(chart.plot()->isHidden());

    // A merged curve but no stock curves: toggle and an empty legend, a blank plot.
    EquityCurveInput in;
    in.portfolioValues = {1, 2, 3};
    in.dateLabels = {"a", "b", "c"};
    in.selectedCodes = {};
    chart.setInput(in, {});
    QVERIFY(chart.headerShown());
    QVERIFY(chart.legendChips().isEmpty());
    // The merged curve is enough to show the header, but the plotted sum is built from selected
    // stocks and there are none.
    QVERIFY(chart.displayed().main().empty());
    chart.pointerAt(100);
    QVERIFY(!chart.hoverIndex());
    QVERIFY(chart.tooltipRect().isEmpty());
}

void TestEquityCurve::editorLayoutClearsAfterThreeSeconds()
{
    EquityCurveChart chart(EquityCurveChart::Layout::Editor);
    chart.resize(500, 260);
    chart.setInput(twoStocks(), {});
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QWidget* plot = chart.plot();
    // Five steps leave four gaps between them.
    const double step = plot->width() / 4.0;

    // The press lands 3 px beside step 1. The highlight snaps to the step, so hoverX() below gives
    // the step's own position and not the pointer's.
    QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(int(step * 1 + 3), 40));
    QCOMPARE(chart.hoverIndex(), std::optional<int>(1));
    QCOMPARE(*chart.hoverX(), step);
    QVERIFY(!chart.tooltipRect().isEmpty());
    QCOMPARE(chart.tooltipRect().left(), step + 15);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(int(step * 1 + 3), 40));

    // 2000 of the 3000 ms pass, so the timer started by the press is still running when the
    // pointer moves.
    m_clock->advance(2000);
    // A hover restarts the 3 s.
    QTest::mouseMove(plot, QPoint(int(step * 3), 40));
    // The move may arrive through the event loop, so the check waits for it.
    QTRY_COMPARE(chart.hoverIndex(), std::optional<int>(3));
    // Step 3 lies past x 240, so the card has flipped to the left side.
    QCOMPARE(chart.tooltipRect().left(), step * 3 - 185);
    // 4500 ms after the press but only 2500 after the move. If the first timer still counted, the
    // highlight would already be gone.
    m_clock->advance(2500);
    QCOMPARE(chart.hoverIndex(), std::optional<int>(3));
    // 3100 ms after the move, which is past the limit.
    m_clock->advance(600);
    QVERIFY(!chart.hoverIndex());
    QVERIFY(!chart.hoverX());

    // A timer that fires after the chart is gone does nothing.
    auto* gone = new EquityCurveChart(EquityCurveChart::Layout::Editor);
    gone->resize(300, 200);
    gone->setInput(twoStocks(), {});
    // Marks a step and thereby starts the 3 s timer that is pending when the chart is deleted.
    gone->pointerAt(10);
    QVERIFY(gone->hoverIndex());
    delete gone;
    m_clock->advance(4000);
    // Neither chart may leave a timer behind on the clock.
    QCOMPARE(m_clock->pendingTimers(), 0);
}

void TestEquityCurve::workbenchLayoutKeepsHighlight()
{
    EquityCurveChart chart(EquityCurveChart::Layout::Workbench);
    chart.resize(500, 260);
    chart.setInput(twoStocks(), {});
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QWidget* plot = chart.plot();
    // A press alone does not mark in this layout.
    QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(10, 40));
    QVERIFY(!chart.hoverIndex());
    QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(10, 40));
    // Close to the right edge, so the nearest step is the last one, index 4.
    QTest::mouseMove(plot, QPoint(plot->width() - 2, 40));
    QTRY_COMPARE(chart.hoverIndex(), std::optional<int>(4));
    // More than three times the editor's limit; this layout has no timeout.
    m_clock->advance(10000);
    QCOMPARE(chart.hoverIndex(), std::optional<int>(4));
    // Leaving the plot is what clears the mark here, since time does not.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(plot, &leave);
    QVERIFY(!chart.hoverIndex());
}

void TestEquityCurve::curvesKeptUntilTheyChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("made"); // curve images made by it
    // Moving the pointer changes only what is drawn over the curves, so no new image is expected.
    QTest::addRow("pointer moves") << "pointer" << 0;
    QTest::addRow("pointer leaves") << "leave" << 0;
    QTest::addRow("new data") << "data" << 1;
    QTest::addRow("size") << "size" << 1;
    QTest::addRow("theme") << "theme" << 1;
    QTest::addRow("legend choice") << "legend" << 1;
    QTest::addRow("value mode") << "mode" << 1;
}

// The plotted curves are drawn into an image once and made again only when what they show
// changes; the highlight and its card are drawn over it.
void TestEquityCurve::curvesKeptUntilTheyChange()
{
    QFETCH(QString, change);
    QFETCH(int, made);
    EquityCurveChart chart(EquityCurveChart::Layout::Workbench);
    chart.resize(620, 320);
    EquityCurveInput in = fixtureRun();
    chart.setInput(in, {});
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QWidget* plot = chart.plot();
    // Forces a first paint, so the image already exists when the count is taken and only later
    // ones are measured.
    plot->repaint();
    const int before = chart.curveImagesMade();
    QVERIFY(before >= 1);
    if (change == QLatin1String("pointer")) {
        // The 120 steps lie about 5 px apart, so 37 px moves the highlight by several steps each
        // time and every frame really differs.
        for (int x = 20; x < plot->width(); x += 37) {
            QTest::mouseMove(plot, QPoint(x, 60));
            plot->repaint();
        }
        // Guards against an empty pass: without a highlight the moves would have tested nothing.
        QVERIFY(chart.hoverIndex());
    } else if (change == QLatin1String("leave")) {
        chart.pointerAt(200);
        plot->repaint();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(plot, &leave);
        QVERIFY(!chart.hoverIndex());
    } else if (change == QLatin1String("data")) {
        // The merged value and the stock's curve change together, which keeps the total equal to
        // the sum of the stocks. The plotted curve itself follows from the stock values.
        in.portfolioValues.back() += 5000;
        in.stockSeries[0].second.back() += 5000;
        chart.setInput(in, {});
    } else if (change == QLatin1String("size")) {
        chart.resize(700, 320);
    } else if (change == QLatin1String("theme")) {
        test::setTestTheme(true);
    } else if (change == QLatin1String("legend")) {
        in.selectedCodes.removeFirst();
        chart.setInput(in, {});
    } else if (change == QLatin1String("mode")) {
        chart.setShowPercent(false);
    }
    // Lets queued resize, theme and update events run before the forced paint, so their effect
    // falls into this measurement.
    QCoreApplication::processEvents();
    plot->repaint();
    // A second frame with nothing changed reuses it.
    plot->repaint();
    QCOMPARE(chart.curveImagesMade() - before, made);
}

// The plot drawn from its kept image and the highlight over it is the picture the painter draws
// in one go (blending the kept image rounds once more).
void TestEquityCurve::keptCurvesLookAsPainted()
{
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        EquityCurveChart chart(EquityCurveChart::Layout::Editor);
        chart.resize(720, 320);
        EquityCurveInput in = fixtureRun();
        // The input carries its own dark flag apart from the theme; both have to agree or the
        // colours would mix.
        in.isDark = dark;
        chart.setInput(in, {});
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // Sets a highlight, so the comparison also covers what is drawn over the kept image.
        chart.pointerAt(300);
        QWidget* plot = chart.plot();
        const QColor ground = dark ? QColor(0xFF1A1D24) : QColor(0xFFF7F8FA);
        QImage kept(plot->size(), QImage::Format_ARGB32_Premultiplied);
        kept.fill(ground);
        // Empty flags leave out the window background and child widgets, so only the plot's own
        // drawing lands on the ground colour, as with the direct painter below.
        plot->render(&kept, {}, {}, QWidget::RenderFlags());
        const int made = chart.curveImagesMade();
        QVERIFY(made >= 1);
        // Wipes the first rendering; without it the translucent parts would be blended twice.
        kept.fill(ground);
        plot->render(&kept, {}, {}, QWidget::RenderFlags()); // from the kept image
        // An unchanged count shows that the second rendering really used the kept image.
        QCOMPARE(chart.curveImagesMade(), made);
        QImage direct(plot->size(), QImage::Format_ARGB32_Premultiplied);
        direct.fill(ground);
        {
            QPainter p(&direct);
            chart.painter().paint(p, QRectF(plot->rect()));
        }
        int differing = 0;
        for (int y = 0; y < kept.height(); ++y)
            for (int x = 0; x < kept.width(); ++x) {
                const QRgb a = kept.pixel(x, y), b = direct.pixel(x, y);
                // A pixel counts only if a channel is off by more than 3, which leaves room for
                // the extra rounding.
                differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 3;
            }
        // The tooltip card is drawn by the plot only.
        const QRect card = chart.tooltipRect().toAlignedRect().adjusted(-4, -4, 4, 6);
        int inCard = 0;
        // The widened card can reach past the plot, so the bounds are cut to the image before
        // pixels are read.
        for (int y = std::max(0, card.top()); y <= std::min(kept.height() - 1, card.bottom()); ++y)
            for (int x = std::max(0, card.left()); x <= std::min(kept.width() - 1, card.right()); ++x) {
                const QRgb a = kept.pixel(x, y), b = direct.pixel(x, y);
                inCard += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 3;
            }
        // Every pixel that differs must lie in the area of the card; one outside it fails the
        // case.
        QCOMPARE(differing - inCard, 0);
    }
}

void TestEquityCurve::screenshots()
{
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        for (auto layout : {EquityCurveChart::Layout::Editor, EquityCurveChart::Layout::Workbench}) {
            const bool editor = layout == EquityCurveChart::Layout::Editor;
            QWidget host;
            // Needed for the host to paint its palette colour behind the chart.
            host.setAutoFillBackground(true);
            QPalette pal = host.palette();
            pal.setColor(QPalette::Window, dark ? QColor(0xFF1A1D24) : QColor(0xFFF7F8FA));
            host.setPalette(pal);
            // Owned by the host and deleted with it at the end of each round.
            auto* chart = new EquityCurveChart(layout, &host);
            EquityCurveInput in = fixtureRun();
            in.isDark = dark;
            chart->setInput(in, {});
            chart->setGeometry(16, 16, editor ? 720 : 620, 320);
            // A margin of 16 px on each side: the width plus 32, and 320 + 32 = 352 for the
            // height.
            host.resize(chart->width() + 32, 352);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            for (bool percent : {true, false}) {
                chart->setShowPercent(percent);
                // One position on each side of x 240, so the pictures show the card to the right
                // of the step in one layout and to the left in the other.
                chart->pointerAt(editor ? 200 : 470);
                // Theme, layout and mode are all in the name, so the 2 x 2 x 2 = 8 pictures do not
                // overwrite each other.
                const QString name = QStringLiteral("equity_curve_%1_%2_%3")
                                         .arg(editor ? "editor" : "workbench", percent ? "percent" : "amount", dark ? "dark" : "light");
                // Only the existence of the picture is checked; its content is for a person to
                // look at.
                QVERIFY(QFile::exists(test::saveScreenshot(&host, name)));
            }
        }
    }
}

QTEST_MAIN(TestEquityCurve)
#include "tst_equity_curve.moc"
