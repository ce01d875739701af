// Rule trees as sentences: the day prefixes, every row kind, the tree text with its separators and
// brackets, and the one-line summary of a stored strategy with the editor's renderer installed.
#include "config/signal_tags.h"
#include "strategy/editor/condition_text.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "strategy/model/strategy_summary.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Label and value are passed separately because the sentences take an indicator's name from the
// label but an operator's wording from its value. A shift of 0 means today and adds no day prefix.
ConditionToken tok(TokenType type, const QString& label, const QString& value, int shift = 0)
{
    return ConditionToken::make(type, label, value, shift);
}
ConditionToken ind(const QString& label, const QString& value, int shift = 0) { return tok(TokenType::Indicator, label, value, shift); }
// The code goes in as the label too, so a sentence showing 大于 (>) for Gt can only have been worked
// out from the value.
ConditionToken op(const QString& value) { return tok(TokenType::Operator, value, value); }
ConditionToken num(const QString& value) { return tok(TokenType::Constant, value, value); }
ConditionToken sign(const QString& value) { return tok(TokenType::MathOp, value, value); }
ConditionToken bracket(const QString& value) { return tok(TokenType::Bracket, value, value); }
// The mask selects tag names by bit. The expectations below use 1 for 缩量, 2 for 低J, 4 for 知长 and 8
// for 知短, and a mask of 0 reads like 1.
ConditionToken tags(int mask, int shift = 0)
{
    ConditionToken t = ind(QStringLiteral("异动标签"), QStringLiteral("YdTags"), shift);
    t.tagMask = mask;
    return t;
}
// The required count travels in tagMask, the same field that holds the bit mask of a tag token.
// Zero days, a zero count and an empty comparator are legal and read as 30, 2 and >=.
ConditionToken doubling(int days, int count, const QString& dvOp, int shift = 0)
{
    ConditionToken t = ind(QStringLiteral("倍量"), QStringLiteral("DvHistory"), shift);
    t.dvDays = days;
    t.tagMask = count;
    t.dvOp = dvOp;
    return t;
}

// Rows and groups draw from one counter, so no two nodes share an id within a run. The
// expectations never mention ids, so the numbering may change freely.
int leafCounter = 0;
// Tokens are taken by value and moved in, so one fetched list can be turned into several
// independent rows.
ConditionLeafPtr row(QList<ConditionToken> tokens)
{
    return ConditionLeaf::create(QStringLiteral("row_%1").arg(++leafCounter), std::move(tokens));
}
LogicGroupPtr group(const QString& type, QList<ConditionNodePtr> children)
{
    return LogicGroup::init(QStringLiteral("group_%1").arg(++leafCounter), type, std::move(children));
}

ConditionLeafPtr closeAbove10() { return row({ind(QStringLiteral("收盘价"), QStringLiteral("Close"), 1), op(QStringLiteral("Gt")), num(QStringLiteral("10"))}); }
ConditionLeafPtr maCross() { return row({ind(QStringLiteral("MA5"), QStringLiteral("MA5")), op(QStringLiteral("OverUp")), ind(QStringLiteral("MA20"), QStringLiteral("MA20"))}); }

// The buy root of the worked example.
LogicGroupPtr workedExample()
{
    // The empty row inside the AND group is deliberate: it must leave neither text nor a dangling
    // 且. The group still has two readable rows and so keeps its brackets.
    return group(QStringLiteral("OR"), {closeAbove10(), group(QStringLiteral("AND"), {maCross(), row({tags(1)}), row({})}),
                                        row({doubling(20, 3, QString())})});
}

// Taking the base pointer lets groups and single rows be serialised by the same call.
Json treeJson(const ConditionNodePtr& node)
{
    return node->toJson();
}

} // namespace

// Data columns travel as QVariant, so these types must be known to the meta-type system for
// addColumn and QFETCH. The macro specialises a template and has to stand outside any namespace
// but the global one.
Q_DECLARE_METATYPE(QList<tavo::ConditionToken>)
Q_DECLARE_METATYPE(tavo::ConditionNodePtr)

class TstConditionText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before every data row, not just once per function, so each row starts from
    // the built-in tags and catalogue.
    void init()
    {
        SignalTags::resetForTests();
        StrategySchema::resetForTests();
    }
    void cleanup()
    {
        // These hooks are static and outlive a test. Emptying them keeps the renderer that
        // summaries() installs from reaching a later case.
        setStrategyTreeText({});
        StrategyService::setLocalRuleCheck({});
        StrategySchema::resetForTests();
    }
    void dayOffsets_data();
    void dayOffsets();
    void rowSentences_data();
    void rowSentences();
    void treeTexts_data();
    void treeTexts();
    void summaries_data();
    void summaries();
    void fallbackFollowsTheCatalogue();
};

