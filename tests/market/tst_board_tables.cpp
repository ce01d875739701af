// The board tables' pure rules: the dragon-tiger amount texts, the short label of a listing
// reason, when a table takes two halves and how its entries pair up.
#include "market/boards/board_table_layout.h"
#include "market/boards/dragon_tiger_format.h"
#include "market/overview/dragon_tiger_board.h"

#include <QtTest>

using namespace tavo;

// Checks the board tables' formatting and layout functions with plain values, without a window or
// a server. Most cases come in pairs: a _data slot fills a table of inputs and expected results,
// and the slot of the same name runs once per row. The rows sit on the borders where a rule
// changes, such as a unit, a rounding half, a label's length or a card's width, so a shifted
// border shows up as a named row.
class TestBoardTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data();
    void amounts();
    void reasonLabels_data();
    void reasonLabels();
    void wideRule_data();
    void wideRule();
    void pairs();
};

void TestBoardTables::amounts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("signedText");
    QTest::newRow("亿") << 123456789.0 << "1.23亿" << "+1.23亿";
    QTest::newRow("negative 万") << -250000.0 << "-25万" << "-25万";
    // 98000 / 10000 is 9.8, which rounds to 10: this unit is shown without decimals.
    QTest::newRow("whole 万") << 98000.0 << "10万" << "+10万";
    // The unit is chosen before rounding: 9999.6 is below 10000, so it stays a plain number and
    // becomes 10000 rather than 1万.
    QTest::newRow("below 1e4 rounds up") << 9999.6 << "10000" << "+10000";
    QTest::newRow("zero has no sign") << 0.0 << "0" << "0";
    // 2.5 goes to 3 here and -2.5 to -3 below; rounding half to even would give 2 and -2.
    QTest::newRow("half away from zero") << 25000.0 << "3万" << "+3万";
    QTest::newRow("negative half") << -25000.0 << "-3万" << "-3万";
    QTest::newRow("exactly 1e8") << 1e8 << "1.00亿" << "+1.00亿";
    QTest::newRow("exactly 1e4") << 1e4 << "1万" << "+1万";
}

void TestBoardTables::amounts()
{
    QFETCH(double, value);
    QFETCH(QString, plain);
    QFETCH(QString, signedText);
    QCOMPARE(formatDragonTigerAmount(value), plain);
    QCOMPARE(formatSignedDragonTigerAmount(value), signedText);
}

void TestBoardTables::reasonLabels_data()
{
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QString>("label");
    QTest::newRow("none") << QStringList{} << "龙虎榜";
    QTest::newRow("turnover") << QStringList{"日换手率达20%"} << "换手异动";
    QTest::newRow("rise deviation") << QStringList{"日涨幅偏离值达7%"} << "涨幅偏离";
    QTest::newRow("rise reached") << QStringList{"涨幅达到15%的证券"} << "涨幅偏离";
    // This text names both three trading days and a fall; the fall must be tested first.
    QTest::newRow("fall before three days") << QStringList{"连续三个交易日内跌幅偏离值累计达20%"} << "跌幅偏离";
    QTest::newRow("fall reached") << QStringList{"跌幅达到15%"} << "跌幅偏离";
    QTest::newRow("amplitude") << QStringList{"日振幅值达15%"} << "振幅过大";
    QTest::newRow("three days") << QStringList{"连续三个交易日内收盘价格偏离"} << "3日偏离";
    QTest::newRow("3 days") << QStringList{"3个交易日累计偏离"} << "3日偏离";
    // The second reason alone would give 换手异动.
    QTest::newRow("only the first counts") << QStringList{"严重异常波动", "日换手率达20%"} << "严重异常波动";
    QTest::newRow("six characters") << QStringList{"严重异常波动"} << "严重异常波动";
    // Up to six characters stay whole; a longer text keeps its first five and gets three dots.
    QTest::newRow("seven and more") << QStringList{"无价格涨跌幅限制的证券"} << "无价格涨跌...";
    // Each of these characters takes two QChars, so size() says 12 for six of them. The label has
    // to count code points, or it would cut this one and could split a pair.
    QTest::newRow("wide characters count once")
        << QStringList{QString::fromUcs4(U"𠀀𠀁𠀂𠀃𠀄𠀅")} << QString::fromUcs4(U"𠀀𠀁𠀂𠀃𠀄𠀅");
    QTest::newRow("wide characters cut whole")
        << QStringList{QString::fromUcs4(U"𠀀𠀁𠀂𠀃𠀄𠀅𠀆")} << QString::fromUcs4(U"𠀀𠀁𠀂𠀃𠀄...");
}

void TestBoardTables::reasonLabels()
{
    QFETCH(QStringList, reasons);
    QFETCH(QString, label);
    DragonTigerEntry e;
    e.reasons = reasons;
    QCOMPARE(e.reasonLabel(), label);
}

void TestBoardTables::wideRule_data()
{
    QTest::addColumn<double>("cardWidth");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("wide");
    // The inner width is the card's less 1.6: 961.6 leaves 960 and is wide, 961.5 leaves 959.9 and
    // is not.
    QTest::newRow("inner exactly 960") << 961.6 << 2 << true;
    QTest::newRow("card exactly 960") << 960.0 << 5 << false;
    QTest::newRow("just short") << 961.5 << 5 << false;
    QTest::newRow("one entry") << 1400.0 << 1 << false;
    QTest::newRow("none") << 1400.0 << 0 << false;
}

void TestBoardTables::wideRule()
{
    QFETCH(double, cardWidth);
    QFETCH(int, entries);
    QFETCH(bool, wide);
    QCOMPARE(boardTableIsWide(cardWidth, entries), wide);
}

void TestBoardTables::pairs()
{
    // Ranks 1, 3, 5 on the left, 2, 4 on the right, the third pair's right cell empty.
    QCOMPARE(boardTableItems(5, true), (QList<BoardTableItem>{{0, 1}, {2, 3}, {4, -1}}));
    QCOMPARE(boardTableItems(2, true), (QList<BoardTableItem>{{0, 1}}));
    // Each item holds two zero-based entry indexes, with -1 for no right half; a narrow table
    // gives every entry its own row.
    QCOMPARE(boardTableItems(3, false), (QList<BoardTableItem>{{0, -1}, {1, -1}, {2, -1}}));
    QVERIFY(boardTableItems(0, true).isEmpty());
}

// No widgets are made, so the run needs no GUI application.
QTEST_GUILESS_MAIN(TestBoardTables)
#include "tst_board_tables.moc"
