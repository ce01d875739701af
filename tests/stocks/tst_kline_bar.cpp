// The bar format of app/day/his: strict types, the derived values and the candle built from each bar;
// the bars read straight from simdjson's document against the bars read from the JSON value.
#include "base/json_fast_value.h"
#include "base/json_reader.h"
#include "stocks/kline_bar.h"
#include "tools/devserver/dev_kline.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QtTest>
#include <cmath>
#include <ctime>

using namespace tavo;

namespace {
// Dereferences the parse result without a check, so the text must be valid JSON. For literals
// written in a test, not for input that may fail.
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

// Outcome of one text read along both routes. An empty optional means that route refused the list,
// and the matching string then holds the message it gave.
struct BothWays {
    bool fast = false; // simdjson settled the text
    std::optional<KlineParseResult> tree, document;
    QString treeError, documentError;
};

// The list read from the reader's JSON value and from the document of the same text.
BothWays readBothWays(const QByteArray& text, const KlineParseOptions& options = {})
{
    // Both routes start from the same bytes and the same options, so any difference between them
    // comes from the parsing itself.
    BothWays out;
    KlineParseError treeError;
    out.tree = parseKlineBars(*json::parse(text), options, &treeError);
    out.treeError = treeError.message;
    // simdjson reads some bytes past the end of its input, so the buffer needs spare room there.
    // The reserve gives the copy 64 bytes more than the text, and the real slack, capacity less
    // size, goes to the call below. Being declared before the parsed value, the buffer also
    // outlives it.
    QByteArray padded = text;
    padded.reserve(text.size() + 64);
    json::ParsedValue value;
    value.fast = json::parseFastValue(padded.constData(), std::size_t(padded.size()),
                                      std::size_t(padded.capacity() - padded.size()));
    out.fast = value.fast != nullptr;
    // When simdjson does not settle the text, the value carries the reader's JSON instead and both
    // routes run over the same kind of value. The fast flag tells the tests which case they got,
    // since agreement means little in this one.
    if (!value.fast)
        value.value = *json::parse(text);
    KlineParseError documentError;
    out.document = parseKlineBars(value, options, &documentError);
    out.documentError = documentError.message;
    return out;
}

// Compares exactly, with no tolerance: both routes must arrive at the same doubles. A NaN in a
// field would make a candle differ even from itself, while 0.0 and -0.0 count as equal. The fields
// are listed by hand, so one added to CandleData goes unnoticed by these tests until it is added
// here.
bool sameCandle(const CandleData& a, const CandleData& b)
{
    return a.time == b.time && a.open == b.open && a.high == b.high && a.low == b.low && a.close == b.close
        && a.volume == b.volume && a.zxs == b.zxs && a.zxl == b.zxl && a.turnover == b.turnover && a.inc == b.inc
        && a.j == b.j && a.r1 == b.r1 && a.zl == b.zl && a.vi == b.vi && a.dzh == b.dzh && a.dif == b.dif
        && a.dea == b.dea && a.mcd == b.mcd && a.tag == b.tag && a.zxt == b.zxt && a.zxh == b.zxh && a.zth == b.zth
        && a.zsa == b.zsa && a.zla == b.zla && a.zsh == b.zsh && a.zlh == b.zlh && a.amvh == b.amvh && a.fvd == b.fvd
        && a.m5 == b.m5 && a.m10 == b.m10 && a.m20 == b.m20 && a.m30 == b.m30 && a.m60 == b.m60 && a.m90 == b.m90
        && a.m120 == b.m120 && a.m250 == b.m250 && a.date == b.date;
}

// Same outcome, message, bars and candles, field by field.
void compareBothWays(const BothWays& r)
{
    // Success or failure is compared first, then the messages, so two failures must also be worded
    // alike. A failed check returns from this helper only, not from the test that called it, so
    // callers have to ask QTest::currentTestFailed() before going on.
    QCOMPARE(r.document.has_value(), r.tree.has_value());
    QCOMPARE(r.documentError, r.treeError);
    if (!r.tree)
        return;
    // Sizes must agree before the loop, which runs over the tree's bars and uses the same index on
    // the document's bars and on both candle lists. It relies on one candle for each bar.
    QCOMPARE(r.document->bars.size(), r.tree->bars.size());
    QCOMPARE(r.document->candles.size(), r.tree->candles.size());
    for (qsizetype i = 0; i < r.tree->bars.size(); ++i) {
        QVERIFY2(r.document->bars.at(i) == r.tree->bars.at(i), qPrintable(QStringLiteral("bar %1").arg(i)));
        QVERIFY2(sameCandle(*r.document->candles.at(std::size_t(i)), *r.tree->candles.at(std::size_t(i))),
                 qPrintable(QStringLiteral("candle %1").arg(i)));
        // A negative zero stays one.
        QCOMPARE(std::signbit(r.document->bars.at(i).open), std::signbit(r.tree->bars.at(i).open));
    }
}

// Sets the process's zone for a test and puts the one it had back.
class ZoneScope {
public:
    // The old value is read before it is overwritten. qgetenv gives an empty array both for an
    // unset variable and for one set to nothing, so whether it was set is kept apart. tzset()
    // makes the C library take up the new zone, which localtime_r need not do by itself.
    explicit ZoneScope(const QByteArray& zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs also when a check leaves the test early, so a failing row does not pass its zone on to
    // the next. A variable that was not set is removed rather than set to empty, because an empty
    // TZ does not mean the system's default zone.
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};
} // namespace

// Qt Test runs a slot once for each row made by the slot of the same name ending in _data. The
// first tests pin values and messages outright; the documentMatchesTree ones check that the two
// routes agree.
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
    void documentMatchesTreeOnServerAnswers_data();
    void documentMatchesTreeOnServerAnswers();
    void documentMatchesTreeOnEdgeInputs_data();
    void documentMatchesTreeOnEdgeInputs();
    void candleTimesAtLocalMidnight_data();
    void candleTimesAtLocalMidnight();
};

