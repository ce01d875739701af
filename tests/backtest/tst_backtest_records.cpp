// The backtest's own records and arithmetic: the strict reading of a result as the client's
// decoder hands it over, the trade marks with their pairs, and the portfolio merge.
#include "backtest/backtest_merge.h"
#include "backtest/backtest_result.h"
#include "backtest/backtest_trade_markers.h"
#include "base/json_reader.h"

#include <QtTest>
#include <nlohmann/json.hpp>
#include <limits>

using namespace tavo;

namespace {

// Turns a fixture into JSON and aborts the run if the text itself is malformed. Without that, a
// typing error in a fixture could pass for a refusal by parseBacktestResult.
Json parsed(const char* text)
{
    const std::optional<Json> j = json::parse(QByteArray(text));
    if (!j)
        qFatal("bad fixture %s", text);
    return *j;
}

// The defaults for avgPrice and profit mean that no cost is known, so a pair built from such
// trades takes its rate from the two prices. Type and time must be plain Latin-1 text.
BacktestTrade trade(const char* type, const char* created, double price, std::int64_t quantity = 100, double avgPrice = 0,
                    double profit = 0)
{
    BacktestTrade t;
    t.type = QString::fromLatin1(type);
    t.created = QString::fromLatin1(created);
    t.price = price;
    t.quantity = quantity;
    t.avgPrice = avgPrice;
    t.profit = profit;
    return t;
}

// A result that has only its curves. Leaving out the second list gives an empty benchmark.
BacktestResult series(QList<double> net, QList<double> bench = {})
{
    BacktestResult r;
    r.netValues = std::move(net);
    r.benchmarkValues = std::move(bench);
    return r;
}

} // namespace

class TestBacktestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void strictResult_data();
    void strictResult();
    void defaultsAndKinds();
    void markers();
    void markerPairs_data();
    void markerPairs();
    void curves_data();
    void curves();
    void dateLabels();
    void totals();
    void summary_data();
    void summary();
};

// Each row changes one thing about the input, so a failure names the rule that broke. Missing
// fields are accepted, but a field that is present must be of the right kind.
void TestBacktestRecords::strictResult_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("code only") << QByteArray(R"({"code":"600519"})") << true;
    // A decimal field takes a whole number, but the reverse does not hold: the next row refuses
    // 3.0 for a count, although its value is whole.
    QTest::newRow("whole as integer") << QByteArray(R"({"transactionCount":3,"totalFee":3})") << true;
    QTest::newRow("whole written with a fraction") << QByteArray(R"({"transactionCount":3.0})") << false;
    QTest::newRow("whole as text") << QByteArray(R"({"sellCount":"3"})") << false;
    QTest::newRow("decimal as text") << QByteArray(R"({"totalFee":"1.5"})") << false;
    // Null in place of a whole list is accepted, while a null among its items is refused, as the
    // next row shows.
    QTest::newRow("null list") << QByteArray(R"({"netValues":null,"data":null})") << true;
    QTest::newRow("null inside a list") << QByteArray(R"({"netValues":[1,null,2]})") << false;
    QTest::newRow("text inside a list") << QByteArray(R"({"benchmarkValues":[1,"2"]})") << false;
    QTest::newRow("list as object") << QByteArray(R"({"netValues":{}})") << false;
    QTest::newRow("trade not an object") << QByteArray(R"({"data":[1]})") << false;
    QTest::newRow("trade quantity fraction") << QByteArray(R"({"data":[{"quantity":100.5}]})") << false;
    QTest::newRow("condition of the wrong kind") << QByteArray(R"({"data":[{"conditions":[{"desc":5}]}]})") << false;
    QTest::newRow("null conditions") << QByteArray(R"({"data":[{"type":"B","conditions":null}]})") << true;
    // Digits in quotes are still text, so "12" is not converted to a number.
    QTest::newRow("type-only sid as text") << QByteArray(R"({"sid":"12"})") << false;
    QTest::newRow("type-only count fraction") << QByteArray(R"({"fullPositionDays":2.5})") << false;
    QTest::newRow("type-only decimal as text") << QByteArray(R"({"maxPosition":"80"})") << false;
    // An empty list is not taken for an empty map, though null is accepted in its place.
    QTest::newRow("type-only month map list") << QByteArray(R"({"monthMap":[]})") << false;
    QTest::newRow("type-only month map null") << QByteArray(R"({"monthMap":null})") << true;
    QTest::newRow("type-only trade hour number") << QByteArray(R"({"data":[{"hour":15}]})") << false;
    QTest::newRow("type-only trade canUse fraction") << QByteArray(R"({"data":[{"canUse":1.5}]})") << false;
    // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. It must be
    // refused, because a plain cast would turn it into -1.
    QTest::newRow("whole beyond 64 bits") << QByteArray(R"({"success":18446744073709551615})") << false;
}

