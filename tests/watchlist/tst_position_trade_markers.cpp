// The chart marks of a simulated position: the entry, and the exit of a settled position with
// its label from the server's flags.
#include "watchlist/position_trade_markers.h"

#include <QtTest>

using namespace tavo;

// markers() compares just the kinds of the marks, in order, over a table of positions, while
// settledPairs() looks into the fields of one full position and then reopens it. Both fill a
// TrackedPosition by hand, so no server or widget takes part.
class TestPositionTradeMarkers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markers_data();
    void markers();
    void settledPairs();
};

void TestPositionTradeMarkers::markers_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("buyDate");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("closeDate");
    QTest::addColumn<double>("closePrice");
    QTest::addColumn<bool>("tp");
    QTest::addColumn<bool>("sl");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("holding") << "holding" << "2024-03-01" << 10.0 << "" << 0.0 << false << false << QStringList{"buy"};
    // A cost of 0 drops the entry mark even though the buy date is set.
    QTest::newRow("no entry price") << "holding" << "2024-03-01" << 0.0 << "" << 0.0 << false << false << QStringList{};
    QTest::newRow("closed plain") << "closed" << "2024-03-01" << 10.0 << "2024-04-01" << 12.0 << false << false
                                  << QStringList{"buy", "sell"};
    // Both flags are set and the close of 9 lies below the cost of 10, yet the kind is "tp": the
    // flags decide, not the prices.
    QTest::newRow("take profit wins") << "closed" << "2024-03-01" << 10.0 << "2024-04-01" << 9.0 << true << true
                                      << QStringList{"buy", "tp"};
    // The close of 12 is a gain on 10, and the mark is still "sl" because of the flag.
    QTest::newRow("stop loss") << "closed" << "2024-03-01" << 10.0 << "2024-04-01" << 12.0 << false << true
                               << QStringList{"buy", "sl"};
    QTest::newRow("closed without a price: not settled") << "closed" << "2024-03-01" << 10.0 << "2024-04-01" << 0.0
                                                         << false << false << QStringList{"buy"};
    // The two marks are judged apart: an empty buy date drops the entry and leaves the exit.
    QTest::newRow("exit without an entry") << "closed" << "" << 10.0 << "2024-04-01" << 12.0 << false << false
                                           << QStringList{"sell"};
}

void TestPositionTradeMarkers::markers()
{
    QFETCH(QString, status);
    QFETCH(QString, buyDate);
    QFETCH(double, cost);
    QFETCH(QString, closeDate);
    QFETCH(double, closePrice);
    QFETCH(bool, tp);
    QFETCH(bool, sl);
    QFETCH(QStringList, kinds);
    TrackedPosition p;
    p.status = status;
    p.buyDate = buyDate;
    p.costPrice = cost;
    p.closeDate = closeDate;
    p.closePrice = closePrice;
    p.tpHit = tp;
    p.slHit = sl;
    QStringList got;
    // The kinds are gathered in the builder's order, so a swapped, missing or extra mark fails the
    // comparison.
    for (const TradeMarker& m : buildPositionTradeMarkers(p))
        got << m.kind;
    QCOMPARE(got, kinds);
}

void TestPositionTradeMarkers::settledPairs()
{
    TrackedPosition p;
    p.status = QStringLiteral("closed");
    p.buyDate = QStringLiteral("2024-03-01");
    p.costPrice = 10;
    p.closeDate = QStringLiteral("2024-04-01");
    p.closePrice = 12;
    p.profitRate = 20;
    p.holdDays = 31;
    p.strategyTag = QStringLiteral("B1");
    p.notes = QStringLiteral("按计划止盈");
    const QList<TradeMarker> m = buildPositionTradeMarkers(p);
    // The size comes first, since a failed comparison leaves the test before m[1] is read.
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].label, QStringLiteral("建仓"));
    // The rate is a fraction, not a percentage: 20 percent becomes 0.2. The prices agree, (12 -
    // 10) / 10.
    QCOMPARE(m[0].returnRate, std::optional<double>(0.2));
    // The marks point at each other: the entry holds the exit's date, and the exit below holds the
    // entry's price.
    QCOMPARE(m[0].pairedDate, std::optional<QString>(QStringLiteral("2024-04-01")));
    // The entry's note is the strategy tag; the exit's note is the position's own notes.
    QCOMPARE(m[0].note, QStringLiteral("B1"));
    QCOMPARE(m[1].label, QStringLiteral("平仓"));
    QCOMPARE(m[1].holdDays, std::optional<int>(31));
    QCOMPARE(m[1].pairedPrice, std::optional<double>(10));
    QCOMPARE(m[1].note, QStringLiteral("按计划止盈"));

    // An open position has no return rate and no pair.
    p.status = QStringLiteral("holding");
    // Just the status has changed. The close date, close price and profit rate are still filled
    // in, and must not leak into the entry mark.
    const QList<TradeMarker> open = buildPositionTradeMarkers(p);
    QCOMPARE(open.size(), 1);
    QVERIFY(!open[0].returnRate);
    QVERIFY(!open[0].pairedDate);
}

QTEST_MAIN(TestPositionTradeMarkers)
#include "tst_position_trade_markers.moc"