void TestKlineBar::barWithoutIndicatorBlock()
{
    const auto bar = parseKlineBar(parsed(R"({"c":"600519","n":"贵州茅台","d":"2024-03-13","o":1700.5,"cl":1712})"), {});
    QVERIFY(bar);
    QCOMPARE(bar->code, QStringLiteral("600519"));
    QCOMPARE(bar->name, QStringLiteral("贵州茅台"));
    QCOMPARE(bar->close, 1712.0);
    // The comparison with a default block would hold whatever the defaults were, so the next check
    // pins one of them to 0.
    QCOMPARE(bar->indicators, BarIndicators());
    QCOMPARE(bar->indicators.tagMask, 0);
    // The timestamp stays empty although the bar has a date: the date is used only when the time
    // is asked for, not stored as a timestamp.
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

    // Taken in the zone of the machine that runs the test, so the rows hold in whatever zone that
    // is.
    const qint64 midnight = QDate(2024, 3, 13).startOfDay().toMSecsSinceEpoch();
    QTest::newRow("fraction of volume dropped") << R"({"d":"2024-03-13","v":12345.9})" << qint64(12345) << 0.0 << midnight;
    QTest::newRow("real timestamp") << R"({"d":"2024-03-13","ts":1.7e12})" << qint64(0) << 0.0 << qint64(1700000000000);
    QTest::newRow("ts 0 takes the date") << R"({"d":"2024-03-13","ts":0})" << qint64(0) << 0.0 << midnight;
    // A date not in year-month-day order gives no time, and with no timestamp either the candle's
    // time is 0. The last row gets there with a well-formed date that is not a day, 30 February.
    QTest::newRow("no date, no ts") << R"({"d":"13/03/2024"})" << qint64(0) << 0.0 << qint64(0);
    QTest::newRow("mcap when mc absent") << R"({"d":"2024-03-13","mcap":5.2e10})" << qint64(0) << 5.2e10 << midnight;
    QTest::newRow("mc wins") << R"({"d":"2024-03-13","mc":7,"mcap":5.2e10})" << qint64(0) << 7.0 << midnight;
    // A null counts as absent, so mcap is used here. The bar has no date, hence the time 0.
    QTest::newRow("mc null falls back") << R"({"mc":null,"mcap":3})" << qint64(0) << 3.0 << qint64(0);
    QTest::newRow("neither") << R"({"d":"2024-02-30"})" << qint64(0) << 0.0 << qint64(0);
}

