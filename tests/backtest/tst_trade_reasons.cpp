// The trade reasons as texts: the rule explanation, the condition lines, the row's money texts and
// the candle of a trade's day.
#include "backtest/trade_reasons.h"
#include "backtest/trigger_explanation.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QtTest>

using namespace tavo;

// Every function with a _data() partner runs once per row of the table that partner fills; the
// other three run once. Qt Test finds the functions through the meta-object of the private slots,
// so the class needs Q_OBJECT and the moc include at the end.
class TestTradeReasons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void explain_data();
    void explain();
    void nestedValuesStayLinear();
    void conditionLines_data();
    void conditionLines();
    void rowTexts_data();
    void rowTexts();
    void kinds();
    void tradeCandle();
};

void TestTradeReasons::explain_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("expected");
    // The closing group with colons is the value list and leaves the rule. The rest splits at ||
    // into branches and then at && within a branch. The first branch loses its enclosing
    // parentheses and lists its parts; a branch of one condition stays on its heading's line.
    QTest::newRow("either-or with an all-of branch")
        << "表达式触发: (MA5 > MA10 && K > D) || RSI6 < 20 (MA5:10.52, MA10:10.31, K:61.2, D:55.0, RSI6:18.7)"
        << "满足以下任意一个规则即可触发：\n"
           "  👉 规则分支 1：\n"
           "     • MA5(10.52) > MA10(10.31)\n"
           "     • K(61.2) > D(55.0)\n"
           "  👉 规则分支 2：RSI6(18.7) < 20";
    QTest::newRow("all-of, VOL beside VOL_MA5")
        << "MA5 > MA10 && VOL > VOL_MA5 (MA5:10.5, MA10:10.3, VOL:12000, VOL_MA5:9000)"
        << "需同时满足以下全部条件：\n  • MA5(10.5) > MA10(10.3)\n  • VOL(12000) > VOL_MA5(9000)";
    // Once the value list is taken off no rule remains, so the explanation is empty and not a
    // heading without conditions.
    QTest::newRow("a value list only") << "(MA5:10.2)" << "";
    QTest::newRow("last group without a colon is the rule")
        << "J < 0 || (K > 80)" << "满足以下任意一个规则即可触发：\n  👉 规则分支 1：J < 0\n  👉 规则分支 2：K > 80";
    QTest::newRow("doubly enclosed") << "((CLOSE > MA20)) (CLOSE:12.3, MA20:11.8)" << "CLOSE(12.3) > MA20(11.8)";
    // The text starts with "(" and ends with ")", but the two do not belong together: cutting them
    // would leave "A > 1) && (B > 2". Parts of an all-of rule keep their own parentheses, unlike
    // the either-or branch (K > 80) above.
    QTest::newRow("two groups are not one enclosure") << "(A > 1) && (B > 2)"
                                                      << "需同时满足以下全部条件：\n  • (A > 1)\n  • (B > 2)";
    // "T:09:30" splits into three parts and gives T no value, while the piece after it still
    // counts. T must also not be found inside TIME.
    QTest::newRow("a piece with two colons skipped") << "TIME > 1 && T < 2 (T:09:30, TIME:5)"
                                                     << "需同时满足以下全部条件：\n  • TIME(5) > 1\n  • T < 2";
    // A plain text replacement of MA1 would also hit the start of MA10 and give "MA1(1)0", so
    // names have to match as a whole.
    QTest::newRow("MA1 is no part of MA10") << "MA1 < MA10 (MA10:2, MA1:1)" << "MA1(1) < MA10(2)";
    // The value " 2 " also loses its blanks before it is attached.
    QTest::newRow("a later piece replaces an earlier") << "A > 1 (A:1, A: 2 )" << "A(2) > 1";
    // The value list is still cut off, although its name gets no value in the rule.
    QTest::newRow("Chinese names get no value between blanks") << "金叉 > 1 (金叉:1)" << "金叉 > 1";
    QTest::newRow("a doubled prefix loses its first") << "表达式触发: 表达式触发: A > 1" << "表达式触发: A > 1";
    // The full-width and the ASCII colon make two different prefixes. Each is removed at most
    // once, which is why the row above, with the ASCII one twice, keeps its second.
    QTest::newRow("both prefixes, each once") << "表达式触发：表达式触发: A > 1" << "A > 1";
    // In a regular expression's replacement text, \1 would stand for a captured group. The values
    // must come out character for character.
    QTest::newRow("values are copied, never patterns") << "A > 1 && B < 2 (A:\\1, B:$0&)"
                                                       << "需同时满足以下全部条件：\n  • A(\\1) > 1\n  • B($0&) < 2";
    QTest::newRow("empty name skipped") << "A > 1 (:5, A:3)" << "A(3) > 1";
    QTest::newRow("no value list") << "  CLOSE > 10  " << "CLOSE > 10";
}

void TestTradeReasons::explain()
{
    QFETCH(QString, desc);
    QFETCH(QString, expected);
    QCOMPARE(explainExpressionTrigger(desc), expected);
}

