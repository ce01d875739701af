// The bar format of app/day/his: strict types, the derived values and the candle built from each bar.
#include "base/json_reader.h"
#include "stocks/kline_bar.h"

#include <QtTest>

using namespace tavo;

namespace {
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}
} // namespace

class TestKlineBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barWithoutIndicatorBlock();
    void numbersAndTimes_data();
    void numbersAndTimes();
    void doubleVolumeAndWashout_data();
    void doubleVolumeAndWashout();
    void wrongTypeFailsWholeList_data();
    void wrongTypeFailsWholeList();
    void candleCarriesChartFields();
};

void TestKlineBar::barWithoutIndicatorBlock()
{
    const auto bar = parseKlineBar(parsed(R"({"c":"600519","n":"贵州茅台","d":"2024-03-13","o":1700.5,"cl":1712})"), {});
    QVERIFY(bar);
    QCOMPARE(bar->code, QStringLiteral("600519"));
    QCOMPARE(bar->name, QStringLiteral("贵州茅台"));
    QCOMPARE(bar->close, 1712.0);
    QCOMPARE(bar->indicators, BarIndicators());
    QCOMPARE(bar->indicators.tagMask, 0);
    QVERIFY(!bar->timestamp);
    // Nulls read as absent.
    const auto nulls = parseKlineBar(parsed(R"({"c":null,"o":null,"ti":null,"ts":null})"), {});
    QVERIFY(nulls);
    QCOMPARE(nulls->code, QString());
    QVERIFY(!nulls->timestamp);
}

void TestKlineBar::numbersAndTimes_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<qint64>("volume");
    QTest::addColumn<double>("marketCap");
    QTest::addColumn<qint64>("candleTime");

    const qint64 midnight = QDate(2024, 3, 13).startOfDay().toMSecsSinceEpoch();
    QTest::newRow("fraction of volume dropped") << R"({"d":"2024-03-13","v":12345.9})" << qint64(12345) << 0.0 << midnight;
    QTest::newRow("real timestamp") << R"({"d":"2024-03-13","ts":1.7e12})" << qint64(0) << 0.0 << qint64(1700000000000);
    QTest::newRow("ts 0 takes the date") << R"({"d":"2024-03-13","ts":0})" << qint64(0) << 0.0 << midnight;
    QTest::newRow("no date, no ts") << R"({"d":"13/03/2024"})" << qint64(0) << 0.0 << qint64(0);
    QTest::newRow("mcap when mc absent") << R"({"d":"2024-03-13","mcap":5.2e10})" << qint64(0) << 5.2e10 << midnight;
    QTest::newRow("mc wins") << R"({"d":"2024-03-13","mc":7,"mcap":5.2e10})" << qint64(0) << 7.0 << midnight;
    QTest::newRow("mc null falls back") << R"({"mc":null,"mcap":3})" << qint64(0) << 3.0 << qint64(0);
    QTest::newRow("neither") << R"({"d":"2024-02-30"})" << qint64(0) << 0.0 << qint64(0);
}

void TestKlineBar::numbersAndTimes()
{
    QFETCH(QString, bar);
    QFETCH(qint64, volume);
    QFETCH(double, marketCap);
    QFETCH(qint64, candleTime);
    const auto r = parseKlineBars(*json::parse(QStringLiteral("[%1]").arg(bar)), {});
    QVERIFY(r);
    QCOMPARE(r->bars.size(), 1);
    QCOMPARE(r->bars[0].volume, volume);
    QCOMPARE(r->bars[0].marketCap, marketCap);
    QCOMPARE(r->candles[0]->time, candleTime);
    QCOMPARE(r->candles[0]->volume, double(volume));
    // The bar's own time follows the same rule, so the crosshair can match candles to bars.
    QCOMPARE(r->bars[0].time(), candleTime);
}

void TestKlineBar::doubleVolumeAndWashout_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("washoutFlag");
    QTest::addColumn<int>("doubleVolume");
    QTest::addColumn<int>("tagMask");

    QTest::newRow("dvh bits counted") << R"({"dvh":5,"dvc":7})" << true << 2 << 0;
    QTest::newRow("dvh 0 keeps dvc") << R"({"dvh":0,"dvc":7})" << true << 7 << 0;
    QTest::newRow("bits above 29 ignored") << R"({"dvh":3221225473,"dvc":7})" << true << 1 << 0;
    QTest::newRow("all 30 low bits") << R"({"dvh":1073741823})" << true << 30 << 0;
    QTest::newRow("washout added") << R"({"dzh":1,"tag":2})" << true << 0 << 4098;
    QTest::newRow("washout already set") << R"({"dzh":1,"tag":4096})" << true << 0 << 4096;
    QTest::newRow("washout with other bits") << R"({"dzh":1,"tag":4097})" << true << 0 << 4097;
    QTest::newRow("flag off") << R"({"dzh":1,"tag":2})" << false << 0 << 2;
    QTest::newRow("dzh 2 is no hit") << R"({"dzh":2,"tag":2})" << true << 0 << 2;
}

