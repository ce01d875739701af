// The built-in condition templates and preset combinations, as the editors insert them.
#include "base/json_reader.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_schema.h"
#include "test_env.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

// Checks the condition presets and builder functions by comparing their JSON and token texts with
// literal expected values. QtTest runs init and cleanup around each test function and each data
// row, so every case begins with a new environment and a reset schema. The reset matters because
// applying a schema changes what later calls to presetCombinations return. The built-in list, the
// individual builders, the schema override and the id generation are each tested on their own.
class TestConditionTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void builtInPresetsText();
    void percentText_data();
    void percentText();
    void builderOptions();
    void schemaPresetsReplaceBuiltIn();
    void freshIdsOnEveryCall();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TestConditionTemplates::init()
{
    m_env = std::make_unique<test::TestEnv>();
    // No test here moves this clock, so ids generated within a test cannot rely on passing time to
    // differ.
    m_env->useManualClock(1765771200000);
    StrategySchema::resetForTests();
}

void TestConditionTemplates::cleanup()
{
    StrategySchema::resetForTests();
    m_env.reset();
}

void TestConditionTemplates::builtInPresetsText()
{
    const QList<Json> presets = builtInPresetCombinations();
    QCOMPARE(presets.size(), 11);
    QStringList lines;
    // Each preset is taken by value because the id is overwritten below, while the list itself is
    // const.
    for (Json p : presets) {
        // Generated ids hold the time; put a mark in their place to compare the rest byte for byte.
        const QString id = json::qs(p["node"]["id"].get<std::string>());
        // Only generated ids are masked. Fixed ones such as preset_fvg_touch_ce stay in the text
        // and are compared exactly.
        if (id.startsWith(QStringLiteral("cond_")))
            p["node"]["id"] = "cond_#";
        lines << json::dump(p);
    }
    // extra lands straight after the closing quote of value, so it must bring its own leading
    // comma: passing ,"shift":1 ends the object with "value":"FvgBullBot","shift":1}. Nothing is
    // escaped, so the arguments must not contain characters that JSON requires escaping.
    const auto tok = [](const char* type, const char* label, const char* value, const char* extra = "") {
        return QStringLiteral(R"({"type":"%1","label":"%2","value":"%3"%4})")
            .arg(QString::fromUtf8(type), QString::fromUtf8(label), QString::fromUtf8(value), QString::fromUtf8(extra));
    };
    // The key order in this template is part of the expectation, since whole dumped strings are
    // compared.
    const auto preset = [](const char* name, const char* cat, const char* id, const QStringList& tokens) {
        return QStringLiteral(R"({"name":"%1","category":"%2","isPreset":true,"node":{"type":"condition","id":"%3","tokens":[%4]}})")
            .arg(QString::fromUtf8(name), QString::fromUtf8(cat), QString::fromUtf8(id), tokens.join(','));
    };
    // The order of entries counts too, because line i is compared with entry i.
    const QStringList expected = {
        preset("均线金叉 (MA5 上穿 MA20)", "buy", "cond_#",
               {tok("indicator", "MA5", "MA5"), tok("operator", "金叉", "OverUp"), tok("indicator", "MA20", "MA20")}),
        preset("放量突破 (成交量 > 5日均量×2)", "buy", "cond_#",
               {tok("indicator", "成交量", "Volume"), tok("operator", "大于", ">"), tok("indicator", "5日均量", "VolMA5"),
                tok("mathOp", "×", "*"), tok("constant", "2.0", "2.0")}),
        preset("知行多头 (知行短线 > 知行长线)", "buy", "cond_#",
               {tok("indicator", "知行短线", "ZxShort"), tok("operator", "大于", ">"), tok("indicator", "知行长线", "ZxLong")}),
        preset("MACD 金叉 (DIFF 上穿 DEA)", "buy", "cond_#",
               {tok("indicator", "DIFF", "DIFF"), tok("operator", "金叉", "OverUp"), tok("indicator", "DEA", "DEA")}),
        preset("跌破20日线 (收盘价 下破 MA20)", "sell", "cond_#",
               {tok("indicator", "收盘价", "Close"), tok("operator", "死叉", "OverDown"), tok("indicator", "20日均线", "MA20")}),
        preset("MACD 死叉 (DIFF 下穿 DEA)", "sell", "cond_#",
               {tok("indicator", "DIFF", "DIFF"), tok("operator", "死叉", "OverDown"), tok("indicator", "DEA", "DEA")}),
        preset("止盈离场 (当前盈利% >= 10)", "tp", "cond_#",
               {tok("indicator", "当前盈利%", "RuntimeProfitRatio"), tok("operator", "大于等于", ">="), tok("constant", "10", "10")}),
        preset("止损离场 (当前盈利% <= -5)", "sl", "cond_#",
               {tok("indicator", "当前盈利%", "RuntimeProfitRatio"), tok("operator", "小于等于", "<="), tok("constant", "-5", "-5")}),
        preset("FVG回踩缺口中轴企稳 (FVG回踩缺口中轴 == 1)", "buy", "preset_fvg_touch_ce",
               {tok("indicator", "FVG回踩缺口中轴", "FvgTouchCe"), tok("operator", "等于", "=="), tok("constant", "1", "1")}),
        preset("FVG补齐缺口止盈 (FVG完全补齐缺口 == 1)", "tp", "preset_fvg_fill_bear",
               {tok("indicator", "FVG完全补齐缺口", "FvgFillBear"), tok("operator", "等于", "=="), tok("constant", "1", "1")}),
        preset("跌破多头缺口下沿 (收盘价 < 昨日多头缺口下沿)", "sl", "preset_fvg_break_bot",
               {tok("indicator", "收盘价", "Close"), tok("operator", "小于", "<"),
                tok("indicator", "多头缺口下沿", "FvgBullBot", R"(,"shift":1)")}),
    };
    // The size check above returns from the test on a mismatch, so lines has eleven entries here
    // and at(i) stays in range for the eleven expected ones.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
}