void TstConditionText::dayOffsets_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("text");
    // A negative offset is treated like today and yields no prefix, rather than a number with a
    // minus sign.
    QTest::newRow("negative") << -2 << QString();
    QTest::newRow("today") << 0 << QString();
    QTest::newRow("1") << 1 << QStringLiteral("昨日");
    QTest::newRow("2") << 2 << QStringLiteral("前日");
    // Three days is the last offset with a word of its own; from 4 on the number is written out,
    // as 前4日.
    QTest::newRow("3") << 3 << QStringLiteral("大前日");
    QTest::newRow("4") << 4 << QStringLiteral("前4日");
    QTest::newRow("12") << 12 << QStringLiteral("前12日");
}

void TstConditionText::dayOffsets()
{
    QFETCH(int, days);
    QFETCH(QString, text);
    QCOMPARE(dayOffsetText(days), text);
}

void TstConditionText::rowSentences_data()
{
    QTest::addColumn<QList<ConditionToken>>("tokens");
    QTest::addColumn<QString>("text");
    QTest::newRow("compare constant, yesterday") << closeAbove10()->tokens << QStringLiteral("昨日收盘价 大于 (>) 10");
    QTest::newRow("golden cross") << maCross()->tokens << QStringLiteral("MA5 向上穿过(金叉) MA20");
    // Each side carries its own shift: 1 gives 昨日 before DIFF and 2 gives 前日 before DEA.
    QTest::newRow("death cross ignores the label")
        << QList{ind(QStringLiteral("DIFF"), QStringLiteral("DIFF"), 1), op(QStringLiteral("OverDown")), ind(QStringLiteral("DEA"), QStringLiteral("DEA"), 2)}
        << QStringLiteral("昨日DIFF 向下穿过(死叉) 前日DEA");
    // Five tokens of the form indicator, operator, indicator, *, constant are read as one scaled
    // comparison. Vol > MA_Vol5 * 2 therefore ends in 的 2 倍 instead of showing the sign.
    QTest::newRow("scaled")
        << QList{ind(QStringLiteral("成交量"), QStringLiteral("Vol")), op(QStringLiteral("Gt")), ind(QStringLiteral("5日均量"), QStringLiteral("MA_Vol5")),
                 sign(QStringLiteral("*")), num(QStringLiteral("2"))}
        << QStringLiteral("成交量 大于 (>) 5日均量 的 2 倍");
    QTest::newRow("compare indicators")
        << QList{ind(QStringLiteral("收盘价"), QStringLiteral("Close"), 1), op(QStringLiteral("Gte")), ind(QStringLiteral("开盘价"), QStringLiteral("Open"))}
        << QStringLiteral("昨日收盘价 大于等于 (>=) 开盘价");
    // A lone tag token is a whole condition: there is no operator token, and the renderer supplies
    // 包含 itself.
    QTest::newRow("tag row") << QList{tags(1, 2)} << QStringLiteral("前日异动标签 包含 缩量");
    QTest::newRow("tag mask 0 is bit 1") << QList{tags(0)} << QStringLiteral("异动标签 包含 缩量");
    // The mask is 1 | 2 = 3, so both names appear, lowest bit first, joined by a slash.
    QTest::newRow("tag mask of two bits") << QList{tags(1 | 2)} << QStringLiteral("异动标签 包含 缩量/低J");
    QTest::newRow("count, empty comparator") << QList{doubling(20, 3, QString())} << QStringLiteral("20天内倍量次数 >= 3次");
    // Both zeros fall back to their defaults, 30 days and 2 times, while the given < is kept. The
    // shift of 4 goes in front of the window.
    QTest::newRow("count, 0 days is 30") << QList{doubling(0, 0, QStringLiteral("<"), 4)} << QStringLiteral("前4日30天内倍量次数 < 2次");
    // Operator and constant tokens override what the block holds: alone it would read >= 2次, but
    // Gt and 4 turn it into > 4次.
    QTest::newRow("count with comparator tokens")
        << QList{doubling(10, 0, QStringLiteral(">=")), op(QStringLiteral("Gt")), num(QStringLiteral("4"))} << QStringLiteral("10天内倍量次数 > 4次");
    QTest::newRow("cross against a constant keeps the cross label")
        << QList{ind(QStringLiteral("收盘价"), QStringLiteral("Close")), op(QStringLiteral("OverUp")), num(QStringLiteral("10"))}
        << QStringLiteral("收盘价 向上穿过(金叉) 10");
    // With brackets the row fits none of the fixed sentence shapes, so the tokens are joined by
    // blanks and the operator stays as the bare sign.
    QTest::newRow("custom expression")
        << QList{ind(QStringLiteral("收盘价"), QStringLiteral("Close")), tok(TokenType::Operator, QStringLiteral(">"), QStringLiteral(">")),
                 bracket(QStringLiteral("(")), ind(QStringLiteral("开盘价"), QStringLiteral("Open")), sign(QStringLiteral("+")),
                 ind(QStringLiteral("最高价"), QStringLiteral("High")), bracket(QStringLiteral(")"))}
        << QStringLiteral("收盘价 > ( 开盘价 + 最高价 )");
    // An operator elsewhere in the row takes over the comparison, so the count block drops its own
    // >= 2. Tags use the short bracket form here, with mask 4 giving 知长 and shift 1 giving 昨日.
    QTest::newRow("custom: count beside an operator, tags, offsets")
        << QList{doubling(30, 2, QStringLiteral(">=")), op(QStringLiteral(">")), tags(4, 1), sign(QStringLiteral("+")), num(QStringLiteral("1"))}
        << QStringLiteral("30天倍量次数 > 昨日异动[知长] + 1");
    // Without an operator the block has to spell out its own comparison, built from the defaults
    // 30, >= and 2; the shift of 2 becomes 前日.
    QTest::newRow("custom: count without an operator")
        << QList{doubling(0, 0, QString(), 2), sign(QStringLiteral("+")), tags(0)} << QStringLiteral("前日30天内倍量>=2次 + 异动[缩量]");
}