void TestBacktestRecords::strictResult()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    // Parsed outside the try block, so the result depends on the reading of the fields and not on
    // the JSON syntax.
    const Json map = parsed(text.constData());
    bool parsedOk = true;
    try {
        // Refusal is signalled by an exception and the returned result is not needed. Another kind
        // of exception is not caught here, so it cannot count as an expected refusal.
        parseBacktestResult(map);
    } catch (const BacktestFormatError&) {
        parsedOk = false;
    }
    QCOMPARE(parsedOk, ok);
}

void TestBacktestRecords::defaultsAndKinds()
{
    // A result with a code alone is valid: counts and amounts are 0 and the lists are empty.
    const BacktestResult empty = parseBacktestResult(parsed(R"({"code":"600519"})"));
    QCOMPARE(empty.transactionCount, std::int64_t(0));
    QCOMPARE(empty.totalFee, 0.0);
    QVERIFY(empty.netValues.isEmpty() && empty.benchmarkValues.isEmpty() && empty.data.isEmpty());

    // The raw string needs its own delimiter J because the condition's text contains a closing
    // bracket followed by a quote, which would end a plain raw string early.
    const BacktestResult r = parseBacktestResult(parsed(
        R"J({"totalFee":3,"transactionCount":2,"winningRate":50,"netValues":[100000,100500.5],"data":[
            {"type":"S","quantity":100,"price":11.0,"hold":0,"created":"2024-01-09 15:00:00","avgPrice":10,
             "profit":95.5,"conditions":[{"desc":"表达式触发: Close > MA5 (Close:11, MA5:10.5)","result":11,
             "operator":">","executeValue":10.5}]},{"type":"B"}]})J"));
    // Sent as the integer 3 and read as a decimal, as the strict rules allow.
    QCOMPARE(r.totalFee, 3.0);
    QCOMPARE(r.transactionCount, std::int64_t(2));
    QCOMPARE(r.netValues, (QList<double>{100000, 100500.5}));
    QCOMPARE(r.data.size(), 2);
    QCOMPARE(r.data[0].conditions.size(), 1);
    QCOMPARE(r.data[0].conditions[0].op, QStringLiteral(">"));
    QCOMPARE(r.data[0].conditions[0].executeValue, 10.5);
    QCOMPARE(r.data[1].created, QString()); // no marker will be drawn for it
}

void TestBacktestRecords::markers()
{
    // Given newest first; a short date and a zero price are skipped without breaking the pair.
    BacktestTrade buy = trade("B", "2024-01-02 15:00:00", 10.0);
    // Two conditions on one trade, so that the joining of their texts into the mark's note can be
    // seen.
    buy.conditions = {{QStringLiteral("a"), 0, {}, 0}, {QStringLiteral("b"), 0, {}, 0}};
    // The input order is not kept: the marks come back oldest first, which pairing needs because a
    // sale closes a buy made before it.
    const QList<TradeMarker> m = buildTradeMarkers({
        trade("S", "2024-01-09 15:00:00", 11.0, 100, 0, 100),
        trade("S", "2024-3-5", 12.0),
        trade("TP", "2024-01-05 15:00:00", 0),
        buy,
        trade("BS", "2024-03-05 10:00:00", 9.0),
    });
    // Five trades give three marks. "2024-3-5" is too short to hold a full date, and the TP has a
    // price of 0.
    QCOMPARE(m.size(), 3);
    QCOMPARE(m[0].date, QStringLiteral("2024-01-02"));
    QCOMPARE(m[0].label, QStringLiteral("买入"));
    QCOMPARE(m[0].note, QStringLiteral("a; b"));
    // The skipped TP of 5 January lies between this buy and the sale of 9 January. Had it counted
    // as a sale, it would have taken the pair.
    QCOMPARE(m[0].pairedDate, std::optional<QString>(QStringLiteral("2024-01-09")));
    QCOMPARE(m[1].kind, QStringLiteral("sell"));
    // The pair is recorded on both marks, so the sale also points back to its buy, along with the
    // buy's price.
    QCOMPARE(m[1].pairedDate, std::optional<QString>(QStringLiteral("2024-01-02")));
    QCOMPARE(m[1].pairedPrice, std::optional<double>(10.0));
    // An unknown type is a buy, on the day of its time.
    QCOMPARE(m[2].kind, QStringLiteral("buy"));
    QCOMPARE(m[2].date, QStringLiteral("2024-03-05"));
    // No sale follows this buy, so its rate is absent rather than 0.
    QVERIFY(!m[2].returnRate);
}