void TestKlineBar::numbersAndTimes()
{
    QFETCH(QString, bar);
    QFETCH(qint64, volume);
    QFETCH(double, marketCap);
    QFETCH(qint64, candleTime);
    // The bar is wrapped in a list because parseKlineBars returns the candles together with the
    // bars, and both are checked below.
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

    // 5 is binary 101, two bits set, so the count is 2 and the dvc of 7 gives way. With dvh 0, as
    // in the next row, dvc stands.
    QTest::newRow("dvh bits counted") << R"({"dvh":5,"dvc":7})" << true << 2 << 0;
    QTest::newRow("dvh 0 keeps dvc") << R"({"dvh":0,"dvc":7})" << true << 7 << 0;
    // 3221225473 is 2^31 + 2^30 + 1. Bits 31 and 30 lie above the 30 that count, which leaves bit
    // 0 and a count of 1.
    QTest::newRow("bits above 29 ignored") << R"({"dvh":3221225473,"dvc":7})" << true << 1 << 0;
    QTest::newRow("all 30 low bits") << R"({"dvh":1073741823})" << true << 30 << 0;
    // The washout bit is 4096 and is joined with OR: 2 becomes 4098, while 4096 and 4097 in the
    // next rows already hold it and stay as they are.
    QTest::newRow("washout added") << R"({"dzh":1,"tag":2})" << true << 0 << 4098;
    QTest::newRow("washout already set") << R"({"dzh":1,"tag":4096})" << true << 0 << 4096;
    QTest::newRow("washout with other bits") << R"({"dzh":1,"tag":4097})" << true << 0 << 4097;
    QTest::newRow("flag off") << R"({"dzh":1,"tag":2})" << false << 0 << 2;
    // Only a dzh of exactly 1 sets the bit; other non-zero values leave the tag alone.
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
    // The first column is the second bar of a three-bar list, the other a text the error message
    // has to contain.
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("price as text") << R"({"o":"12.3"})" << "o";
    QTest::newRow("code as number") << R"({"c":600519})" << "c";
    QTest::newRow("ti not an object") << R"({"ti":[1]})" << "ti";
    QTest::newRow("indicator as text") << R"({"ti":{"m5":"1"}})" << "m5";
    // The type is checked even for a key whose value is not kept, and two rows down for an mcap
    // that mc already overrides. Skipping the check for unused values would break these rows.
    QTest::newRow("unkept key as text") << R"({"ti":{"e12":"1"}})" << "e12";
    QTest::newRow("dvh as bool") << R"({"ti":{"dvh":true}})" << "dvh";
    QTest::newRow("mcap as text beside mc") << R"({"mc":1,"mcap":"2"})" << "mcap";
    QTest::newRow("element not an object") << R"(7)" << "对象";
}

