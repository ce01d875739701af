// The backtest metrics: the eight tiles' texts and colours, the tiles per row and their boxes in
// both layouts, the tile text scaled down rather than cut, the ranking cells, and the two widgets
// (the grid painting into an image, the ranking table in set-up order choosing a stock).
#include "backtest/backtest_metrics.h"
#include "backtest/ui/backtest_metrics_grid.h"
#include "backtest/ui/stock_ranking_table.h"
#include "test_env.h"
#include "ui_test_helpers.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace tavo;

// Data-driven tests carry their columns as QVariant-like values, so the types must be known to the
// meta-type system. The macro specialises a Qt template, which is why it stands at global scope
// with the full tavo:: name.
Q_DECLARE_METATYPE(tavo::BacktestLayout)
Q_DECLARE_METATYPE(tavo::BacktestSummary)

namespace {

// Sets the three values whose colour depends on a threshold or a sign. The final value stays 0,
// which tileColours uses to skip its caption check.
BacktestSummary summaryWith(double sharpe, double winRate, double expected)
{
    BacktestSummary s;
    s.initialCapital = 200000;
    s.sharpeRatio = sharpe;
    s.winRate = winRate;
    s.expectedValue = expected;
    return s;
}

// The fixed rates have more decimals than the cells show, so a change of rounding shows up in
// rankingCells: 12.345 becomes 12.3% and 1.666 becomes 1.67.
BacktestResult resultOf(double totalReturn, double best, double worst)
{
    BacktestResult r;
    r.totalReturnRate = totalReturn;
    r.annualizedReturn = totalReturn / 2;
    r.maxDrawdown = 12.345;
    r.winningRate = 55.55;
    r.rewardRatio = 1.666;
    r.maxSingleProfit = best;
    r.maxSingleLoss = worst;
    r.transactionCount = 14;
    return r;
}

// Counts the pixels near a colour, edges included, since QRect's bottom() and right() are the last
// row and column inside the box. The box must lie within the image, because pixel() is not valid
// outside it.
int countColour(const QImage& img, const QRect& box, QRgb colour)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Text is drawn with smoothed edges, so an exact match would miss many pixels. Each
            // channel may differ by up to 23: for the blue 0xFF2962FF the red channel, 41, passes
            // from 18 to 64, while white's 255 does not. Alpha is ignored.
            if (qAbs(qRed(p) - qRed(colour)) < 24 && qAbs(qGreen(p) - qGreen(colour)) < 24 && qAbs(qBlue(p) - qBlue(colour)) < 24)
                ++n;
        }
    return n;
}

} // namespace

class TstBacktestMetrics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void freshTiles();
    void tileColours_data();
    void tileColours();
    void tilesPerRow_data();
    void tilesPerRow();
    void rankingCells_data();
    void rankingCells();
    void gridPaintsEveryTileUncut_data();
    void gridPaintsEveryTileUncut();
    void rankingTableKeepsSetupOrder();

private:
    // Owned by the test object, so the environment made in initTestCase outlives every test
    // function and the widgets they create on the stack.
    std::unique_ptr<test::TestEnv> m_env;
};

void TstBacktestMetrics::initTestCase()
{
    // Runs once before the first test. The environment comes first, then the theme. The blue
    // looked for in the painted grid is the shade that backtestMetricTiles gives for false.
    m_env = std::make_unique<test::TestEnv>();
    test::setTestTheme(false);
}