void TstConditionText::rowSentences()
{
    QFETCH(QList<ConditionToken>, tokens);
    QFETCH(QString, text);
    // The same sentence must come out of both routes, the semantic condition built from a leaf and
    // the node renderer. Each call gets a fresh leaf.
    QCOMPARE(semanticRowText(SemanticCondition::fromLeaf(row(tokens))), text);
    QCOMPARE(conditionNodeText(*row(tokens)), text);
}

void TstConditionText::treeTexts_data()
{
    QTest::addColumn<ConditionNodePtr>("node");
    QTest::addColumn<QString>("text");
    QTest::newRow("the worked example") << ConditionNodePtr(workedExample())
                                        << QStringLiteral("昨日收盘价 大于 (>) 10 或 (MA5 向上穿过(金叉) MA20 且 异动标签 包含 缩量) 或 20天内倍量次数 >= 3次");
    QTest::newRow("empty root") << ConditionNodePtr(group(QStringLiteral("OR"), {})) << QStringLiteral("（无条件）");
    // Emptiness passes upwards: a nested group whose rows are all blank counts as blank itself, so
    // the root has nothing to join.
    QTest::newRow("only empty rows") << ConditionNodePtr(group(QStringLiteral("AND"), {row({}), group(QStringLiteral("OR"), {row({})})}))
                                     << QStringLiteral("（无条件）");
    QTest::newRow("empty row alone") << ConditionNodePtr(row({})) << QStringLiteral("（无条件）");
    QTest::newRow("no node") << ConditionNodePtr() << QStringLiteral("（无条件）");
    // The brackets depend on how many texts the child group joins, not on whether it has siblings.
    QTest::newRow("a lone AND child keeps its brackets")
        << ConditionNodePtr(group(QStringLiteral("OR"), {group(QStringLiteral("AND"), {closeAbove10(), maCross()})}))
        << QStringLiteral("(昨日收盘价 大于 (>) 10 且 MA5 向上穿过(金叉) MA20)");
    // Blank rows are dropped before the brackets are decided. One sentence remains in the OR
    // group, so it stands bare.
    QTest::newRow("a nested group with one row left has none")
        << ConditionNodePtr(group(QStringLiteral("AND"), {closeAbove10(), group(QStringLiteral("OR"), {row({}), maCross()})}))
        << QStringLiteral("昨日收盘价 大于 (>) 10 且 MA5 向上穿过(金叉) MA20");
    // The type is compared exactly: "AND" joins with 且, and this other spelling ends up with 或.
    QTest::newRow("lower-case and joins with or")
        << ConditionNodePtr(group(QStringLiteral("and"), {closeAbove10(), maCross()})) << QStringLiteral("昨日收盘价 大于 (>) 10 或 MA5 向上穿过(金叉) MA20");
    QTest::newRow("depth two")
        << ConditionNodePtr(group(QStringLiteral("AND"), {row({tags(2)}), group(QStringLiteral("OR"), {closeAbove10(),
                                group(QStringLiteral("AND"), {maCross(), row({tags(8)})})})}))
        << QStringLiteral("异动标签 包含 低J 且 (昨日收盘价 大于 (>) 10 或 (MA5 向上穿过(金叉) MA20 且 异动标签 包含 知短))");
}

