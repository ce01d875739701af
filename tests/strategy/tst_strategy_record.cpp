// The strategy record's JSON as the server stores it, and the home-pin helpers.
#include "base/json_reader.h"
#include "strategy/model/strategy_format_error.h"
#include "strategy/model/strategy_record.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {
// qFatal ends the whole run, so a typo in a fixture shows up as a bad fixture and not as a failed
// conversion. Callers therefore get a parsed value without checking for one.
Json parse(const QString& text)
{
    auto j = json::parse(text);
    if (!j)
        qFatal("bad fixture");
    return *j;
}
} // namespace

class TestStrategyRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyObjectDefaultsAndBack();
    void fullRecordRoundTrip();
    void costPriceIsReal();
    void wrongTypesFail_data();
    void wrongTypesFail();
    void uiMetaOfAnotherKindDropped();
    void pinHelpers();
};

void TestStrategyRecord::emptyObjectDefaultsAndBack()
{
    const StrategyRecord r = StrategyRecord::fromMap(Json::object());
    QCOMPARE(r.sid, 0);
    QCOMPARE(r.type, 1);
    QCOMPARE(r.mode, 0);
    QCOMPARE(r.timeLevel, QStringLiteral("1d"));
    QCOMPARE(r.costPrice, 0.0);
    QVERIFY(!r.uiMeta);
    QVERIFY(!r.t0 && !r.tradeOn && !r.on && !r.radarOn);
    // Without an id or a code the record leaves the sid and code keys out altogether, while an
    // absent uiMeta is still written as null. The real number comes out as 0.0 and not as 0.
    QCOMPARE(json::dump(r.toMap()),
             QStringLiteral(R"({"userId":0,"name":"","buyExpr":"","sellExpr":"","stopLossesExpr":"","takeProfitExpr":"",)"
                            R"("uiMeta":null,"t0":false,"tradeOn":false,"on":false,"radarOn":false,"quantity":0,"max":0,)"
                            R"("min":0,"timeLevel":"1d","costPrice":0.0,"mode":0,"type":1})"));
}

void TestStrategyRecord::fullRecordRoundTrip()
{
    // Keys out of order and an unknown uiMeta key: the record writes its own order and keeps the map.
    const QString in = QStringLiteral(
        R"({"type":2,"mode":1,"costPrice":9.5,"timeLevel":"30m","min":1,"max":5,"quantity":100,"radarOn":true,"on":true,)"
        R"("tradeOn":true,"t0":true,"uiMeta":{"zeta":1,"buyTree":{"type":"logical","id":"buy_root","logicType":"OR","children":[]}},)"
        R"("takeProfitExpr":"tp","stopLossesExpr":"sl","sellExpr":"s","buyExpr":"MA5 > MA20","name":"突破","code":"600000.SH",)"
        R"("userId":12,"sid":42,"extra":"dropped"})");
    const StrategyRecord r = StrategyRecord::fromMap(parse(in));
    // The comparison is on the text, so it also fixes the order of keys: type stands first in the
    // input and last here, while zeta stays ahead of buyTree inside uiMeta. The unknown top-level
    // key extra is gone.
    QCOMPARE(json::dump(r.toMap()),
             QStringLiteral(R"({"sid":42,"userId":12,"code":"600000.SH","name":"突破","buyExpr":"MA5 > MA20","sellExpr":"s",)"
                            R"("stopLossesExpr":"sl","takeProfitExpr":"tp","uiMeta":{"zeta":1,"buyTree":{"type":"logical",)"
                            R"("id":"buy_root","logicType":"OR","children":[]}},"t0":true,"tradeOn":true,"on":true,"radarOn":true,)"
                            R"("quantity":100,"max":5,"min":1,"timeLevel":"30m","costPrice":9.5,"mode":1,"type":2})"));
    QCOMPARE(StrategyRecord::fromMap(r.toMap()), r);
}

// A whole number in the JSON is accepted for the price, but 12 goes back out as 12.0. The comma in
// the searched text marks the end of the number.
void TestStrategyRecord::costPriceIsReal()
{
    const StrategyRecord r = StrategyRecord::fromMap(parse(R"({"costPrice":12})"));
    QCOMPARE(r.costPrice, 12.0);
    QVERIFY(json::dump(r.toMap()).contains(QStringLiteral(R"("costPrice":12.0,)")));
}

void TestStrategyRecord::wrongTypesFail_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("sid text") << R"({"sid":"42"})";
    QTest::newRow("name number") << R"({"name":5})";
    QTest::newRow("radarOn text") << R"({"radarOn":"true"})";
    QTest::newRow("costPrice text") << R"({"costPrice":"1.5"})";
    // A fraction in an integer field is refused, not cut down to 1.
    QTest::newRow("type real") << R"({"type":1.5})";
    QTest::newRow("not an object") << R"([1])";
}

void TestStrategyRecord::wrongTypesFail()
{
    QFETCH(QString, json);
    // Each row is well-formed JSON, so the exception has to come from fromMap: a parsing error
    // would have ended the run in parse().
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError, StrategyRecord::fromMap(parse(json)));
}

void TestStrategyRecord::uiMetaOfAnotherKindDropped()
{
    // Here uiMeta is a string that contains JSON text, not an object. Unlike a wrong type in the
    // fields above this is no error: the value is dropped, the rest of the record is read, and
    // null is written back.
    const StrategyRecord r = StrategyRecord::fromMap(parse(R"({"sid":1,"uiMeta":"{\"buyTree\":{}}"})"));
    QVERIFY(!r.uiMeta);
    QVERIFY(json::dump(r.toMap()).contains(QStringLiteral(R"("uiMeta":null)")));
}

void TestStrategyRecord::pinHelpers()
{
    // This record starts with no map, so pinning has to create one in the copy while the original
    // still has none.
    const StrategyRecord plain(5, QString(), QStringLiteral("a"));
    const StrategyRecord pinned = plain.withPinnedToHome(true);
    QVERIFY(pinned.isPinnedToHome());
    QVERIFY(!plain.isPinnedToHome());
    QVERIFY(!plain.uiMeta);
    QCOMPARE(json::dump(*pinned.uiMeta), QStringLiteral(R"({"pinnedToHome":true})"));

    // Other entries survive in their order; the record copied from keeps its own map.
    const StrategyRecord withMeta = StrategyRecord::fromMap(parse(R"({"uiMeta":{"a":1,"pinnedToHome":true,"b":2}})"));
    const StrategyRecord unpinned = withMeta.withPinnedToHome(false);
    QCOMPARE(json::dump(*unpinned.uiMeta), QStringLiteral(R"({"a":1,"pinnedToHome":false,"b":2})"));
    QVERIFY(withMeta.isPinnedToHome());

    // Only the boolean true counts.
    QVERIFY(!StrategyRecord::fromMap(parse(R"({"uiMeta":{"pinnedToHome":"true"}})")).isPinnedToHome());
    QVERIFY(!StrategyRecord::fromMap(parse(R"({"uiMeta":{"pinnedToHome":1}})")).isPinnedToHome());

    // A rename shares the map.
    const StrategyRecord renamed = withMeta.withName(QStringLiteral("新名"));
    QCOMPARE(renamed.name, QStringLiteral("新名"));
    // Comparing the addresses, not the contents, is what proves that no copy was made.
    QCOMPARE(renamed.uiMeta.get(), withMeta.uiMeta.get());
}

// The record needs no widgets or windows, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestStrategyRecord)
#include "tst_strategy_record.moc"
