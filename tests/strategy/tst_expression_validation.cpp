// Row validation before a save: every rule with its message in the row's own labels, in the
// order the rules are applied, and the walk that marks only the first bad row.
#include "strategy/editor/expression_validation.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_schema.h"
#include "text/language_controller.h"
#include "text/localization.h"

#include <QtTest>

using namespace tavo;

namespace {

// Checks row validation from the single token list up to the walk over a tree of rules. Short
// builders make tokens, a data table pairs token lists with the exact message expected, and one
// function runs each pair through validateExpressionRow. The other tests call validateRuleGroups
// with a RowErrors map, where a refused row's message is stored under that row's id. The schema
// and the script preference are state shared between tests, so both are put back around each run.
// The table's order follows the rule numbers in its row names, and several rows break two rules at
// once to pin which one speaks first.
ConditionToken ind(const QString& value, const QString& label = {})
{
    // Messages quote the label while lookups go by the value. Without a label the value serves as
    // both, so ind("MA5") is quoted as “MA5” and ind("Close", "收盘价") as “收盘价”.
    return ConditionToken::make(TokenType::Indicator, label.isEmpty() ? value : label, value);
}
ConditionToken op(const QString& value)
{
    // The two crosses get a label that differs from their value, so an expected text containing
    // “金叉” shows that the message took the label. Comparators such as ">" keep the value as label.
    const QString label = value == QLatin1String("OverUp") ? QStringLiteral("金叉")
        : value == QLatin1String("OverDown")               ? QStringLiteral("死叉")
                                                           : value;
    return ConditionToken::make(TokenType::Operator, label, value);
}
ConditionToken num(const QString& value) { return ConditionToken::make(TokenType::Constant, value, value); }
ConditionToken sign(const QString& value) { return ConditionToken::make(TokenType::MathOp, value, value); }
ConditionToken br(const QString& value) { return ConditionToken::make(TokenType::Bracket, value, value); }

const QString up = QStringLiteral("OverUp");

} // namespace

// Lets a token list travel through QVariant, which the data table's columns rely on. The macro has
// to stand at global scope, hence the qualified type name after the anonymous namespace is closed.
Q_DECLARE_METATYPE(QList<tavo::ConditionToken>)

class TstExpressionValidation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before every test function and again before each data row, so no row sees
    // components set by another test.
    void init() { StrategySchema::resetForTests(); }
    void cleanup()
    {
        // Runs even after a failed check, so the components set in
        // standaloneNeedsAnIdentifiedBooleanEntry() cannot leak into later tests.
        StrategySchema::resetForTests();
        // The table's expected texts are in simplified script, so the traditional preference set
        // by messagesAreLocalised() must not outlive that test.
        LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    }
    void rows_data();
    void rows();
    void standaloneNeedsAnIdentifiedBooleanEntry();
    void walkMarksOnlyTheFirstBadRow();
    void walkRefusesWhatTheFormulaWriterRefuses();
    void messagesAreLocalised();
};

