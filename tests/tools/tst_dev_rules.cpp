// The development server's rule evaluator: the expression texts the client writes, what they
// evaluate to on a small series, and the refusal of everything else without a crash (the text
// comes from a request body).
#include "tools/devserver/dev_rules.h"
#include "tools/devserver/strategy_schema_document.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tavo;
using namespace tavo::dev;

namespace {

// Five days: closes 10, 9, 11, 12, 12.5; MA5 crosses above MA20 on day 2; day 3 is limit-up and a
// double-volume day, as is day 1.
DevIndicatedBars fixture()
{
    DevIndicatedBars b;
    const double closes[] = {10, 9, 11, 12, 12.5};
    const double m5[] = {9.8, 9.7, 10.4, 10.9, 11.2};
    const double m20[] = {10.0, 9.9, 10.2, 10.3, 10.4};
    const unsigned dvh[] = {0, 1, 2, 5, 10};
    for (std::vector<double>& column : b.table.columns)
        column.assign(5, std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < 5; ++i) {
        DevBar bar;
        bar.date = QDate(2024, 3, 4).addDays(i);
        bar.open = closes[i] - 0.2;
        bar.high = closes[i] + 0.3;
        bar.low = closes[i] - 0.4;
        bar.close = closes[i];
        bar.prevClose = i > 0 ? closes[i - 1] : 10;
        bar.volume = 1000 * (i + 1);
        bar.limitUp = i == 3;
        b.bars.append(bar);
        b.table[DevBlockField::M5][i] = m5[i];
        b.table[DevBlockField::M20][i] = m20[i];
        b.table[DevBlockField::Vm5][i] = 1500.0;
        b.table[DevBlockField::R1][i] = 20.0 + 10 * i;
        b.table[DevBlockField::Tag][i] = i == 2 ? 32 | 2 : 0;
        b.table[DevBlockField::Dvh][i] = dvh[i];
    }
    return b;
}

} // namespace

class TestDevRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clientTextsCompile_data();
    void clientTextsCompile();
    void everyPublishedNameIsKnown();
    void evaluates_data();
    void evaluates();
    void refuses_data();
    void refuses();
    void longFlatChainsNeedNoDepth();
    void anyInputIsSafe();
    void triggerAndValues();
};

void TestDevRules::clientTextsCompile_data()
{
    // What the client's formula writer produces for its condition rows.
    QTest::addColumn<QString>("text");
    QTest::newRow("cross") << "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)";
    QTest::newRow("scaled volume") << "Volume > VolMA5 * 2.0";
    QTest::newRow("tags") << "((prev1_YdTags & 1) != 0)";
    QTest::newRow("dv") << "dvCount(20) >= 3";
    QTest::newRow("dv offset") << "dvCount(30, 9) >= 2";
    QTest::newRow("yellow line") << "(prev2_Close > prev2_ZxLong && prev1_Close < prev1_ZxLong)";
    QTest::newRow("negated") << "!prev1_IsLimitUp";
    QTest::newRow("brackets") << "( Close - Open ) / Open > 0.05";
    QTest::newRow("signed constant") << "RuntimeProfitRatio <= -5";
    QTest::newRow("aliases") << "(RSI6 < 20 || DIF > 0 || MA_Vol5 > VOLUME10)";
    QTest::newRow("groups") << "((prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5) || (K > D && Volume > VolMA5))";
}

void TestDevRules::clientTextsCompile()
{
    QFETCH(QString, text);
    QString error;
    const std::optional<DevRule> rule = DevRule::compile(text, &error);
    QVERIFY2(rule, qPrintable(error));
    QVERIFY(!rule->isEmpty());
}

void TestDevRules::everyPublishedNameIsKnown()
{
    const auto doc = strategySchemaDocument(false);
    int indicators = 0;
    for (const auto& c : doc.at("components")) {
        if (c.at("type") != "indicator")
            continue;
        QString value = QString::fromStdString(c.at("value").get<std::string>());
        value.remove(QLatin1Char('!'));
        QVERIFY2(DevRule::valueOf(value), qPrintable(value));
        ++indicators;
    }
    QCOMPARE(indicators, 73);
    for (const auto& [alias, target] : doc.at("indicatorAliases").items())
        QVERIFY2(DevRule::valueOf(QString::fromStdString(alias)), alias.c_str());
    // The extra category's names are published only in that variant, and not computed.
    QVERIFY(!DevRule::valueOf(QStringLiteral("ChipProfit")));
}