// In the rate and days columns -1 stands for an absent value. A real rate of -1 would be a total
// loss, which no row uses.
void TestBacktestRecords::markerPairs_data()
{
    QTest::addColumn<QList<BacktestTrade>>("trades");
    QTest::addColumn<int>("buyIndex");  // the mark that should carry the pair, or -1
    QTest::addColumn<int>("sellIndex");
    QTest::addColumn<double>("rate");   // -1: absent
    QTest::addColumn<int>("holdDays");  // -1: absent

    // The rate is a fraction, not a percentage: (11 - 10) / 10 = 0.1, held from the 2nd to the
    // 9th, 7 days.
    QTest::newRow("price change") << QList<BacktestTrade>{trade("B", "2024-01-02 15:00:00", 10.0), trade("S", "2024-01-09 15:00:00", 11.0)}
                                  << 0 << 1 << 0.1 << 7;
    // When cost and profit are known they win over the prices: 950 / (10 * 1000) = 0.095, where
    // the price change alone would give 0.1.
    QTest::newRow("profit over cost first")
        << QList<BacktestTrade>{trade("B", "2024-01-02 15:00:00", 10.0), trade("TP", "2024-01-09 15:00:00", 11.0, 1000, 10.0, 950)}
        << 0 << 1 << 0.095 << 7;
    // The sale is measured against the nearest buy before it, at 12: (10.8 - 12) / 12 = -0.1 after
    // one day. The first buy stays without a pair.
    QTest::newRow("only the last buy pairs")
        << QList<BacktestTrade>{trade("B", "2024-01-02", 10.0), trade("B", "2024-01-03", 12.0), trade("SL", "2024-01-04", 10.8)}
        << 1 << 2 << -0.1 << 1;
    // Even without a buy the rate can be found from the sale itself, 50 / (10 * 100) = 0.05, but
    // there is no buy date to count the days from.
    QTest::newRow("sale without a buy, from profit")
        << QList<BacktestTrade>{trade("S", "2024-01-09", 11.0, 100, 10.0, 50)} << -1 << 0 << 0.05 << -1;
    // With neither a buy nor a cost there is nothing to divide by, so the rate is absent.
    QTest::newRow("sale without a buy or cost") << QList<BacktestTrade>{trade("S", "2024-01-09", 11.0)} << -1 << 0 << -1.0 << -1;
}

void TestBacktestRecords::markerPairs()
{
    QFETCH(QList<BacktestTrade>, trades);
    QFETCH(int, buyIndex);
    QFETCH(int, sellIndex);
    QFETCH(double, rate);
    QFETCH(int, holdDays);
    const QList<TradeMarker> m = buildTradeMarkers(trades);
    const TradeMarker& sell = m.at(sellIndex);
    QCOMPARE(sell.returnRate.has_value(), rate != -1.0);
    // The rate comes from a division, so it is compared with a relative tolerance. That works here
    // because no expected rate is 0.
    if (sell.returnRate)
        QVERIFY(qFuzzyCompare(*sell.returnRate, rate));
    QCOMPARE(sell.holdDays.value_or(-1), holdDays);
    QCOMPARE(sell.pairedDate.has_value(), buyIndex >= 0);
    for (int i = 0; i < sellIndex; ++i) {
        // The pair's values on its buy mark only; an earlier buy keeps none.
        QCOMPARE(m[i].returnRate.has_value(), i == buyIndex);
        QCOMPARE(m[i].pairedPrice.has_value(), i == buyIndex);
    }
    if (buyIndex >= 0) {
        // Optional values are compared exactly, so the buy must carry the very same rate as the
        // sale.
        QCOMPARE(m[buyIndex].returnRate, sell.returnRate);
        QCOMPARE(m[buyIndex].holdDays, sell.holdDays);
        QCOMPARE(m[buyIndex].pairedDate, std::optional<QString>(sell.date));
    }
}