void TstExpressionValidation::rows_data()
{
    QTest::addColumn<QList<ConditionToken>>("tokens");
    QTest::addColumn<QString>("message"); // empty: well formed

    QTest::newRow("empty row") << QList<ConditionToken>{} << QString();
    QTest::newRow("cross") << QList{ind("MA5"), op(up), ind("MA20")} << QString();
    QTest::newRow("scaled compare") << QList{ind("Close"), op(">"), ind("MA20"), sign("*"), num("1.02")} << QString();
    // Nothing demands two different indicators: the same value on both sides is a valid cross.
    QTest::newRow("a line crosses its own yesterday") << QList{ind("MA5"), op(up), ind("MA5")} << QString();
    QTest::newRow("a moving average with the price family") << QList{ind("Close", "收盘价"), op("OverDown"), ind("MA250")} << QString();

    QTest::newRow("1.1 nothing before") << QList{op(up), ind("MA20")} << QStringLiteral("“金叉”前面缺少可供比较的指标");
    QTest::newRow("1.2 nothing after") << QList{ind("MA5"), op(up)} << QStringLiteral("“金叉”后面缺少可供比较的指标");
    QTest::newRow("1.3 more than one on the left") << QList{ind("Close"), sign("*"), num("1.02"), op(up), ind("MA20")}
                                                   << QStringLiteral("“金叉”左侧仅能指定单个指标");
    // A lone constant gets the same message as a whole expression on the left. The side must hold
    // exactly one token, and that token must be an indicator.
    QTest::newRow("1.3 a constant on the left") << QList{num("10"), op(up), ind("MA20")} << QStringLiteral("“金叉”左侧仅能指定单个指标");
    QTest::newRow("1.4 more than one on the right") << QList{ind("MA5"), op(up), ind("MA20"), sign("*"), num("2")}
                                                    << QStringLiteral("“金叉”右侧仅能指定单个指标");
    QTest::newRow("1.5 unknown left") << QList{ind("MA7", "七日线"), op(up), ind("MA20")} << QStringLiteral("无法识别“金叉”左侧的指标“七日线”");
    // Recognition goes by the schema's entries, not by the look of the code: MA7 resembles MA5 and
    // is still refused.
    QTest::newRow("1.6 unknown right, though it looks like an average") << QList{ind("MA5"), op(up), ind("MA7")}
                                                                        << QStringLiteral("无法识别“金叉”右侧的指标“MA7”");
    // Both sides are recognised here, so only the group comparison can refuse the row. The message
    // quotes both labels and both group names.
    QTest::newRow("1.7 different groups") << QList{ind("Close", "收盘价"), op(up), ind("RSI1", "RSI(6)")}
                                          << QStringLiteral("“金叉”左侧的“收盘价”（分组：价格与基础）与右侧的“RSI(6)”（分组：KDJ&RSI&洗盘）"
                                                            "不属于同一个分组。该关系仅能在同一分组的指标之间进行");
    // The second cross makes the right side two tokens long, and the message names the first
    // cross, “金叉”, rather than “死叉”.
    QTest::newRow("only the first cross") << QList{ind("MA5"), op(up), ind("MA20"), op("OverDown")}
                                          << QStringLiteral("“金叉”右侧仅能指定单个指标");

    QTest::newRow("a tag alone") << QList{ind("YdTags", "异动标签")} << QString();
    QTest::newRow("2 a tag with a comparator") << QList{ind("YdTags", "异动标签"), op(">"), num("3")}
                                               << QStringLiteral("“异动标签”属于独立判定条件，不需要也不支持与“>”或运算符拼装使用");
    QTest::newRow("2 two signals joined") << QList{ind("JUp", "J线向上"), sign("+"), ind("IsLimitUp", "涨停")}
                                          << QStringLiteral("“J线向上”属于独立判定条件，不需要也不支持与“+”或运算符拼装使用");
    QTest::newRow("2 brackets around a signal pass") << QList{br("("), ind("JUp", "J线向上"), br(")")} << QString();
    QTest::newRow("a count compared") << QList{ind("DvHistory", "倍量"), op(">="), num("2")} << QString();
    // The count may be compared, so the signal on the right is the one at fault. The message pairs
    // it with the row's first other token, “倍量”, not with the comparator next to it.
    QTest::newRow("2 a count compared beside a signal") << QList{ind("DvHistory", "倍量"), op(">="), ind("JUp", "J线向上")}
                                                        << QStringLiteral("“J线向上”属于独立判定条件，不需要也不支持与“倍量”或运算符拼装使用");

    // This row also lacks a closing bracket. Expecting the message about the start fixes rule 3
    // ahead of rule 5.
    QTest::newRow("3 starts with a comparator, before the brackets") << QList{op(">"), br("("), ind("Close")}
                                                                     << QStringLiteral("表达式不能以运算符“>”开头");
    QTest::newRow("3 starts with a sign") << QList{sign("-"), ind("Close"), op(">"), num("0")} << QStringLiteral("表达式不能以运算符“-”开头");
    QTest::newRow("4 ends with a sign") << QList{ind("Close"), op(">"), ind("MA20"), sign("*")} << QStringLiteral("表达式不能以运算符“*”结尾");

    QTest::newRow("5 an open bracket left") << QList{br("("), ind("Close"), op(">"), ind("MA20")}
                                            << QStringLiteral("左右括号数量不匹配，缺少 1 个右括号“)”");
    // The message counts what is missing: two opened and none closed gives 2, where the row above
    // gives 1.
    QTest::newRow("5 two open brackets left") << QList{br("("), br("("), ind("Close"), op(">"), ind("MA20")}
                                              << QStringLiteral("左右括号数量不匹配，缺少 2 个右括号“)”");
    // A total count alone would call this one bracket too many; the message depends on reading
    // left to right and meeting “)” while nothing is open.
    QTest::newRow("5 a close bracket first") << QList{ind("Close"), br(")"), op(">"), ind("MA20")}
                                             << QStringLiteral("右括号“)”前没有配对的左括号“(”");

    // The two adjacent operands would also break rule 7.2. The missing comparator is reported
    // first because rule 6 comes before the neighbour checks.
    QTest::newRow("6.1 no comparator, before the neighbours") << QList{ind("Close"), ind("MA20")}
                                                              << QStringLiteral("条件中缺少比较运算符（如“>”、“>=”、“<”、“<=”、“==”、“!=”等），无法进行逻辑判定");
    QTest::newRow("6.2 two comparators") << QList{ind("Close"), op(">"), ind("MA20"), op(">"), ind("MA60")}
                                         << QStringLiteral("单条轨道内仅允许包含一个比较运算符。多个比较条件请使用左侧“逻辑组合”嵌套组实现");

    QTest::newRow("7.1 two signs") << QList{ind("Close"), op(">"), sign("+"), ind("MA20")} << QStringLiteral("运算符“>”后面不能直接跟运算符“+”");
    QTest::newRow("7.2 two operands") << QList{ind("Close"), op(">"), ind("MA20"), num("2")}
                                      << QStringLiteral("“MA20”与“2”之间漏写了算术运算符（如“+”、“-”、“*”、“/”）或比较运算符");
    QTest::newRow("7.3 a sign after an open bracket") << QList{ind("Close"), op(">"), br("("), sign("+"), ind("MA20"), br(")")}
                                                      << QStringLiteral("左括号“(”后面不能紧跟运算符“+”");
    // The last token is a bracket, so rule 4 on a trailing sign does not apply, and the empty pair
    // has its own message instead of the one for a sign after “(”.
    QTest::newRow("7.3 empty brackets") << QList{ind("Close"), op(">"), ind("MA20"), sign("*"), br("("), br(")")}
                                        << QStringLiteral("小括号内容不能为空“()”");
    QTest::newRow("7.4 a sign before a close bracket") << QList{ind("Close"), op(">"), br("("), ind("MA20"), sign("+"), br(")")}
                                                       << QStringLiteral("运算符“+”后面不能直接跟右括号“)”");
    QTest::newRow("7.5 an operand before an open bracket") << QList{ind("Close"), op(">"), num("2"), br("("), ind("MA20"), br(")")}
                                                           << QStringLiteral("“2”与左括号“(”之间漏写了算术运算符（如“*”）");
    QTest::newRow("7.6 an operand after a close bracket") << QList{ind("Close"), op(">"), br("("), ind("MA20"), br(")"), num("2")}
                                                          << QStringLiteral("右括号“)”与“2”之间漏写了运算符");
    // Only a cross needs its indicators to be known to the schema. A plain comparison with the
    // unknown code Foo passes.
    QTest::newRow("unknown codes outside a cross are fine") << QList{ind("Foo", "某指标"), op("<"), num("3")} << QString();
}