void TestTradeReasons::nestedValuesStayLinear()
{
    // Eight names, each value holding the next shorter name ten times: attaching values to what
    // was attached before would multiply the text by ten per level.
    QStringList pieces;
    qsizetype valuesLength = 0;
    // The longest name comes first: KKKKKKKK has ten times KKKKKKK as its value, and so on down to
    // K with the value 1. Repeated substitution would end in 10^7 copies of K.
    for (int level = 8; level >= 1; --level) {
        const QString name(level, QLatin1Char('K'));
        const QString value = level == 1 ? QStringLiteral("1") : QStringList(10, QString(level - 1, QLatin1Char('K'))).join(' ');
        pieces << name + QLatin1Char(':') + value;
        valuesLength += value.size();
    }
    const QString desc = QStringLiteral("KKKKKKKK > 1 && K < 2 (") + pieces.join(QStringLiteral(", ")) + QLatin1Char(')');
    QElapsedTimer timer;
    timer.start();
    const QString explained = explainExpressionTrigger(desc);
    // The limit is in milliseconds, and a failure prints the time measured.
    QVERIFY2(timer.elapsed() < 10, qPrintable(QString::number(timer.elapsed())));
    // Only KKKKKKKK and K stand in the rule, so only their values appear. The ten KKKKKKK inside
    // the first value stay bare although that name has a value too.
    QCOMPARE(explained, QStringLiteral("需同时满足以下全部条件：\n  • KKKKKKKK(") + QStringList(10, QStringLiteral("KKKKKKK")).join(' ')
                            + QStringLiteral(") > 1\n  • K(1) < 2"));
    // Each value may be added once to the text it came from; the 64 characters leave room for the
    // heading, bullets and parentheses.
    QVERIFY(explained.size() <= desc.size() + valuesLength + 64);
}

void TestTradeReasons::conditionLines_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("executeValue");
    QTest::addColumn<double>("result");
    QTest::addColumn<QString>("expected");
    // A whole threshold gets one decimal, 3.0, while the computed value has two, 2.50.
    QTest::newRow("empty desc, whole threshold") << "" << "Gte" << 3.0 << 2.5 << "• 条件: Gte 3.0 (计算值: 2.50)";
    // The double nearest to -1.005 lies slightly closer to zero, so rounding its exact binary
    // value would give -1.00. The expected -1.01 rounds the decimal digits as written.
    QTest::newRow("empty desc, fraction") << "" << "Lt" << 0.25 << -1.005 << "• 条件: Lt 0.25 (计算值: -1.01)";
    // 1e308 is still finite, yet both numbers are expected as dashes and not as hundreds of
    // digits.
    QTest::newRow("empty desc, numbers at the edge of double") << "" << "Gt" << 1e308 << -1e308 << "• 条件: Gt -- (计算值: --)";
    QTest::newRow("desc explained") << "表达式触发: A > 1 (A:2)" << "Gt" << 1.0 << 2.0 << "• A(2) > 1";
    QTest::newRow("desc of values only: a bare bullet") << "(MA5:10.2)" << "" << 0.0 << 0.0 << "• ";
}

void TestTradeReasons::conditionLines()
{
    QFETCH(QString, desc);
    QFETCH(QString, op);
    QFETCH(double, executeValue);
    QFETCH(double, result);
    QFETCH(QString, expected);
    // The braces follow the member order, with the result before the operator, unlike the columns.
    // The flag must make no difference to the line.
    QCOMPARE(tradeConditionLine({desc, result, op, executeValue}, false), expected);
    QCOMPARE(tradeConditionLine({desc, result, op, executeValue}, true), expected);
}

void TestTradeReasons::rowTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("avgPrice");
    QTest::addColumn<double>("profit");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("texts"); // price, amount, rate
    // For a buy the amount is price times quantity, 12.3456 * 1000 = 12345.6, shown as 12346, and
    // the rate stays empty.
    QTest::newRow("buy: the total") << "B" << qint64(1000) << 12.3456 << 0.0 << 0.0 << "600519"
                                    << QStringList{"¥12.35", "¥12346", ""};
    QTest::newRow("sell at no profit") << "S" << qint64(1000) << 10.0 << 10.0 << 0.0 << "600519"
                                       << QStringList{"¥10.00", "+¥0", "+0.00%"};
    // The amount is the recorded profit, not one worked out from the prices, which would be -1000.
    // The rate relates it to the cost: -1234.4 / (10 * 1000) = -12.34%. A loss has its sign after
    // the currency mark, a gain before it.
    QTest::newRow("loss") << "SL" << qint64(1000) << 9.0 << 10.0 << -1234.4 << "600519"
                          << QStringList{"¥9.00", "¥-1234", "-12.34%"};
    // A cost of zero, from the average price here or the quantity in the next row, would be a
    // division by zero; the rate is then 0 and the profit still shows.
    QTest::newRow("no cost price: rate 0") << "TP" << qint64(500) << 11.0 << 0.0 << 500.0 << "600519"
                                           << QStringList{"¥11.00", "+¥500", "+0.00%"};
    QTest::newRow("no shares: rate 0") << "S" << qint64(0) << 11.0 << 10.0 << 5.0 << "600519"
                                       << QStringList{"¥11.00", "+¥5", "+0.00%"};
    // The code alone makes the price three decimals long. 1.2345 becomes 1.235 although its double
    // lies just below the half, so decimal digits are rounded here too.
    QTest::newRow("a fund's three decimals") << "S" << qint64(100) << 1.2345 << 1.0 << 23.45 << "510300"
                                             << QStringList{"¥1.235", "+¥23", "+23.45%"};
    // Numbers at the edges of double: a price of 1e308 overflows its total to infinity.
    QTest::newRow("a buy at the edge of double") << "B" << qint64(1000) << 1e308 << 0.0 << 0.0 << "600519"
                                                 << QStringList{"--", "--", ""};
    // The rate is dashed together with the amount, while the ordinary price still shows.
    QTest::newRow("a profit at the edge of double") << "S" << qint64(1000) << 10.0 << 10.0 << 1e308 << "600519"
                                                    << QStringList{"¥10.00", "--", "--"};
}