void TstConditionText::treeTexts()
{
    QFETCH(ConditionNodePtr, node);
    QFETCH(QString, text);
    QCOMPARE(conditionNodeText(node), text);
    // The null row can be passed to the pointer overload alone; the reference overload needs a
    // real node.
    if (node)
        QCOMPARE(conditionNodeText(*node), text);
}

void TstConditionText::summaries_data()
{
    QTest::addColumn<std::optional<Json>>("buyTree");
    QTest::addColumn<QString>("buyExpr");
    QTest::addColumn<QString>("text");
    // This tree is valid but holds a single blank row. Its text would be （无条件）, which the summary
    // must not show while there is an expression to read.
    const Json close = treeJson(group(QStringLiteral("OR"), {row({})}));
    // An expression is supplied as well, to show that a readable tree wins over it.
    QTest::newRow("the tree") << std::optional<Json>(treeJson(workedExample())) << QStringLiteral("Close > 10")
                              << QStringLiteral("昨日收盘价 大于 (>) 10 或 (MA5 向上穿过(金叉) MA20 且 异动标签 包含 缩量) 或 20天内倍量次数 >= 3次");
    QTest::newRow("a tree without a condition reads the expression")
        << std::optional<Json>(close) << QStringLiteral("Close > Open") << QStringLiteral("收盘价 > 开盘价");
    // Here children is a string where an array is expected. The summary must fall back quietly
    // instead of failing.
    QTest::newRow("an unreadable tree reads the expression")
        << std::optional<Json>(Json{{"type", "logical"}, {"children", "none"}}) << QStringLiteral("Close > Open") << QStringLiteral("收盘价 > 开盘价");
    // prev1_ becomes 昨日 and && becomes 且, while > and >= stay as signs. MA_Vol5 has to be replaced
    // as a whole name, not through the Vol inside it.
    QTest::newRow("the fallback example") << std::optional<Json>() << QStringLiteral("prev1_Vol > MA_Vol5 && Inc >= 3")
                                          << QStringLiteral("昨日成交量 > 5日均量 且 涨跌幅 >= 3");
    QTest::newRow("blank") << std::optional<Json>() << QStringLiteral(" \t ") << QStringLiteral("暂未配置触发条件");
    // Day prefixes are translated up to prev4_. Beyond that the prefix stays as typed, but the
    // name after it is still translated.
    QTest::newRow("prev5_ stays") << std::optional<Json>() << QStringLiteral("prev5_Close > prev4_Close")
                                  << QStringLiteral("prev5_收盘价 > 前4日收盘价");
}

void TstConditionText::summaries()
{
    QFETCH(std::optional<Json>, buyTree);
    QFETCH(QString, buyExpr);
    QFETCH(QString, text);
    // What start-up installs.
    installStrategyEditorSeams();
    StrategyRecord s(12, QString(), QStringLiteral("测试"));
    s.buyExpr = buyExpr;
    // Without a tree the record gets no UI metadata at all, which is the plain route to the
    // expression text.
    if (buyTree)
        s = s.withUiMeta(Json{{"buyTree", *buyTree}});
    QCOMPARE(strategySummaryText(s), text);
}

void TstConditionText::fallbackFollowsTheCatalogue()
{
    // The names are built once per catalogue: a catalogue the server sends later is read at once.
    QCOMPARE(strategyExpressionText(QStringLiteral("Close > MA20")), QStringLiteral("收盘价 > MA20"));
    // The comparison above has already built the names from the built-in catalogue. That call is
    // needed: without it, names kept from an earlier catalogue could not show up below.
    StrategyComponent c;
    c.id = QStringLiteral("idx_close");
    c.label = QStringLiteral("收盘");
    c.value = QStringLiteral("Close");
    // Copying c first leaves the two entries alike apart from the three fields set next.
    StrategyComponent ma = c;
    ma.id = QStringLiteral("idx_ma20");
    ma.label = QStringLiteral("20日线");
    ma.value = QStringLiteral("MA20");
    StrategySchema::setComponents({c, ma});
    QCOMPARE(strategyExpressionText(QStringLiteral("Close > MA20")), QStringLiteral("收盘 > 20日线"));
    StrategySchema::resetForTests();
    // Resetting must drop the built names just as setting does, or 收盘 would still appear here.
    QCOMPARE(strategyExpressionText(QStringLiteral("Close > MA20")), QStringLiteral("收盘价 > MA20"));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TstConditionText)
#include "tst_condition_text.moc"