void TestConditionTemplates::percentText_data()
{
    // Column names and types must match the QFETCH calls in percentText. The rows cover whole
    // numbers without a decimal point (10.0 gives "10"), fractions, negatives and zero.
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("text");
    QTest::newRow("10") << 10.0 << "10";
    QTest::newRow("-5") << -5.0 << "-5";
    QTest::newRow("7.5") << 7.5 << "7.5";
    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("-2.25") << -2.25 << "-2.25";
    QTest::newRow("0") << 0.0 << "0";
}

void TestConditionTemplates::percentText()
{
    QFETCH(double, percent);
    QFETCH(QString, text);
    // The tavo:: qualifier is required: inside this class the plain name finds the test slot,
    // which takes no arguments and hides the namespace function.
    QCOMPARE(tavo::percentText(percent), text);
    const ConditionLeafPtr leaf = buildProfitCondition(true, percent);
    // Tokens run indicator, operator, constant, so index 2 is the threshold. Its value and label
    // must both carry the formatted number.
    QCOMPARE(leaf->tokens.at(2).value, text);
    QCOMPARE(leaf->tokens.at(2).label, text);
}

void TestConditionTemplates::builderOptions()
{
    // The argument replaces only the label of the first token; the third keeps MA20.
    const ConditionLeafPtr ma = buildMaCrossCondition(QStringLiteral("五日线"));
    QCOMPARE(ma->tokens.at(0).label, QStringLiteral("五日线"));
    QCOMPARE(ma->tokens.at(2).label, QStringLiteral("MA20"));
    QVERIFY(ma->id.startsWith(QStringLiteral("cond_")));
    QCOMPARE(buildPriceCrossMaCondition(true)->tokens.at(1).value, QStringLiteral("OverUp"));
    // false selects the "at most" comparison, as in the stop-loss preset.
    QCOMPARE(buildProfitCondition(false, 3)->tokens.at(1).label, QStringLiteral("小于等于"));
}

void TestConditionTemplates::schemaPresetsReplaceBuiltIn()
{
    // Objects without a node do not count: the built-in eleven stay.
    QVERIFY(!applyStrategySchema(*json::parse(QByteArrayLiteral(R"({"presetCombinations":[{"name":"x"},1,{"node":"leaf"}]})"))));
    QCOMPARE(presetCombinations().size(), 11);

    // An entry counts once its node is an object, even an empty one. Thus A and B are kept in
    // order, x is dropped, and the two replace the built-in list instead of extending it.
    QVERIFY(applyStrategySchema(*json::parse(QByteArrayLiteral(
        R"({"presetCombinations":[{"name":"A","node":{"type":"condition"}},{"name":"x"},{"name":"B","node":{}}]})"))));
    const QList<Json> presets = presetCombinations();
    QCOMPARE(presets.size(), 2);
    QCOMPARE(json::dump(presets.at(0)), QStringLiteral(R"({"name":"A","node":{"type":"condition"}})"));
    QCOMPARE(json::dump(presets.at(1)), QStringLiteral(R"({"name":"B","node":{}})"));
}

void TestConditionTemplates::freshIdsOnEveryCall()
{
    const QString first = json::qs(builtInPresetCombinations().first()["node"]["id"].get<std::string>());
    const QString second = json::qs(builtInPresetCombinations().first()["node"]["id"].get<std::string>());
    // With the clock left alone between the calls, the ids must differ by something other than the
    // time.
    QVERIFY(first != second);
}

// The tests need no GUI application. The moc include below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestConditionTemplates)
#include "tst_condition_templates.moc"