void TstBacktestMetrics::freshTiles()
{
    // Before any run: every total 0, the capital input as the initial capital.
    BacktestSummary s;
    s.initialCapital = 200000;
    const auto tiles = backtestMetricTiles(s, false);
    // The order is the tile index used throughout these tests. At zero, the two returns and the
    // expected value carry a plus, while drawdown, win rate and fee have no sign.
    const QStringList values{"+0.00%", "+0.00%", "0.00%", "0.00", "0 次", "0.00%", "¥0.00", "+¥0.00"};
    const QStringList labels{"累计收益率", "年化收益", "最大回撤", "夏普比率", "交易次数", "平均胜率", "摩擦费用", "期望收益"};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(tiles[i].value, values[i]);
        QCOMPARE(tiles[i].label, labels[i]);
    }
    // The caption shows whole yuan and no thousands separators. The balance is 0 because no final
    // value has been set.
    QCOMPARE(tiles[0].caption, QStringLiteral("初始: ¥200000  结余: ¥0"));
    QCOMPARE(tiles[0].valueColor, kBacktestGainRed);
    // Zero is not neutral for each tile: a Sharpe ratio of 0 falls in the amber band, while a win
    // rate of 0 is below 50 and so is green.
    QCOMPARE(tiles[3].valueColor, kBacktestAmber);
    QCOMPARE(tiles[4].valueColor, QRgb(0xFF2962FF));
    QCOMPARE(tiles[5].valueColor, kBacktestLossGreen);
    QCOMPARE(tiles[6].valueColor, kBacktestAmber);
    // The flag passed as true gives the trade count a lighter blue.
    QCOMPARE(backtestMetricTiles(s, true)[4].valueColor, QRgb(0xFF82B1FF));
}

// The rows sit on the edges where a tile changes colour. The colour column is uint, and the
// streamed type has to match the column's type exactly, hence the casts.
void TstBacktestMetrics::tileColours_data()
{
    QTest::addColumn<BacktestSummary>("summary");
    QTest::addColumn<int>("tile");
    QTest::addColumn<QString>("value");
    QTest::addColumn<uint>("colour");
    // Sharpe bands: below 0 is green, from 0 up to but not including 1 is amber, and from 1 on is
    // red.
    QTest::newRow("sharpe 0.5 amber") << summaryWith(0.5, 0, 0) << 3 << "0.50" << uint(kBacktestAmber);
    QTest::newRow("sharpe 1 red") << summaryWith(1.0, 0, 0) << 3 << "1.00" << uint(kBacktestGainRed);
    QTest::newRow("sharpe -0.1 green") << summaryWith(-0.1, 0, 0) << 3 << "-0.10" << uint(kBacktestLossGreen);
    // The limit of 50 belongs to the red side, and 49.99 is already green.
    QTest::newRow("win rate 50 red") << summaryWith(0, 50, 0) << 5 << "50.00%" << uint(kBacktestGainRed);
    QTest::newRow("win rate 49.99 green") << summaryWith(0, 49.99, 0) << 5 << "49.99%" << uint(kBacktestLossGreen);
    // A negative amount keeps its minus after the currency sign, ¥-12.50, while a gain puts the
    // plus before it, +¥3.46.
    QTest::newRow("expected -12.5") << summaryWith(0, 0, -12.5) << 7 << "¥-12.50" << uint(kBacktestLossGreen);
    QTest::newRow("expected 3.456") << summaryWith(0, 0, 3.456) << 7 << "+¥3.46" << uint(kBacktestGainRed);
    // The return is already a percentage, so -3.14159 is shown as -3.14% without scaling. This is
    // the one row with a final value, and 96858.4 is rounded to 96858 in the caption.
    BacktestSummary loss;
    loss.totalReturn = -3.14159;
    loss.initialCapital = 100000;
    loss.finalValue = 96858.4;
    QTest::newRow("loss") << loss << 0 << "-3.14%" << uint(kBacktestLossGreen);
}

void TstBacktestMetrics::tileColours()
{
    QFETCH(BacktestSummary, summary);
    QFETCH(int, tile);
    QFETCH(QString, value);
    QFETCH(uint, colour);
    const auto tiles = backtestMetricTiles(summary, false);
    QCOMPARE(tiles[tile].value, value);
    QCOMPARE(tiles[tile].valueColor, QRgb(colour));
    // The expected caption holds the loss row's amounts, so the other rows, whose final value is
    // 0, are left out.
    if (summary.finalValue > 0)
        QCOMPARE(tiles[0].caption, QStringLiteral("初始: ¥100000  结余: ¥96858"));
}