void TestDevRules::evaluates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("holds");
    QTest::newRow("close") << "Close > 10.5" << 2 << true;
    QTest::newRow("yesterday") << "prev1_Close < Close" << 2 << true;
    QTest::newRow("before the series is never true") << "prev5_Close > 0" << 4 << false;
    QTest::newRow("negated before the series") << "!prev9_IsLimitUp" << 2 << false;
    QTest::newRow("negated") << "!IsLimitUp" << 2 << true;
    QTest::newRow("limit up") << "IsLimitUp" << 3 << true;
    QTest::newRow("cross on its day") << "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)" << 2 << true;
    QTest::newRow("cross the day after") << "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)" << 3 << false;
    QTest::newRow("alias") << "RSI6 == 40" << 2 << true;
    QTest::newRow("scaled volume") << "Volume > VolMA5 * 2.0" << 3 << true;
    QTest::newRow("scaled volume at the line") << "Volume > VolMA5 * 2.0" << 2 << false;
    QTest::newRow("tag bit") << "((YdTags & 32) != 0)" << 2 << true;
    QTest::newRow("tag bit absent") << "((YdTags & 4) != 0)" << 2 << false;
    QTest::newRow("double-volume days") << "dvCount(3) >= 2" << 3 << true;
    QTest::newRow("double-volume days back") << "dvCount(1, 1) == 0" << 3 << true;
    QTest::newRow("precedence") << "2 + 3 * 4 == 14 && 1 < 2 || 0" << 0 << true;
    QTest::newRow("unary minus") << "-Close < -11" << 3 << true;
    QTest::newRow("negated group") << "-(Close - 20) >= 8" << 3 << true;
    QTest::newRow("negated negative") << "- -8 == 8 && -(3) == -3" << 0 << true;
    QTest::newRow("position against a negative") << "RuntimeProfitRatio <= -8" << 4 << false;
    QTest::newRow("negated position") << "-RuntimeProfitRatio < -11" << 4 << true;
    QTest::newRow("one value against a missing one") << "Close > prev9_Close" << 2 << false;
    QTest::newRow("position") << "RuntimeProfitRatio >= 10" << 4 << true;
    QTest::newRow("position today at an offset") << "prev3_RuntimeHoldQty == 300" << 4 << true;
    QTest::newRow("nothing over nothing") << "0 / 0 > 0 || 0 / 0 <= 0 || 0 / 0 != 0" << 0 << false;
    QTest::newRow("blank") << "   " << 0 << false;
}

void TestDevRules::evaluates()
{
    QFETCH(QString, text);
    QFETCH(int, day);
    QFETCH(bool, holds);
    const DevRuleData data(fixture());
    DevPosition p;
    p.profitRatio = 12;
    p.quantity = 300;
    QString error;
    const std::optional<DevRule> rule = DevRule::compile(text, &error);
    QVERIFY2(rule, qPrintable(error));
    QCOMPARE(rule->holds(data, day, p), holds);
}

void TestDevRules::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown") << "Foo > 1" << "未知指标: Foo";
    QTest::newRow("unknown with offset") << "prev1_Foo > 1" << "未知指标: prev1_Foo";
    QTest::newRow("second cross left as a word") << "MA5 > MA10 OverDown MA20" << "表达式无法解析: 第 12 个字符";
    QTest::newRow("unknown function") << "max(1, 2) > 0" << "未知指标: max";
    QTest::newRow("published only in a variant") << "ChipProfit > 1" << "未知指标: ChipProfit";
    QTest::newRow("offset too far") << "prev999_Close > 1" << "日期偏移过大: prev999_Close";
    QTest::newRow("missing operand") << "Close >" << "表达式无法解析: 第 8 个字符";
    QTest::newRow("open bracket") << "(Close > 1" << "表达式无法解析: 第 11 个字符";
    QTest::newRow("extra bracket") << "Close > 1)" << "表达式无法解析: 第 10 个字符";
    QTest::newRow("single equals") << "Close = 1" << "表达式无法解析: 第 7 个字符";
    QTest::newRow("single bar") << "Close > 1 | 2" << "表达式无法解析: 第 11 个字符";
    QTest::newRow("exponent") << "Close > 1e5" << "表达式无法解析: 第 9 个字符";
    QTest::newRow("chinese name") << "收盘价 > 1" << "表达式无法解析: 第 1 个字符";
    QTest::newRow("two values") << "Close Open" << "表达式无法解析: 第 7 个字符";
    QTest::newRow("dv zero days") << "dvCount(0) > 1" << "dvCount 参数无效";
    QTest::newRow("dv name argument") << "dvCount(Close) > 1" << "dvCount 参数无效";
    QTest::newRow("dv three arguments") << "dvCount(3, 1, 2) > 1" << "dvCount 参数无效";
    QTest::newRow("dv fraction") << "dvCount(2.5) > 1" << "dvCount 参数无效";
    QTest::newRow("deep brackets") << QString(200, '(') + "1" + QString(200, ')') << "表达式嵌套过深";
    QTest::newRow("deep negation") << QString(5000, '!') + "Close" << "表达式嵌套过深";
    QTest::newRow("too long") << "Close > " + QString(DevRule::kMaxLength, '1') << "表达式过长";
}