void TestKlineBar::wrongTypeFailsWholeList()
{
    QFETCH(QString, second);
    QFETCH(QString, mentions);
    // The bad bar stands between two good ones, so a parser that skipped it or returned the bars
    // before it would be caught. The message counts bars from one, hence 第2根 for index 1.
    const Json list = *json::parse(QStringLiteral(R"([{"d":"2024-03-12","o":1},%1,{"d":"2024-03-14"}])").arg(second));
    KlineParseError error;
    QVERIFY(!parseKlineBars(list, {}, &error));
    QVERIFY2(error.message.contains(mentions), qPrintable(error.message));
    QVERIFY2(error.message.contains(QStringLiteral("第2根")), qPrintable(error.message));
    // A top-level value that is not a list must fail too, and with a message, though no bar can be
    // named.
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
    // The tag arrives as 32 and dzh is 1, so the candle has 4128. The options are left at their
    // defaults, which shows that the washout bit is added unless it is switched off.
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

void TestKlineBar::documentMatchesTreeOnServerAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("klt");
    QTest::addColumn<bool>("malformed");

    QTest::newRow("index, 5000 day bars") << "000001.SH" << 5000 << "" << false;
    QTest::newRow("index, weeks") << "000001.SH" << 600 << "102" << false;
    QTest::newRow("index, months") << "399006.SZ" << 200 << "103" << false;
    // One pass over the stocks: three whose code starts with 60, then three with 30. A 30 code
    // standing before the third 60 code is passed over, and a universe with fewer matches gives
    // fewer rows.
    int added = 0;
    for (const auto& stock : dev::devStockUniverse().stocks) {
        if (added == 6)
            break;
        // A few stocks of two boards.
        if (stock.code.startsWith(QLatin1String(added < 3 ? "60" : "30"))) {
            QTest::addRow("%s", qPrintable(stock.code)) << stock.code << 250 << "" << false;
            ++added;
        }
    }
    // The answer with a price sent as text.
    QTest::newRow("malformed answer") << "600000" << 120 << "" << true;
}