void TstExpressionValidation::rows()
{
    QFETCH(QList<ConditionToken>, tokens);
    QFETCH(QString, message);
    const std::optional<QString> got = validateExpressionRow(tokens);
    // A well-formed row returns no value, which value_or turns into the empty string used in the
    // table. The comparison is on the full text, so any change of wording in the validator must be
    // repeated in the table.
    QCOMPARE(got.value_or(QString()), message);
}

void TstExpressionValidation::standaloneNeedsAnIdentifiedBooleanEntry()
{
    QVERIFY(isStandaloneCondition(ind("YdTags")));
    QVERIFY(!isStandaloneCondition(ind("Close")));
    // The value matches a standalone entry, but the token is a constant; only an indicator token
    // qualifies.
    QVERIFY(!isStandaloneCondition(ConditionToken::make(TokenType::Constant, QStringLiteral("YdTags"), QStringLiteral("YdTags"))));
    // The first entry with that value decides, whatever its kind; one without an id is no entry.
    StrategyComponent blank;
    blank.label = QStringLiteral("异动标签");
    blank.value = QStringLiteral("YdTags");
    blank.dataType = DataType::Boolean;
    StrategyComponent later = blank;
    later.id = QStringLiteral("idx_yd_tags");
    // The order matters: the entry without an id comes first and hides the complete one behind it,
    // so the tag stops counting as standalone.
    StrategySchema::setComponents({blank, later});
    QVERIFY(!isStandaloneCondition(ind("YdTags")));
    // ... and a cross on a code whose first entry has no id is not recognised.
    StrategyComponent ma5;
    ma5.value = QStringLiteral("MA5");
    ma5.category = QStringLiteral("均线");
    // Copying keeps the category equal on both sides, so a difference of groups cannot be the
    // cause of the refusal below. Only the missing id on MA5 is left.
    StrategyComponent ma20 = ma5;
    ma20.id = QStringLiteral("idx_ma20");
    ma20.value = QStringLiteral("MA20");
    StrategySchema::setComponents({ma5, ma20});
    QCOMPARE(validateExpressionRow({ind("MA5"), op(up), ind("MA20")}).value_or(QString()), QStringLiteral("无法识别“金叉”左侧的指标“MA5”"));
}

