#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_summary.h"
#include "support/test_env.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

class TstStrategySummary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        setStrategyTreeText({});
        StrategySchema::resetForTests();
    }
    void expressionText_data();
    void expressionText();
    void treeFirstThenExpression();
    void namesFollowTheCatalogue();
};

void TstStrategySummary::expressionText_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("the worked example") << "prev1_Vol > MA_Vol5 && Inc >= 3" << QStringLiteral("昨日成交量 > 5日均量 且 涨跌幅 >= 3");
    QTest::newRow("or, day prefixes") << "prev2_Inc > 1 || prev3_Inc > 1 || prev4_Inc > 1"
                                      << QStringLiteral("前日涨跌幅 > 1 或 大前日涨跌幅 > 1 或 前4日涨跌幅 > 1");
    // Only the prefix stays: the code after it is still named.
    QTest::newRow("other prefixes stay") << "prev5_Inc > prev12_MA_Vol5" << QStringLiteral("prev5_涨跌幅 > prev12_5日均量");
    QTest::newRow("whole codes only") << "VolIncX > 1 && ZxShort > ZxLong" << QStringLiteral("VolIncX > 1 且 白线 > 黄线");
    QTest::newRow("blanks collapse") << "  Vol\t>\n  MA_Vol10  " << QStringLiteral("成交量 > 10日均量");
    QTest::newRow("empty") << "   " << QStringLiteral("暂未配置触发条件");
}

void TstStrategySummary::expressionText()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    QCOMPARE(strategyExpressionText(expression), text);
}

void TstStrategySummary::treeFirstThenExpression()
{
    StrategyRecord s(5, QString(), QStringLiteral("甲"));
    s.buyExpr = QStringLiteral("Vol > MA_Vol5");
    const Json tree = Json{{"id", "buy_root"}, {"type", "logic"}, {"logic", "AND"}, {"children", Json::array()}};
    s = s.withUiMeta(Json{{"buyTree", tree}});
    // Without a renderer the expression is read.
    QCOMPARE(strategySummaryText(s), QStringLiteral("成交量 > 5日均量"));
    setStrategyTreeText([](const ConditionNode&) { return QStringLiteral("  成交量放大  "); });
    QCOMPARE(strategySummaryText(s), QStringLiteral("成交量放大"));
    // An empty rendering, or one that says there is no condition, falls back.
    setStrategyTreeText([](const ConditionNode&) { return QStringLiteral("（无条件）"); });
    QCOMPARE(strategySummaryText(s), QStringLiteral("成交量 > 5日均量"));
    // A tree that cannot be read or rendered falls back without a word.
    setStrategyTreeText([](const ConditionNode&) -> QString { throw std::runtime_error("unreadable"); });
    QCOMPARE(strategySummaryText(s), QStringLiteral("成交量 > 5日均量"));
}

// A new catalogue renames at once; a code with other characters than letters, digits and
// underscores is still replaced as a whole code only.
void TstStrategySummary::namesFollowTheCatalogue()
{
    const auto indicator = [](const char* value, const char* label) {
        StrategyComponent c;
        c.id = QString::fromUtf8(value);
        c.label = QString::fromUtf8(label);
        c.value = QString::fromUtf8(value);
        return c;
    };
    const QString expression = QStringLiteral("K > D && K.2 > 1 && XK.2 > 1");
    QCOMPARE(strategyExpressionText(expression), QStringLiteral("KDJ K > KDJ D 且 KDJ K.2 > 1 且 XK.2 > 1"));
    StrategySchema::setComponents({indicator("K", "快线"), indicator("K.2", "慢线")});
    QCOMPARE(strategyExpressionText(expression), QStringLiteral("快线 > D 且 慢线 > 1 且 XK.2 > 1"));
    StrategySchema::resetForTests();
    QCOMPARE(strategyExpressionText(expression), QStringLiteral("KDJ K > KDJ D 且 KDJ K.2 > 1 且 XK.2 > 1"));
}

QTEST_MAIN(TstStrategySummary)
#include "tst_strategy_summary.moc"