void TestKlineBar::documentMatchesTreeOnServerAnswers()
{
    QFETCH(QString, code);
    QFETCH(int, limit);
    QFETCH(QString, klt);
    QFETCH(bool, malformed);
    // The end date is fixed, so the bars asked for do not move with the day the test runs.
    const Json list = dev::devKline().bars(code, QDate(2026, 12, 15), limit, {}, {}, klt, malformed);
    // Two empty lists would compare equal and prove nothing.
    QVERIFY(!list.empty());
    for (const bool washout : {true, false}) {
        const BothWays r = readBothWays(json::dumpBytes(list), KlineParseOptions{washout});
        // Without simdjson both routes would read the reader's value, and the comparison would
        // hold trivially.
        QVERIFY(r.fast);
        // Agreement alone is not enough: the malformed answer must be refused and the others
        // accepted.
        QCOMPARE(r.tree.has_value(), !malformed);
        compareBothWays(r);
        // A failed check in the helper has not left this function, so the second washout setting
        // is skipped here by hand.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestKlineBar::documentMatchesTreeOnEdgeInputs_data()
{
    // The rows give no expected bars. They claim only that both routes end alike, and which route
    // the text takes.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("fast"); // simdjson settles the text (else both go the reader's way)

    const auto row = [](const char* name, const char* list, bool fast = true) {
        QTest::newRow(name) << QByteArray(list) << fast;
    };
    row("empty list", "[]");
    row("not a list", R"({"c":"600519"})");
    row("null list", "null");
    row("element null", R"([{"d":"2024-03-12"},null])");
    row("element text", R"([{"d":"2024-03-12"},"x"])");
    row("empty bar", "[{}]");
    row("all null", R"([{"c":null,"n":null,"d":null,"o":null,"h":null,"l":null,"cl":null,"v":null,"ti":null,"ts":null,"tun":null,"mc":null,"mcap":null}])");
    row("code as number", R"([{"c":600519}])");
    row("name as list", R"([{"n":["贵州茅台"]}])");
    row("date as bool", R"([{"d":true}])");
    row("open as text", R"([{"o":"12.3"}])");
    row("close as object", R"([{"cl":{}}])");
    row("volume as bool", R"([{"v":false}])");
    row("volume real", R"([{"v":12345.9}])");
    row("volume negative real", R"([{"v":-12345.9}])");
    row("volume at the signed limit", R"([{"v":9223372036854775807}])");
    row("volume past the signed limit", R"([{"v":9223372036854775808}])");
    row("volume at the unsigned limit", R"([{"v":18446744073709551615}])");
    // 2^64, one more than an unsigned 64-bit integer holds, so simdjson does not settle the text.
    // The same goes for one below -2^63 two rows down.
    row("volume past 64 bits", R"([{"v":18446744073709551616}])", false);
    row("volume most negative", R"([{"v":-9223372036854775808}])");
    row("volume below 64 bits", R"([{"v":-9223372036854775809}])", false);
    // 1e19 is above 2^63, about 9.22e18. Converting such a double straight to a signed 64-bit
    // integer is undefined in C++, so both routes have to meet the case on purpose and in the same
    // way.
    row("volume real past the range", R"([{"v":1e19}])");
    row("volume real huge", R"([{"v":1e300}])");
    row("negative zero", R"([{"o":-0,"h":-0.0,"v":-0}])");
    row("negative zero real open", R"([{"o":-0.0}])");
    // Too small for a double, which ends near 4.9e-324.
    row("underflow", R"([{"o":1e-400}])");
    row("exponent forms", R"([{"o":1E2,"h":1.0,"l":-5,"cl":12345678901234567890}])");
    row("ts as text", R"([{"ts":"1700000000000"}])");
    row("ts real", R"([{"d":"2024-03-13","ts":1.7e12}])");
    row("ts zero takes the date", R"([{"d":"2024-03-13","ts":0}])");
    row("date with a time", R"([{"d":"2024-03-13T09:30:00"}])");
    row("date not a day", R"([{"d":"2024-02-30"}])");
    row("turnover as list", R"([{"tun":[1]}])");
    row("mc as object", R"([{"mc":{}}])");
    row("mcap as text beside mc", R"([{"mc":1,"mcap":"2"}])");
    row("mcap alone", R"([{"mcap":5.2e10}])");
    row("ti as list", R"([{"ti":[1]}])");
    row("ti as number", R"([{"ti":3}])");
    row("indicator as text", R"([{"ti":{"m5":"1"}}])");
    row("indicator null", R"([{"ti":{"m5":null,"tag":null}}])");
    row("kept-only key as text", R"([{"ti":{"e12":"1"}}])");
    row("dvh as bool", R"([{"ti":{"dvh":true}}])");
    row("dvh bits", R"([{"ti":{"dvh":3221225473,"dvc":7}}])");
    row("dvh past the signed limit", R"([{"ti":{"dvh":18446744073709551615}}])");
    row("integer indicator real", R"([{"ti":{"tag":3.7,"zxh":-2.9}}])");
    row("integer indicator saturates", R"([{"ti":{"tag":1e15,"zsh":-99999999999}}])");
    row("washout", R"([{"ti":{"dzh":1,"tag":2}}])");
    row("unknown keys of any type", R"([{"zz":[1,{"a":null}],"ti":{"zz":"x","m5x":true,"amvp22":"y"}}])");
    row("escaped texts", R"([{"c":"60\u0030519","n":"\u8d35\u5dde\ud83d\ude00","d":"2024\/03\/13"}])");
    // The literal holds the escape and not a zero byte, so making a QByteArray from a C string
    // does not cut it short.
    row("texts with nul", R"([{"n":"a\u0000b"}])");
    // First the code changes under the same name, then the name under a code seen before. A text
    // wrongly carried over from an earlier bar would show up here.
    row("code changes between bars", R"([{"c":"600519","n":"A"},{"c":"600520","n":"A"},{"c":"600519","n":"B"}])");
    row("second bar fails", R"([{"d":"2024-03-12","o":1},{"o":"x"},{"d":"2024-03-14"}])");
    // Two faults in one bar: both routes must report the same one.
    row("failure then a later field", R"([{"o":"x","ti":{"m5":"y"}}])");
    // The second bar turns the key order round and has its bad value in m5, so a route that
    // counted on the first bar's order would go wrong.
    row("keys in another order each bar", R"([{"ti":{"m5":1,"m10":2}},{"ti":{"m10":3,"m5":"x"}}])");
    // A repeated key keeps its first place and its last value in the reader's value.
    row("repeated key, last value good", R"([{"o":"x","c":"600519","o":1}])");
    row("repeated key, last value bad", R"([{"o":1,"o":"x"}])");
    row("repeated key after a failure", R"([{"c":5,"o":1,"c":"600519"}])");
    row("repeated null then value", R"([{"v":null,"v":7}])");
    row("repeated ti", R"([{"ti":{"m5":"x"},"ti":{"m5":2}}])");
    row("repeated indicator", R"([{"ti":{"m5":1,"tag":"x","m5":2,"tag":3}}])");
    row("repeated unknown key", R"([{"zz":1,"zz":"x","o":2}])");
    row("repeated key in the second bar", R"([{"o":1},{"o":2,"o":"y"}])");
    // An ordinary literal, since a raw one would leave the \x escapes as text. The mark keeps
    // simdjson from settling the text, while the reader still has to accept it.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[{\"o\":1}]") << false;
}

void TestKlineBar::documentMatchesTreeOnEdgeInputs()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, fast);
    // readBothWays dereferences the reader's result unchecked, so a row the reader refuses must
    // stop here.
    QVERIFY(json::parse(list));
    for (const bool washout : {true, false}) {
        const BothWays r = readBothWays(list, KlineParseOptions{washout});
        // Pins the route, so that a row meant for simdjson cannot slip over to the reader and then
        // agree with itself.
        QCOMPARE(r.fast, fast);
        compareBothWays(r);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestKlineBar::candleTimesAtLocalMidnight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("New York") << QByteArray("America/New_York");
    QTest::newRow("London") << QByteArray("Europe/London");
    // Summer time that began at midnight: some days started at one o'clock.
    QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo");
    QTest::newRow("Havana") << QByteArray("America/Havana");
    QTest::newRow("Tehran") << QByteArray("Asia/Tehran");
    // A day left out entirely (2011-12-30).
    QTest::newRow("Apia") << QByteArray("Pacific/Apia");
    // In this notation the sign is reversed: CST-8 is eight hours ahead of UTC.
    QTest::newRow("rule text") << QByteArray("CST-8");
    // Summer time starts at 00:00 on the second Sunday of March, so that day begins at one
    // o'clock. It ends at 00:00 on the first Sunday of November.
    QTest::newRow("rule text, summer time at midnight") << QByteArray("EST5EDT,M3.2.0/0,M11.1.0/0");
}

void TestKlineBar::candleTimesAtLocalMidnight()
{
    QFETCH(QByteArray, zone);
    // Must come before the bars are parsed and the expected times worked out, since both depend on
    // the zone, and it lasts until the function returns.
    const ZoneScope scope(zone);
    // Starts before 1970, where times are negative, and runs past January 2038, where seconds no
    // longer fit a signed 32-bit integer.
    const QDate first(1969, 1, 1);
    const QDate last(2038, 12, 31);
    QByteArray text = "[";
    for (QDate d = first; d <= last; d = d.addDays(1))
        text += (d == first ? "" : ",") + QByteArray("{\"d\":\"") + d.toString(Qt::ISODate).toLatin1() + "\"}";
    text += "]";
    const BothWays r = readBothWays(text);
    // Both lists must be there before the loop dereferences them.
    QVERIFY(r.tree && r.document);
    std::size_t i = 0;
    for (QDate d = first; d <= last; d = d.addDays(1), ++i) {
        // startOfDay() gives the first moment that exists on the day, 01:00 where the clock skips
        // midnight, so adding up 24-hour steps would not match it.
        const qint64 expected = d.startOfDay().toMSecsSinceEpoch();
        const qint64 got = r.document->candles[i]->time;
        // Three results are held against Qt's: the document's candle, the tree's candle and
        // barDateMs on its own. The message prints the document's time, so when it equals the
        // expected one, the mismatch lies in one of the other two.
        if (got != expected || r.tree->candles[i]->time != expected || barDateMs(d.toString(Qt::ISODate)) != expected)
            QFAIL(qPrintable(QStringLiteral("%1: %2, not %3").arg(d.toString(Qt::ISODate)).arg(got).arg(expected)));
    }
}

// Runs the tests without a GUI application, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestKlineBar)
#include "tst_kline_bar.moc"