void TestBacktestRecords::curves_data()
{
    QTest::addColumn<QList<QList<double>>>("nets");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QList<double>>("merged");
    // A curve that ends early keeps its last value: 1 + 10, 2 + 20, then 3 + 20 and 4 + 20.
    QTest::newRow("shorter adds its last") << QList<QList<double>>{{1, 2, 3, 4}, {10, 20}} << QStringList{"A", "B"}
                                           << QList<double>{11, 22, 23, 24};
    // A result without a curve counts as its uninvested share of 50 at each point: 1 + 50 and 2 +
    // 50.
    QTest::newRow("empty adds the share") << QList<QList<double>>{{1, 2}, {}} << QStringList{"A", "B"} << QList<double>{51, 52};
    // B and C were sent but have no result at all, so each adds its share: 1 + 50 + 50 = 101.
    QTest::newRow("sent without a result is cash") << QList<QList<double>>{{1, 2}} << QStringList{"A", "B", "C"}
                                                   << QList<double>{101, 102};
    // The longest curve sets the number of points. With none there is an empty curve, not a flat
    // line of cash.
    QTest::newRow("all empty") << QList<QList<double>>{{}, {}} << QStringList{"A", "B"} << QList<double>{};
}

void TestBacktestRecords::curves()
{
    QFETCH(QList<QList<double>>, nets);
    QFETCH(QStringList, sent);
    QFETCH(QList<double>, merged);
    BacktestResultList results;
    // The same values serve as net and benchmark, so one expected list checks that both are merged
    // by the same rule. The sent list must be at least as long as nets.
    for (qsizetype i = 0; i < nets.size(); ++i)
        fileBacktestResult(results, sent[i], series(nets[i], nets[i]));
    const MergedCurves c = mergeBacktestCurves(results, sent, 50);
    QCOMPARE(c.netValues, merged);
    QCOMPARE(c.benchmark, merged);
}

void TestBacktestRecords::dateLabels()
{
    const QDateTime start(QDate(2024, 1, 1), QTime(10, 30));
    // A single point gets the start date, a case with no interval to divide the days by.
    QCOMPARE(spreadDateLabels(start, start.addDays(10), 1), QStringList{"2024-01-01"});
    // Three points make two steps over 10 days, so 5 days each, with both ends included.
    QCOMPARE(spreadDateLabels(start, start.addDays(10), 3), (QStringList{"2024-01-01", "2024-01-06", "2024-01-11"}));
    QVERIFY(spreadDateLabels(start, start.addDays(10), 0).isEmpty());
    // A year over 250 points: evenly spread calendar days, the last on the end day.
    const QStringList year = spreadDateLabels(start, start.addDays(365), 250);
    QCOMPARE(year.size(), 250);
    // 2024 is a leap year, so 365 days after 1 January is still 31 December.
    QCOMPARE(year.last(), QStringLiteral("2024-12-31"));
}

void TestBacktestRecords::totals()
{
    BacktestResultList results;
    BacktestResult a = series({100, 110});
    a.expectedValue = 12.5;
    // Zero closing trades would make the win rate a division by zero, so the total has to fall
    // back to 0.
    a.sellCount = 0;
    a.sharpeRatio = 1;
    BacktestResult b = series({100, 90});
    b.expectedValue = -2.5;
    b.sharpeRatio = 2;
    fileBacktestResult(results, QStringLiteral("A"), a);
    fileBacktestResult(results, QStringLiteral("B"), b);
    // The list is the merged curve: 110 + 90 ends at the starting capital of 200, so the return is
    // 0 although each stock moved.
    const BacktestTotals t = backtestRunTotals(results, {200, 200}, 200);
    QCOMPARE(t.expectedValueSum, 10.0);
    QCOMPARE(t.winRate, 0.0); // no closing trades
    QCOMPARE(t.avgSharpeRatio, 1.5);
    QCOMPARE(t.totalReturn, 0.0);
    // Without a merged curve the final value falls back to the capital, which gives a return of 0
    // rather than a total loss.
    const BacktestTotals none = backtestRunTotals(results, {}, 200);
    QCOMPARE(none.finalValue, 200.0);
    QCOMPARE(none.totalReturn, 0.0);

    // Counts at the top of their type add up to that top, in the totals and a legend's summary.
    BacktestResultList huge = results;
    // Adding two of these counts would overflow a signed 64-bit integer, which is undefined
    // behaviour in C++, so the sum has to stop at the top.
    for (CodedBacktestResult& r : huge) {
        r.result.transactionCount = std::numeric_limits<std::int64_t>::max();
        r.result.sellCount = std::numeric_limits<std::int64_t>::max();
        r.result.success = std::numeric_limits<std::int64_t>::max();
    }
    const BacktestTotals capped = backtestRunTotals(huge, {200, 200}, 200);
    QCOMPARE(capped.tradeCount, std::numeric_limits<std::int64_t>::max());
    // Wins and closing trades are both held at the same top, so their ratio is still 100%.
    QCOMPARE(capped.winRate, 100.0);
    const BacktestSummary cappedSummary = mergeBacktestSummary(huge, {"A", "B"}, {"A", "B"}, 200, capped);
    QCOMPARE(cappedSummary.tradeCount, std::numeric_limits<std::int64_t>::max());

    // A later row of the same code replaces the earlier one in its place.
    fileBacktestResult(results, QStringLiteral("A"), series({1}));
    // The size stays 2 and A stays first, so filing a code again changes neither the number nor
    // the order of the results.
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].code, QStringLiteral("A"));
    QCOMPARE(results[0].result.netValues, QList<double>{1});
}