void TestKlineBar::doubleVolumeAndWashout()
{
    QFETCH(QString, block);
    QFETCH(bool, washoutFlag);
    QFETCH(int, doubleVolume);
    QFETCH(int, tagMask);
    const auto ind = parseBarIndicators(*json::parse(block), KlineParseOptions{washoutFlag});
    QVERIFY(ind);
    QCOMPARE(ind->doubleVolumeCount, doubleVolume);
    QCOMPARE(ind->tagMask, tagMask);
}

void TestKlineBar::wrongTypeFailsWholeList_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("price as text") << R"({"o":"12.3"})" << "o";
    QTest::newRow("code as number") << R"({"c":600519})" << "c";
    QTest::newRow("ti not an object") << R"({"ti":[1]})" << "ti";
    QTest::newRow("indicator as text") << R"({"ti":{"m5":"1"}})" << "m5";
    QTest::newRow("unkept key as text") << R"({"ti":{"e12":"1"}})" << "e12";
    QTest::newRow("dvh as bool") << R"({"ti":{"dvh":true}})" << "dvh";
    QTest::newRow("mcap as text beside mc") << R"({"mc":1,"mcap":"2"})" << "mcap";
    QTest::newRow("element not an object") << R"(7)" << "对象";
}

void TestKlineBar::wrongTypeFailsWholeList()
{
    QFETCH(QString, second);
    QFETCH(QString, mentions);
    const Json list = *json::parse(QStringLiteral(R"([{"d":"2024-03-12","o":1},%1,{"d":"2024-03-14"}])").arg(second));
    KlineParseError error;
    QVERIFY(!parseKlineBars(list, {}, &error));
    QVERIFY2(error.message.contains(mentions), qPrintable(error.message));
    QVERIFY2(error.message.contains(QStringLiteral("第2根")), qPrintable(error.message));
    KlineParseError notList;
    QVERIFY(!parseKlineBars(parsed(R"({"o":1})"), {}, &notList));
    QVERIFY(!notList.message.isEmpty());
}

void TestKlineBar::candleCarriesChartFields()
{
    const auto r = parseKlineBars(parsed(R"([{"c":"000001","d":"2024-03-13","o":10,"h":11,"l":9.5,"cl":10.5,"v":100,
        "tun":1.25,"mc":3e10,"ti":{"inc":5,"vi":91,"dif":0.1,"dea":0.05,"mcd":0.1,"r1":60,"k":70,"d":65,"j":80,
        "zl":12,"zxl":9.8,"zxs":10.1,"zsa":0.01,"zla":0.02,"zsh":1,"zlh":0,"dzh":1,"tag":32,"zxt":12.5,"zxh":-3,
        "zth":1.25,"amvh":1,"fvd":-1,"m5":10.2,"m10":10.1,"m20":10,"m30":9.9,"m60":9.8,"m90":9.7,"m120":9.6,"m250":9.5}}])"),
                                  {});
    QVERIFY(r);
    const CandleData& c = *r->candles[0];
    QCOMPARE(c.open, 10.0);
    QCOMPARE(c.high, 11.0);
    QCOMPARE(c.low, 9.5);
    QCOMPARE(c.close, 10.5);
    QCOMPARE(c.turnover, 1.25);
    QCOMPARE(c.inc, 5.0);
    QCOMPARE(c.vi, 91.0);
    QCOMPARE(c.j, 80.0);
    QCOMPARE(c.r1, 60.0);
    QCOMPARE(c.zl, 12.0);
    QCOMPARE(c.zxl, 9.8);
    QCOMPARE(c.zxs, 10.1);
    QCOMPARE(c.zsh, 1);
    QCOMPARE(c.dzh, 1);
    QCOMPARE(c.tag, 32 | 4096);
    QCOMPARE(c.zxh, -3);
    QCOMPARE(c.zth, 1.25);
    QCOMPARE(c.amvh, 1);
    QCOMPARE(c.fvd, -1);
    QCOMPARE(c.m5, 10.2);
    QCOMPARE(c.m250, 9.5);
    QCOMPARE(c.date, QStringLiteral("2024-03-13"));
    // K and D and the market cap stay on the bar.
    QCOMPARE(r->bars[0].indicators.k, 70.0);
    QCOMPARE(r->bars[0].marketCap, 3e10);
}

QTEST_GUILESS_MAIN(TestKlineBar)
#include "tst_kline_bar.moc"