void TstExpressionValidation::walkMarksOnlyTheFirstBadRow()
{
    RuleTrees trees;
    auto good = ConditionLeaf::create(QStringLiteral("buy_good"), {ind("MA5"), op(up), ind("MA20")});
    auto bad = ConditionLeaf::create(QStringLiteral("buy_bad"), {ind("Close"), op(">")});
    auto worse = ConditionLeaf::create(QStringLiteral("buy_worse"), {op(">")});
    // The bad row sits inside a nested group, so the walk has to descend to find it. The row after
    // it is also invalid and must stay unmarked.
    trees.buy->children = {good, LogicGroup::init(QStringLiteral("g"), QStringLiteral("AND"), {bad, worse})};
    trees.sell->children = {ConditionLeaf::create(QStringLiteral("sell_empty"), {})};

    // The save's walk: buy, sell, take-profit, stop-loss with one map, stopping at the first message.
    RowErrors errors;
    std::optional<QString> message;
    // All four sets share one error map, and the break keeps the sell set from being walked once
    // the buy set has failed.
    for (RuleSet set : {RuleSet::Buy, RuleSet::Sell, RuleSet::TakeProfit, RuleSet::StopLoss}) {
        const QString name = set == RuleSet::Buy ? QStringLiteral("买入条件") : set == RuleSet::Sell ? QStringLiteral("卖出条件")
            : set == RuleSet::TakeProfit                                                              ? QStringLiteral("止盈条件")
                                                                                                      : QStringLiteral("止损条件");
        message = validateRuleGroups(*trees.root(set), localizeText(name), errors);
        if (message)
            break;
    }
    QCOMPARE(message.value_or(QString()), QStringLiteral("[买入条件]中拼装的公式有误：表达式不能以运算符“>”结尾"));
    // Three rows are invalid: buy_bad, buy_worse and sell_empty. A single entry proves that the
    // walk stopped inside the group and that the loop stopped between sets.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.value(QStringLiteral("buy_bad")), *message);

    // With the buy rows mended, the token-less sell row is the one.
    bad->tokens.append(num("3"));
    trees.buy->children = {good, bad};
    // Removes the buy_bad entry of the first walk, so the key list checked below reflects only the
    // two calls that follow.
    errors.clear();
    QVERIFY(!validateRuleGroups(*trees.buy, QStringLiteral("买入条件"), errors));
    // A row without tokens passes validateExpressionRow, as the table's first row shows, yet the
    // walk refuses it with a message of its own that asks for a condition.
    QCOMPARE(validateRuleGroups(*trees.sell, QStringLiteral("卖出条件"), errors).value_or(QString()),
             QStringLiteral("请为[卖出条件]添加具体的拼装条件"));
    QCOMPARE(errors.keys(), QStringList{QStringLiteral("sell_empty")});

    // A root without children passes; a lone row is walked as well as a group.
    QVERIFY(!validateRuleGroups(*emptyRoot(RuleSet::TakeProfit), QStringLiteral("止盈条件"), errors));
    // Here a leaf is passed where the other calls pass a root group, so the walk must accept
    // either kind of node.
    QVERIFY(validateRuleGroups(*worse, QStringLiteral("止损条件"), errors));
}

void TstExpressionValidation::walkRefusesWhatTheFormulaWriterRefuses()
{
    // A number field can hold a text that is no number: the row reads well, but it could not be sent.
    auto row = ConditionLeaf::create(QStringLiteral("tp_1"), {ind("RuntimeProfitRatio", "当前盈利%"), op(">="), num("1O")});
    // The row check looks at how tokens are arranged, not at whether a constant parses, so the
    // refusal below can only come from the walk's further check.
    QVERIFY(!validateExpressionRow(row->tokens));
    RowErrors errors;
    const auto message = validateRuleGroups(*LogicGroup::init(QStringLiteral("tp_root"), QStringLiteral("OR"), {row}),
                                            QStringLiteral("止盈条件"), errors);
    QCOMPARE(message.value_or(QString()), QStringLiteral("[止盈条件]中拼装的公式有误：常数「1O」不是有效的数字"));
    QCOMPARE(errors.value(QStringLiteral("tp_1")), *message);
}

void TstExpressionValidation::messagesAreLocalised()
{
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    const QString simplified = QStringLiteral("条件中缺少比较运算符（如“>”、“>=”、“<”、“<=”、“==”、“!=”等），无法进行逻辑判定");
    const QString shown = validateExpressionRow({ind("Close"), ind("MA20")}).value_or(QString());
    // Without this check the next comparison would also hold if localizeText returned its input
    // unchanged.
    QVERIFY(shown != simplified);
    QCOMPARE(shown, localizeText(simplified));
    RowErrors errors;
    // The set name arrives already localised, as in the save's walk above. The result must equal
    // the whole sentence localised at once, so no part may stay in simplified script.
    const QString walk = validateRuleGroups(*ConditionLeaf::create(QStringLiteral("r"), {}), localizeText(QStringLiteral("买入条件")), errors)
                             .value_or(QString());
    QCOMPARE(walk, localizeText(QStringLiteral("请为[买入条件]添加具体的拼装条件")));
}

QTEST_MAIN(TstExpressionValidation)
#include "tst_expression_validation.moc"
