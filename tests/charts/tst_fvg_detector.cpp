// Fair-value gaps: detection from the bars' flags, mitigation, merging, history and ranking.
#include "charts/fvg_detector.h"

#include <QtTest>

using namespace tavo;
using namespace tavo::FvgDetector;

namespace {

CandlePtr bar(double low, double high, int fvd = 0, double close = -1)
{
    CandleData c;
    c.low = low;
    c.high = high;
    c.open = (low + high) / 2;
    c.close = close < 0 ? (low + high) / 2 : close;
    c.fvd = fvd;
    return makeCandle(c);
}

// A support gap whose middle candle is at `k2` of the returned series: a.high = lo, b.low = hi.
void addSupportGap(CandleVector& v, double lo, double hi)
{
    v.push_back(bar(lo - 0.2, lo));
    v.push_back(bar(lo, hi));
    v.push_back(bar(hi, hi + 0.2, 1));
}

} // namespace

class TstFvgDetector : public QObject {
    Q_OBJECT
private slots:
    void detection_data();
    void detection();
    void mitigationStartsAfterThePattern();
    void mergeNeighbours();
    void mergeToleranceWithoutClose();
    void historyNeedsFourCandles();
    void rankingResistance();
    void rankingSupportAndOrder();
    void detectionByPrice();
    void debugText();
};

void TstFvgDetector::detection_data()
{
    QTest::addColumn<double>("thirdLow");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("zones");
    QTest::newRow("flagged gap") << 10.05 << 1 << 1;
    QTest::newRow("gap without flag") << 10.05 << 0 << 0;
    QTest::newRow("gap with bear flag") << 10.05 << -1 << 0;
    QTest::newRow("flag without gap") << 9.99 << 1 << 0;
}

void TstFvgDetector::detection()
{
    QFETCH(double, thirdLow);
    QFETCH(int, flag);
    QFETCH(int, zones);
    CandleVector v{bar(9.8, 10.00), bar(9.9, 10.2), bar(thirdLow, 10.3, flag)};
    const FvgZoneVector z = detectFvgZones(v, false);
    QCOMPARE(int(z.size()), zones);
    if (zones == 1) {
        QCOMPARE(z[0].k2, 1);
        QVERIFY(z[0].isSupport);
        QCOMPARE(z[0].bottom, 10.00);
        QCOMPARE(z[0].top, 10.05);
        QVERIFY(!z[0].mitigatedAt);
        QVERIFY(!z[0].rank);
    }
    QVERIFY(detectFvgZones(CandleVector{bar(1, 2), bar(3, 4)}, false).empty());
}

void TstFvgDetector::mitigationStartsAfterThePattern()
{
    // Resistance: a.low 12 > b.high 11.5; later highs inside the zone do not fill it.
    CandleVector v{bar(12, 12.5), bar(11.4, 12.2), bar(11.0, 11.5, -1), bar(11.2, 11.9), bar(11.3, 12.0)};
    FvgZoneVector z = detectFvgZones(v, false);
    QCOMPARE(z.size(), size_t(1));
    QVERIFY(!z[0].isSupport);
    QCOMPARE(z[0].top, 12.0);
    QCOMPARE(z[0].bottom, 11.5);
    QCOMPARE(z[0].mitigatedAt, std::optional<int>(4)); // high 12.0 reaches the top
    // Support: the third candle itself touching the bottom does not count (m starts at i + 2).
    CandleVector s{bar(9.5, 10), bar(10, 10.6), bar(10.5, 11, 1), bar(10.1, 10.8), bar(9.9, 10.4)};
    z = detectFvgZones(s, false);
    QCOMPARE(z.size(), size_t(1));
    QCOMPARE(z[0].mitigatedAt, std::optional<int>(4));
}

void TstFvgDetector::mergeNeighbours()
{
    FvgZone a{10, std::nullopt, true, 10.5, 10.0, std::nullopt};
    FvgZone b{12, 20, true, 10.8, 10.4, 1};
    FvgZone far{16, std::nullopt, true, 10.9, 10.45, std::nullopt};
    FvgZoneVector m = mergeFvgZones({b, a}, 10.0);
    QCOMPARE(m.size(), size_t(1));
    QCOMPARE(m[0].k2, 12);
    QCOMPARE(m[0].top, 10.8);
    QCOMPARE(m[0].bottom, 10.0);
    QCOMPARE(m[0].mitigatedAt, std::optional<int>(20));
    QVERIFY(!m[0].rank);
    m = mergeFvgZones({a, far}, 10.0); // 6 candles apart: never merged
    QCOMPARE(m.size(), size_t(2));
    QCOMPARE(mergeFvgZones({a}, 10.0).size(), size_t(1));
}

void TstFvgDetector::mergeToleranceWithoutClose()
{
    FvgZone a{10, std::nullopt, true, 10.0, 9.9, std::nullopt};
    FvgZone gap{11, std::nullopt, true, 10.2, 10.015, std::nullopt}; // 0.015 above a's top
    FvgZone wide{11, std::nullopt, true, 10.2, 10.03, std::nullopt}; // 0.03 above
    QCOMPARE(mergeFvgZones({a, gap}, 0).size(), size_t(1));
    QCOMPARE(mergeFvgZones({a, wide}, -5).size(), size_t(2));
}