void TestDevRules::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString got;
    QVERIFY(!DevRule::compile(text, &got));
    QCOMPARE(got, error);
}

void TestDevRules::longFlatChainsNeedNoDepth()
{
    // A thousand and more operands at one level: parsed in loops, run without recursion.
    QStringList parts(1500, QStringLiteral("Close > 1"));
    QString error;
    const std::optional<DevRule> rule = DevRule::compile(parts.join(QStringLiteral(" && ")), &error);
    QVERIFY2(rule, qPrintable(error));
    QVERIFY(rule->holds(DevRuleData(fixture()), 0, {}));
}

void TestDevRules::anyInputIsSafe()
{
    // Random texts over the expression alphabet and beyond: refused or run, never a crash.
    const QString alphabet = QStringLiteral("()!&|=<>+-*/,. 0123456789_prevCloseMA5dvCount\t\u00e9\u6536\U0001F600");
    QRandomGenerator rng(20240601);
    const DevRuleData data(fixture());
    int compiled = 0;
    for (int n = 0; n < 4000; ++n) {
        QString text;
        const int length = int(rng.bounded(1, 40));
        for (int i = 0; i < length; ++i)
            text += alphabet.at(int(rng.bounded(alphabet.size())));
        QString error;
        if (const std::optional<DevRule> rule = DevRule::compile(text, &error)) {
            ++compiled;
            rule->holds(data, int(rng.bounded(-2, 7)), {});
            rule->valuesText(data, 2, {});
        } else {
            QVERIFY(!error.isEmpty());
        }
    }
    QVERIFY(compiled > 0);
}

void TestDevRules::triggerAndValues()
{
    const DevRuleData data(fixture());
    DevPosition p;
    p.profitRatio = 12.5;
    QString error;
    const std::optional<DevRule> rule = DevRule::compile(QStringLiteral("MA5 > MA20 && RuntimeProfitRatio >= 10"), &error);
    QVERIFY(rule);
    DevRuleTrigger trigger;
    QVERIFY(rule->holds(data, 2, p, &trigger));
    QCOMPARE(trigger.op, QString()); // ends in &&: no single comparison to tell
    QCOMPARE(rule->valuesText(data, 2, p), QStringLiteral("MA5:10.4, MA20:10.2, RuntimeProfitRatio:12.5"));

    const std::optional<DevRule> single = DevRule::compile(QStringLiteral("prev1_Close < Close * 0.9"), &error);
    QVERIFY(single);
    QVERIFY(single->holds(data, 2, p, &trigger));
    QCOMPARE(trigger.result, 9.0);
    QCOMPARE(trigger.op, QStringLiteral("<"));
    QCOMPARE(trigger.executeValue, 11 * 0.9);
    QCOMPARE(single->valuesText(data, 2, p), QStringLiteral("prev1_Close:9, Close:11"));

    // A position against a number, read straight, tells the same.
    const std::optional<DevRule> stop = DevRule::compile(QStringLiteral("RuntimeProfitRatio >= -8"), &error);
    QVERIFY(stop);
    QVERIFY(stop->holds(data, 2, p, &trigger));
    QCOMPARE(trigger.result, 12.5);
    QCOMPARE(trigger.op, QStringLiteral(">="));
    QCOMPARE(trigger.executeValue, -8.0);
}

QTEST_GUILESS_MAIN(TestDevRules)
#include "tst_dev_rules.moc"