void TestTradeReasons::rowTexts()
{
    QFETCH(QString, type);
    QFETCH(qint64, quantity);
    QFETCH(double, price);
    QFETCH(double, avgPrice);
    QFETCH(double, profit);
    QFETCH(QString, code);
    QFETCH(QStringList, texts);
    BacktestTrade t;
    t.type = type;
    t.quantity = quantity;
    t.price = price;
    t.avgPrice = avgPrice;
    t.profit = profit;
    const TradeRowTexts r = tradeRowTexts(t, code);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    QCOMPARE((QStringList{r.price, r.amount, r.rate}), texts);
}

void TestTradeReasons::kinds()
{
    // The list's own table: an unknown type is a sale (the chart marks tell it differently).
    QCOMPARE(tradeKind("B").label, QStringLiteral("买入"));
    QCOMPARE(tradeKind("TP").color, QColor(0xFF9F43));
    QCOMPARE(tradeKind("SL").color, QColor(0x8C7AE6));
    // The type is compared with case, so "b" is not a buy and falls to the sale.
    QCOMPARE(tradeKind("b").label, QStringLiteral("卖出"));
    QCOMPARE(tradeKind("X").color, QColor(0x2ECE9C));

    BacktestTrade buy;
    buy.type = "B";
    // A buy without conditions has no reason and gets the general sentence, while TP and SL are
    // reasons by their type alone.
    QVERIFY(!tradeHasReason(buy));
    QCOMPARE(tradeReasonText(buy, false), QStringLiteral("满足预设的买入/卖出规则条件"));
    BacktestTrade tp;
    tp.type = "TP";
    QVERIFY(tradeHasReason(tp));
    QCOMPARE(tradeReasonText(tp, true), QStringLiteral("触发止盈比例条件"));
    tp.type = "SL";
    QCOMPARE(tradeReasonText(tp, true), QStringLiteral("触发止损比例条件"));
    // The first condition is explained from its text; the second has none and is built from result
    // 2.5, operator and threshold 3. Each takes a line under the heading.
    buy.conditions = {{"A > 1 (A:2)", 0, "", 0}, {"", 2.5, "Gte", 3}};
    QVERIFY(tradeHasReason(buy));
    QCOMPARE(tradeReasonText(buy, false), QStringLiteral("【买入理由】\n• A(2) > 1\n• 条件: Gte 3.0 (计算值: 2.50)"));
    buy.type = "S";
    QVERIFY(tradeReasonText(buy, false).startsWith(QStringLiteral("【卖出理由】\n")));
}

void TestTradeReasons::tradeCandle()
{
    std::vector<CandleData> bars;
    // Day 3 comes twice, at indexes 1 and 2. The two bars have the same time and differ only in
    // close, which holds the index, so the test can tell which was found.
    for (int d : {2, 3, 3, 4}) {
        CandleData c;
        c.time = QDateTime(QDate(2024, 1, d), QTime(0, 0)).toMSecsSinceEpoch();
        c.close = bars.size();
        bars.push_back(c);
    }
    const CandleList list = makeCandleList(std::move(bars));
    // The bar is stamped midnight and the trade 15:00, so only the day counts; of two bars on one
    // day the first is returned.
    QCOMPARE(findTradeCandle(list, "2024-01-03 15:00:00"), (*list)[1]);
    QCOMPARE(findTradeCandle(list, "2024-01-04"), (*list)[3]);
    // A cut-off date finds nothing, and neither does a day after the last bar: the nearest bar is
    // no substitute.
    QVERIFY(!findTradeCandle(list, "2024-01-0"));
    QVERIFY(!findTradeCandle(list, "2024-01-05 15:00:00"));
    QVERIFY(!findTradeCandle(makeCandleList(CandleVector{}), "2024-01-02"));
}

QTEST_MAIN(TestTradeReasons)
#include "tst_trade_reasons.moc"