// The expected widths come from a 12 pixel gap between tiles: 550 with two per row gives (550 -
// 12) / 2 = 269, and with four (550 - 36) / 4 = 128.5.
void TstBacktestMetrics::tilesPerRow_data()
{
    QTest::addColumn<BacktestLayout>("layout");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("perRow");
    QTest::addColumn<double>("tileWidth");
    QTest::newRow("editor 550") << BacktestLayout::Editor << 550.0 << 2 << 269.0;
    QTest::newRow("workbench 550") << BacktestLayout::Workbench << 550.0 << 4 << 128.5;
    // The limits are inclusive on the narrow side: 600 still gives the editor two tiles per row
    // and 601 gives four. The workbench already has four at 550, so its first limit is lower.
    QTest::newRow("editor 600") << BacktestLayout::Editor << 600.0 << 2 << 294.0;
    QTest::newRow("editor 601") << BacktestLayout::Editor << 601.0 << 4 << 141.25;
    QTest::newRow("workbench 500") << BacktestLayout::Workbench << 500.0 << 2 << 244.0;
    QTest::newRow("editor 1200") << BacktestLayout::Editor << 1200.0 << 4 << 291.0;
    // Eight tiles leave seven gaps: (1201 - 84) / 8 = 139.625.
    QTest::newRow("workbench 1201") << BacktestLayout::Workbench << 1201.0 << 8 << 139.625;
}

void TstBacktestMetrics::tilesPerRow()
{
    QFETCH(BacktestLayout, layout);
    QFETCH(double, width);
    QFETCH(int, perRow);
    QFETCH(double, tileWidth);
    QCOMPARE(metricTilesPerRow(width, layout), perRow);
    QCOMPARE(metricTileWidth(width, perRow), tileWidth);
    // The division is exact for 2, 4 and 8 per row. The gap is counted between rows and not after
    // the last one: two per row gives 4 * 72 + 3 * 12 = 324, and eight per row gives just 72.
    const int rows = 8 / perRow;
    QCOMPARE(metricGridHeight(width, layout), rows * 72.0 + (rows - 1) * 12.0);
}

// The worst trade may arrive as a negative amount or as a bare size. Both -80.4 and 80.4 must read
// -¥80, so the sign shown cannot simply be copied from the value.
void TstBacktestMetrics::rankingCells_data()
{
    QTest::addColumn<double>("totalReturn");
    QTest::addColumn<double>("best");
    QTest::addColumn<double>("worst");
    QTest::addColumn<QString>("returnText");
    QTest::addColumn<QString>("bestWorst");
    QTest::newRow("gain, loss sent negative") << 8.5 << 1234.6 << -80.4 << "+8.50%" << "+¥1235\n-¥80";
    QTest::newRow("loss sent as its size") << -2.0 << 10.0 << 80.4 << "-2.00%" << "+¥10\n-¥80";
    QTest::newRow("zero is a gain") << 0.0 << 0.0 << 0.0 << "+0.00%" << "+¥0\n-¥0";
}

void TstBacktestMetrics::rankingCells()
{
    QFETCH(double, totalReturn);
    QFETCH(double, best);
    QFETCH(double, worst);
    QFETCH(QString, returnText);
    QFETCH(QString, bestWorst);
    const BacktestResult r = resultOf(totalReturn, best, worst);
    // The result is passed by pointer so that null can stand for a stock without one, which the
    // end of this test covers.
    const auto cells = stockRankingCells(&r);
    QCOMPARE(cells[0].text, returnText);
    QCOMPARE(cells[0].color, totalReturn >= 0 ? kBacktestGainRed : kBacktestLossGreen);
    // Rates as sent, one decimal for the drawdown and the win rate.
    QCOMPARE(cells[2].text, QStringLiteral("12.3%"));
    QCOMPARE(cells[2].color, kBacktestLossGreen);
    QCOMPARE(cells[3].text, QStringLiteral("55.6%"));
    QCOMPARE(cells[4].text, QStringLiteral("1.67"));
    // Best and worst share one cell, split by a line break. The cell therefore has two colours,
    // color for the first line and secondColor for the second.
    QCOMPARE(cells[5].text, bestWorst);
    // The best trade green over the worst red: the reverse of the returns.
    QCOMPARE(cells[5].color, kBacktestLossGreen);
    QCOMPARE(cells[5].secondColor, kBacktestGainRed);
    QCOMPARE(cells[6].text, QStringLiteral("14 次"));
    QVERIFY(!cells[6].bold);
    // Without a result each cell falls back to the same placeholder. rankingTableKeepsSetupOrder
    // expects it in the table too.
    for (const RankingCell& c : stockRankingCells(nullptr))
        QCOMPARE(c.text, QStringLiteral("--"));
}