void TestBacktestRecords::summary_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<double>("sharpeA");
    QTest::addColumn<double>("initialCapital");
    QTest::addColumn<double>("finalValue");
    QTest::addColumn<double>("sharpe");
    // Capital 300000 over A, B and C (C had no bars): a share of 100000 each.
    QTest::newRow("one stock") << QStringList{"A"} << 1.0 << 100000.0 << 110000.0 << 1.0;
    // A ends at 110000 and C adds its untouched 100000. C has no result, so it does not pull the
    // Sharpe average down.
    QTest::newRow("a cash stock counts at its share") << QStringList{"A", "C"} << 1.0 << 200000.0 << 210000.0 << 1.0;
    // 110000 + 90000 + 100000 = 300000, and the Sharpe ratio is the mean of A and B, (1 + 2) / 2 =
    // 1.5.
    QTest::newRow("all three") << QStringList{"A", "B", "C"} << 1.0 << 300000.0 << 300000.0 << 1.5;
    // The ratio is held between -10 and 10, as this row and the next show.
    QTest::newRow("sharpe limited above") << QStringList{"A"} << 15.0 << 100000.0 << 110000.0 << 10.0;
    QTest::newRow("sharpe limited below") << QStringList{"A"} << -30.0 << 100000.0 << 110000.0 << -10.0;
    // Comparisons with NaN are false, so a range limit alone may let it through. It needs its own
    // case to become 0.
    QTest::newRow("not a number is 0") << QStringList{"A"} << qQNaN() << 100000.0 << 110000.0 << 0.0;
    // With nothing selected the full capital is used, and 123 and 7 come straight from the stored
    // totals.
    QTest::newRow("none selected: the run's totals") << QStringList{} << 1.0 << 300000.0 << 123.0 << 7.0;
}

void TestBacktestRecords::summary()
{
    QFETCH(QStringList, selected);
    QFETCH(double, sharpeA);
    QFETCH(double, initialCapital);
    QFETCH(double, finalValue);
    QFETCH(double, sharpe);
    BacktestResultList results;
    BacktestResult a = series({100000, 110000});
    a.sharpeRatio = sharpeA;
    BacktestResult b = series({100000, 90000});
    b.sharpeRatio = 2;
    fileBacktestResult(results, QStringLiteral("A"), a);
    fileBacktestResult(results, QStringLiteral("B"), b);
    // These values differ from anything the results would give, so the test can tell whether a
    // number was taken from the stored totals or worked out again.
    BacktestTotals stored;
    stored.finalValue = 123;
    stored.avgSharpeRatio = 7;
    const BacktestSummary s = mergeBacktestSummary(results, {"A", "B", "C"}, QSet<QString>(selected.cbegin(), selected.cend()),
                                                   300000, stored);
    QCOMPARE(s.initialCapital, initialCapital);
    QCOMPARE(s.finalValue, finalValue);
    QCOMPARE(s.sharpeRatio, sharpe);
    // For an empty selection the return is the stored one, left at 0 here. Working it out from 123
    // against 300000 would give almost -100.
    QCOMPARE(s.totalReturn, selected.isEmpty() ? 0.0 : (finalValue - initialCapital) / initialCapital * 100);
}

// These tests use records and arithmetic and no widgets, so a core application is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestBacktestRecords)
#include "tst_backtest_records.moc"