void TstFvgDetector::historyNeedsFourCandles()
{
    // Gap [10.00, 10.05] around k2 1; filled 2 candles after k2 (index 3) → dropped.
    CandleVector quick{bar(9.8, 10.0), bar(9.9, 10.2), bar(10.05, 10.3, 1), bar(9.95, 10.2), bar(10, 10.3)};
    QVERIFY(selectFvgZones(quick, false).empty());
    // Filled 10 candles after k2 → a history zone.
    CandleVector late{bar(9.8, 10.0), bar(9.9, 10.2), bar(10.05, 10.3, 1)};
    for (int i = 0; i < 8; ++i)
        late.push_back(bar(10.2, 10.6));
    late.push_back(bar(9.9, 10.3)); // index 11
    const FvgZoneVector z = selectFvgZones(late, false);
    QCOMPARE(z.size(), size_t(1));
    QCOMPARE(z[0].mitigatedAt, std::optional<int>(11));
    QVERIFY(!z[0].rank);
    QVERIFY(selectFvgZones({}, false).empty());
}

void TstFvgDetector::rankingResistance()
{
    // Five active resistance gaps above a last close of 10, spread 5 candles apart so none merge.
    CandleVector v;
    const double tops[] = {14.0, 13.0, 12.0, 11.0, 10.5};
    for (double top : tops) {
        v.push_back(bar(top, top + 0.2));
        v.push_back(bar(top - 0.4, top + 0.1));
        v.push_back(bar(top - 0.5, top - 0.3, -1));
        v.push_back(bar(top - 0.6, top - 0.4));
        v.push_back(bar(top - 0.6, top - 0.4));
    }
    v.push_back(bar(9.5, 10.1, 0, 10.0));
    const FvgZoneVector z = selectFvgZones(v, false);
    QCOMPARE(z.size(), size_t(5));
    int ranked = 0;
    for (const FvgZone& zone : z) {
        QVERIFY(!zone.isSupport);
        if (zone.rank) {
            ++ranked;
            QVERIFY(*zone.rank >= 1 && *zone.rank <= 3);
        }
    }
    QCOMPARE(ranked, 3);
    QCOMPARE(z[0].rank, std::optional<int>(1));
    QCOMPARE(z[0].top, 10.5); // nearest to the close
    QCOMPARE(z[2].rank, std::optional<int>(3));
    QVERIFY(!z[3].rank);
    QVERIFY(z[3].k2 > z[4].k2); // unranked: newest first
}

void TstFvgDetector::rankingSupportAndOrder()
{
    // Two active supports 6 candles apart (never merged) whose middles lie 0.015 apart, within
    // the 0.6 % spacing of a close of 10: the nearer one is ranked, the other stays unranked.
    CandleVector v;
    addSupportGap(v, 9.00, 9.10); // k2 1, middle 9.05
    for (int i = 0; i < 3; ++i)
        v.push_back(bar(9.2, 9.5));
    v.push_back(bar(9.01, 9.03));
    v.push_back(bar(9.02, 9.12));
    v.push_back(bar(9.10, 9.3, 1)); // k2 7: [9.03, 9.10], middle 9.065
    for (int i = 0; i < 3; ++i)
        v.push_back(bar(9.6, 10.1, 0, 10.0));
    const FvgZoneVector z = selectFvgZones(v, false);
    QCOMPARE(z.size(), size_t(2));
    QCOMPARE(z[0].k2, 7);
    QCOMPARE(z[0].rank, std::optional<int>(1));
    QCOMPARE(z[1].k2, 1);
    QVERIFY(!z[1].rank);
    QVERIFY(z[0].isSupport && z[1].isSupport);
    // A close below every support gives no support rank.
    CandleVector below = v;
    below.push_back(bar(9.5, 9.6, 0, 8.5));
    for (const FvgZone& zone : selectFvgZones(below, false))
        QVERIFY(!zone.rank || zone.mitigatedAt);
}

void TstFvgDetector::detectionByPrice()
{
    CandleVector v{bar(9.8, 10.00), bar(9.9, 10.2), bar(10.03, 10.3)};
    QCOMPARE(detectFvgZonesByPrice(v, false).size(), size_t(1)); // 0.03 and 0.3 %
    CandleVector small{bar(9.8, 10.00), bar(9.9, 10.2), bar(10.01, 10.3)};
    QVERIFY(detectFvgZonesByPrice(small, false).empty());
    CandleVector etf{bar(0.9, 1.000), bar(0.95, 1.01), bar(1.002, 1.02)};
    QCOMPARE(detectFvgZonesByPrice(etf, true).size(), size_t(1));
    QVERIFY(detectFvgZonesByPrice(etf, false).empty());
}

void TstFvgDetector::debugText()
{
    FvgZone z{3, std::nullopt, true, 10.5, 10, std::nullopt};
    QCOMPARE(z.debugText(), QStringLiteral("FvgZone(SUPPORT, [10, 10.5], Mid: 10.25, K2: 3, ACTIVE)"));
    z.mitigatedAt = 9;
    z.isSupport = false;
    QCOMPARE(z.debugText(), QStringLiteral("FvgZone(RESISTANCE, [10, 10.5], Mid: 10.25, K2: 3, MITIGATED(@9))"));
}

QTEST_MAIN(TstFvgDetector)
#include "tst_fvg_detector.moc"