void TstBacktestMetrics::gridPaintsEveryTileUncut_data()
{
    QTest::addColumn<BacktestLayout>("layout");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("perRow");
    QTest::newRow("editor 550") << BacktestLayout::Editor << 550 << 2;
    QTest::newRow("workbench 550") << BacktestLayout::Workbench << 550 << 4;
    QTest::newRow("editor 600") << BacktestLayout::Editor << 600 << 2;
    QTest::newRow("editor 1200") << BacktestLayout::Editor << 1200 << 4;
    QTest::newRow("editor 1300") << BacktestLayout::Editor << 1300 << 8;
    // Narrow tiles: the text shrinks instead of being cut.
    QTest::newRow("editor 220") << BacktestLayout::Editor << 220 << 2;
}

void TstBacktestMetrics::gridPaintsEveryTileUncut()
{
    QFETCH(BacktestLayout, layout);
    QFETCH(int, width);
    QFETCH(int, perRow);
    BacktestMetricsGrid grid(layout);
    // Seven-digit amounts make the first tile's caption long, which puts the fitting of the text
    // to a real test.
    BacktestSummary s;
    s.initialCapital = 1234567;
    s.finalValue = 7654321;
    s.totalReturn = 520.1;
    s.tradeCount = 3;
    grid.setSummary(s);
    // The height is a whole number of pixels for each row count, so the cast to int loses nothing.
    QCOMPARE(grid.heightForWidth(width), int(metricGridHeight(width, layout)));
    // The tile boxes and scales read below depend on the widget's size, so the resize has to come
    // before them.
    grid.resize(width, grid.heightForWidth(width));
    QCOMPARE(grid.tilesPerRow(), perRow);
    const double tileWidth = metricTileWidth(width, perRow);
    for (int i = 0; i < 8; ++i) {
        const QRectF box = grid.tileRect(i);
        QCOMPARE(box.width(), tileWidth);
        QCOMPARE(box.height(), 72.0);
        // The integer division gives the row, and 84 is a tile's 72 plus the gap of 12. With four
        // per row, tile 5 is in row 1 and starts at 84.
        QCOMPARE(box.top(), (i / perRow) * 84.0);
        // The stack, scaled, fits inside the tile's padding.
        const MetricTilePainter tile = MetricTilePainter::make(grid.tiles()[i], false);
        // The scale may shrink the text but not enlarge it. The 1e-6 in the checks below allows
        // for floating-point rounding when the text fills the space exactly.
        const double scale = grid.tileScale(i);
        QVERIFY(scale <= 1.0);
        QVERIFY(tile.stackSize().width() * scale <= box.width() - 2 * MetricTilePainter::kPaddingX + 1e-6);
        QVERIFY(tile.stackSize().height() * scale <= box.height() - 2 * MetricTilePainter::kPaddingY + 1e-6);
    }
    // Two tiles in 220 pixels are (220 - 12) / 2 = 104 wide before padding. This row proves that
    // shrinking takes place, since a scale of 1 would satisfy the checks above.
    if (width == 220)
        QVERIFY(grid.tileScale(0) < 1.0);
    // Painted: tile 1's value in gain red, tile 5's in blue, each inside its own box.
    QImage img(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is filled before the widget is rendered into it.
    // Otherwise stray pixels could be counted as text.
    img.fill(Qt::white);
    grid.render(&img);
    QVERIFY(countColour(img, grid.tileRect(0).toRect(), kBacktestGainRed) > 8);
    QVERIFY(countColour(img, grid.tileRect(4).toRect(), 0xFF2962FF) > 8);
    // The fifth tile must hold no gain red at all, which would show up if another tile's text ran
    // into it.
    QCOMPARE(countColour(img, grid.tileRect(4).toRect(), kBacktestGainRed), 0);
    if (width == 550)
        test::saveScreenshot(&grid, QStringLiteral("backtest_metrics_%1_550").arg(layout == BacktestLayout::Editor ? "editor" : "workbench"));
}

void TstBacktestMetrics::rankingTableKeepsSetupOrder()
{
    // Mixed returns in an order no sort would give; one stock without a result, one without a name.
    BacktestResultList results;
    // The results are filed in a different order from the codes below, so the rows can follow the
    // set-up order only by looking each result up by code.
    fileBacktestResult(results, QStringLiteral("600519"), resultOf(-5, 100, -50));
    fileBacktestResult(results, QStringLiteral("000001"), resultOf(30, 900, -10));
    fileBacktestResult(results, QStringLiteral("300750"), resultOf(2, 10, -1));
    const QStringList codes{"000001", "600519", "688981", "300750"};
    const QHash<QString, QString> names{{"000001", "平安银行"}, {"600519", "贵州茅台"}, {"688981", "中芯国际"}};
    for (BacktestLayout layout : {BacktestLayout::Editor, BacktestLayout::Workbench}) {
        StockRankingTable table(layout);
        table.setRows(codes, names, results, QStringLiteral("600519"));
        // The height from sizeHint() is meant to leave room for the rows that are clicked and
        // sampled below.
        table.resize(640, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QCOMPARE(table.rowCodes(), codes);
        QCOMPARE(table.cellText(0, 1), QStringLiteral("+30.00%"));
        QCOMPARE(table.cellText(1, 1), QStringLiteral("-5.00%"));
        QCOMPARE(table.cellText(2, 0), QStringLiteral("中芯国际"));
        for (int c = 1; c < 8; ++c)
            QCOMPARE(table.cellText(2, c), QStringLiteral("--"));
        QCOMPARE(table.cellText(3, 0), QStringLiteral("加载中..."));
        // The selection is given as a code and kept as a row index: 600519 is second in the list,
        // so 1.
        QCOMPARE(table.painter().selectedRow, 1);
        const QStringList headers = table.painter().headers;
        QCOMPARE(headers.size(), 8);
        // The editor's headings are broken over two lines, while the workbench has the same words
        // on one.
        if (layout == BacktestLayout::Editor) {
            QCOMPARE(headers.at(1), QStringLiteral("累计\n收益"));
            QCOMPARE(headers.at(6), QStringLiteral("最盈/\n最亏"));
        } else {
            QCOMPARE(headers.at(1), QStringLiteral("累计收益"));
            QCOMPARE(headers.at(6), QStringLiteral("最盈/最亏"));
        }
        // A click on a row chooses its code; the header chooses nothing.
        QSignalSpy chosen(&table, &StockRankingTable::stockChosen);
        // The simulated click is delivered before mouseClick returns, so the spy can be read at
        // once. Row 2 has no result and can still be chosen.
        QTest::mouseClick(&table, Qt::LeftButton, {}, table.rowRect(2).center().toPoint());
        QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("688981"));
        // The selected row is tinted blue.
        QImage img(table.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        table.render(&img);
        // Both points are near the right edge at the middle of their row, so the two samples
        // differ in the row and not in the column.
        const QPoint inSelected = QPoint(table.width() - 20, int(table.rowRect(1).center().y()));
        const QPoint inOther = QPoint(table.width() - 20, int(table.rowRect(0).center().y()));
        // Row 1 must still be tinted after the click on row 2: the click reports a code and does
        // not take the selection away from the row given to setRows. The other row is neutral,
        // with red and blue equal.
        QVERIFY(qBlue(img.pixel(inSelected)) > qRed(img.pixel(inSelected)));
        QCOMPARE(qBlue(img.pixel(inOther)), qRed(img.pixel(inOther)));
        test::saveScreenshot(&table, QStringLiteral("backtest_ranking_%1").arg(layout == BacktestLayout::Editor ? "editor" : "workbench"));
    }
}

// The widgets need a full QApplication, which this macro creates when Qt Widgets is in use. The
// moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstBacktestMetrics)
#include "tst_backtest_metrics.moc"
