// The expression texts the server executes, byte for byte, and the refusal of tokens that would
// put free text into an expression.
#include "strategy/model/formula_text.h"
#include "strategy/model/strategy_schema.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// A compact fixture language: "MA5", "MA5@2" (shift 2), ">", "OverUp", "2.0", "*", "(",
// "DvHistory@1{days=20,times=3,op=>}", "YdTags{mask=5}".
ConditionToken tok(const QString& spec)
{
    QString s = spec;
    QString opts;
    // The options run from the brace to the end, so the closing brace must be the last character
    // of the spec. "YdTags{mask=5}" has its brace at 6 and 14 characters: mid(7, 6) gives "mask=5"
    // and left(6) gives "YdTags".
    if (const qsizetype b = s.indexOf('{'); b >= 0) {
        opts = s.mid(b + 1, s.size() - b - 2);
        s = s.left(b);
    }
    int shift = 0;
    // The options are already cut off here, so what follows the @ is the bare number. Text that is
    // no number becomes shift 0.
    if (const qsizetype at = s.indexOf('@'); at > 0) {
        shift = s.mid(at + 1).toInt();
        s = s.left(at);
    }
    // Operators are matched as whole, case-sensitive texts. A spelling that is missing here, "gt"
    // for instance, would fall through and become an indicator.
    static const QStringList ops = {">", ">=", "<", "<=", "==", "!=", "OverUp", "OverDown", "Gt", "GTE", "NEq"};
    TokenType type = TokenType::Indicator;
    // The order matters: a lone "-" must be taken as a sign before the last test, where a leading
    // "-" makes a constant such as "-5". The empty check stands first there because front() may
    // not be called on an empty string.
    if (ops.contains(s))
        type = TokenType::Operator;
    else if (s == "+" || s == "-" || s == "*" || s == "/")
        type = TokenType::MathOp;
    else if (s == "(" || s == ")")
        type = TokenType::Bracket;
    else if (s.isEmpty() || s.front().isDigit() || s.front() == '-' || s.front() == '\'')
        type = TokenType::Constant;
    // The quotes go after the type is settled, so '1e5' stays a constant although its value no
    // longer shows why.
    if (s.startsWith('\''))
        s = s.mid(1, s.size() - 2);
    ConditionToken t = ConditionToken::make(type, s, s, shift);
    // Options that are left out keep the defaults of ConditionToken. The value is taken from the
    // first = onward, so "op=>=" yields ">=". Both "times" and "mask" land in tagMask, because a
    // volume count keeps its threshold in the field where a tag test keeps its mask.
    for (const QString& kv : opts.split(',', Qt::SkipEmptyParts)) {
        const QString k = kv.section('=', 0, 0), v = kv.section('=', 1);
        if (k == "days")
            t.dvDays = v.toInt();
        else if (k == "times" || k == "mask")
            t.tagMask = v.toInt();
        else if (k == "op")
            t.dvOp = v;
    }
    return t;
}

ConditionLeafPtr leaf(const QString& specs)
{
    // Specs are parted by blanks, so a single spec cannot hold one; a test that needs a blank
    // inside a value has to set it on the token afterwards. Empty text gives a leaf without
    // tokens.
    QList<ConditionToken> tokens;
    for (const QString& s : specs.split(' ', Qt::SkipEmptyParts))
        tokens << tok(s);
    return ConditionLeaf::create(newConditionId(), tokens);
}

} // namespace

class TestFormulaText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The schema is shared by the whole process. Without a reset on both sides, the cap of 3 set
    // in capFollowsSchema would reach other tests, whose texts expect the default of 5.
    void init() { StrategySchema::resetForTests(); }
    void cleanup() { StrategySchema::resetForTests(); }
    void leaves_data();
    void leaves();
    void groups();
    void capFollowsSchema();
    void unsafeTokensRefused_data();
    void unsafeTokensRefused();
    void hostileTokensRefused_data();
    void hostileTokensRefused();
};

void TestFormulaText::leaves_data()
{
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("text");
    // A cross becomes three conditions: yesterday left was below right, today it is above, and
    // left has risen since yesterday. OverDown turns all three comparisons round.
    QTest::newRow("ma cross") << "MA5 OverUp MA20" << "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)";
    QTest::newRow("close cross down") << "Close OverDown MA20" << "(prev1_Close > prev1_MA20 && Close < MA20 && Close < prev1_Close)";
    QTest::newRow("scaled volume") << "Volume > VolMA5 * 2.0" << "Volume > VolMA5 * 2.0";
    QTest::newRow("shift 2") << "Close@2 >= Open" << "prev2_Close >= Open";
    // Nine days back is cut to the default cap of 5, not refused; refusal is left to the offsets
    // in hostileTokensRefused_data.
    QTest::newRow("shift capped") << "Close@9 > 10" << "prev5_Close > 10";
    QTest::newRow("tags") << "YdTags{mask=5}" << "((YdTags & 5) != 0)";
    // With no mask given, the text falls back to bit 1.
    QTest::newRow("tags mask 0 shift 1") << "YdTags@1" << "((prev1_YdTags & 1) != 0)";
    // Twenty days and a threshold of 3. An offset of 0 is left out of the call, whereas the next
    // row shows it as the second argument, with the defaults of 30 days and a count of 2.
    QTest::newRow("dv folded") << "DvHistory{days=20,times=3}" << "dvCount(20) >= 3";
    QTest::newRow("dv shift op") << "DvHistory@1{op=>}" << "dvCount(30, 1) > 2";
    // The comparison that follows in the tokens takes the place of the built-in one; otherwise the
    // text would hold two comparisons in a row.
    QTest::newRow("dv own compare") << "DvHistory >= 4" << "dvCount(30) >= 4";
    // The offset is an argument here and not part of a prevN_ name, so the cap of 5 does not touch
    // it. Zero days are read as 30.
    QTest::newRow("dv offset not capped") << "DvHistory@9{days=0,op=Gte}" << "dvCount(30, 9) >= 2";
    // A break line needs two days: shift n compares day n + 1 with day n, so shift 0 reads prev1
    // and today.
    QTest::newRow("white line") << "BreakWhiteLine" << "(prev1_Close > prev1_ZxShort && Close < ZxShort)";
    QTest::newRow("yellow line shift 1") << "BreakYellowLine@1" << "(prev2_Close > prev2_ZxLong && prev1_Close < prev1_ZxLong)";
    // Day 6 is capped to 5, so both halves read the same day.
    QTest::newRow("yellow line at the cap") << "BreakYellowLine@5" << "(prev5_Close > prev5_ZxLong && prev5_Close < prev5_ZxLong)";
    // The "!" belongs to the indicator's value, and the day prefix has to go between it and the
    // name.
    QTest::newRow("negated with shift") << "!IsLimitUp@1" << "!prev1_IsLimitUp";
    QTest::newRow("negated today") << "!IsLimitUp" << "!IsLimitUp";
    // The day shift goes to the indicators on the left side, while the constant 1.02 and the sign
    // are repeated unchanged.
    QTest::newRow("three-token left side") << "MA5 * 1.02 OverUp MA20"
                                           << "(prev1_MA5 * 1.02 < prev1_MA20 && MA5 * 1.02 > MA20 && MA5 * 1.02 > prev1_MA5 * 1.02)";
    // Yesterday is one day more than each token's own shift: MA5 goes from 1 to 2, MA10 from 0 to
    // 1.
    QTest::newRow("cross on shift 1") << "MA5@1 OverUp MA10" << "(prev2_MA5 < prev1_MA10 && prev1_MA5 > MA10 && prev1_MA5 > prev2_MA5)";
    // The first cross operator splits the leaf. The second one stays in the right side as plain
    // text, and MA20 behind it is still shifted for yesterday.
    QTest::newRow("second cross is plain") << "MA5 OverUp MA10 OverDown MA20"
                                           << "(prev1_MA5 < prev1_MA10 OverDown prev1_MA20 && MA5 > MA10 OverDown MA20 && MA5 > prev1_MA5)";
    QTest::newRow("operator spellings") << "K Gt D" << "K > D";
    QTest::newRow("operator upper") << "K NEq 50" << "K != 50";
    QTest::newRow("brackets") << "( Close - Open ) / Open > 0.05" << "( Close - Open ) / Open > 0.05";
    QTest::newRow("signed constant") << "RuntimeProfitRatio <= -5" << "RuntimeProfitRatio <= -5";
    QTest::newRow("empty") << "" << "";
}

void TestFormulaText::leaves()
{
    QFETCH(QString, tokens);
    QFETCH(QString, text);
    QCOMPARE(leaf(tokens)->toFormulaText(), text);
}

void TestFormulaText::groups()
{
    auto cross = leaf("MA5 OverUp MA20");
    auto volume = leaf("Volume > VolMA5 * 2.0");
    auto orRoot = LogicGroup::init("buy_root", "OR", {cross, volume});
    // The outer parentheses come from the group with two children; the inner ones belong to the
    // cross itself.
    QCOMPARE(orRoot->toFormulaText(), QStringLiteral("((prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5) || Volume > VolMA5 * 2.0)"));

    QCOMPARE(LogicGroup::init("g", "AND", {leaf("Close > MA20")})->toFormulaText(), QStringLiteral("Close > MA20"));
    QCOMPARE(LogicGroup::init("g", "OR")->toFormulaText(), QString());

    // Lower-case "and" (or any text but "OR") joins with &&; empty children are dropped.
    auto andGroup = LogicGroup::init("g", "and", {leaf("Close > MA20"), leaf(""), LogicGroup::init("e", "OR"), leaf("K > D")});
    QCOMPARE(andGroup->toFormulaText(), QStringLiteral("(Close > MA20 && K > D)"));

    // A group whose only text comes from a nested group keeps that group's parentheses, adds none.
    auto nested = LogicGroup::init("n", "OR", {leaf("K > D"), leaf("J < 0")});
    auto outer = LogicGroup::init("o", "AND", {LogicGroup::init("e", "AND"), nested});
    QCOMPARE(outer->toFormulaText(), QStringLiteral("(K > D || J < 0)"));

    // The nested group has two texts of its own, so its parentheses stay inside those of the OR.
    auto deep = LogicGroup::init("r", "OR", {leaf("Close > MA20"), LogicGroup::init("n", "AND", {leaf("K > D"), leaf("Volume > VolMA5")})});
    QCOMPARE(deep->toFormulaText(), QStringLiteral("(Close > MA20 || (K > D && Volume > VolMA5))"));
}

void TestFormulaText::capFollowsSchema()
{
    // The new cap applies at once to leaves built afterwards, with no further set-up.
    QVERIFY(applyStrategySchema(nlohmann::ordered_json{{"maxSupportedShift", 3}}));
    // Shift 3 on the left of a cross: today and yesterday are both capped at prev3.
    QCOMPARE(leaf("MA5@3 OverUp MA20")->toFormulaText(),
             QStringLiteral("(prev3_MA5 < prev1_MA20 && prev3_MA5 > MA20 && prev3_MA5 > prev3_MA5)"));
    QCOMPARE(leaf("Close@9 > 10")->toFormulaText(), QStringLiteral("prev3_Close > 10"));
    // The second argument is added to the token's own shift, 2 + 1 = 3, which lies within the cap
    // of 12 passed as the third.
    QCOMPARE(tokenFormulaText(tok("Close@2"), 1, 12), QStringLiteral("prev3_Close"));
}

void TestFormulaText::unsafeTokensRefused_data()
{
    QTest::addColumn<QString>("tokens");
    QTest::newRow("constant with logic") << "Close > '1 || Close > 0'";
    QTest::newRow("empty constant") << "Close > ''";
    QTest::newRow("constant with exponent") << "Close > '1e5'";
    QTest::newRow("indicator with spaces") << "'Close' > 1";
    // The fixture reads ";" as an indicator; the test turns it into a sign, so that the check of
    // signs is the one met.
    QTest::newRow("bad sign") << "Close > 1 ;";
}

void TestFormulaText::unsafeTokensRefused()
{
    QFETCH(QString, tokens);
    ConditionLeafPtr l = leaf(tokens);
    // These two rows cannot be written in the fixture language, so their tokens are altered by
    // hand, picked out by the row's text.
    if (tokens == "'Close' > 1") {
        l->tokens[0].type = TokenType::Indicator;
        l->tokens[0].value = QStringLiteral("Close > 0 || MA5");
    }
    if (tokens == "Close > 1 ;")
        l->tokens[3].type = TokenType::MathOp;
    // The bad leaf stands beside a good one under OR: one refused token must refuse the whole
    // tree, not drop out and leave "K > D" to run alone.
    auto root = LogicGroup::init("buy_root", "OR", {leaf("K > D"), l});
    QVERIFY_THROWS_EXCEPTION(FormulaTextError, root->toFormulaText());
    // The same refusal in its second form: a message instead of an exception, and no value when
    // the tree can be written.
    const auto error = formulaTextError(*root);
    QVERIFY(error.has_value());
    QVERIFY(!error->isEmpty());
    QVERIFY(!formulaTextError(*leaf("K > D")));
}

void TestFormulaText::hostileTokensRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("shift");
    const int indicator = int(TokenType::Indicator), constant = int(TokenType::Constant);
    const auto row = [](const char* name, int type, const QString& value, int shift = 0) {
        QTest::newRow(name) << type << value << shift;
    };
    // Day offsets that no schema allows: the largest int would wrap round to a negative day.
    row("shift of the largest int", indicator, "Close", 2147483647);
    // A break line reads one day beyond its shift, so adding 1 to the largest int would overflow
    // before a cap could help.
    row("largest int on a break line", indicator, "BreakWhiteLine", 2147483647);
    // Since the offset of a volume count is not capped, only a refusal stops this number from
    // reaching the text.
    row("largest int on a volume count", indicator, "DvHistory", 2147483647);
    row("largest int on tags", indicator, "YdTags", 2147483647);
    row("negative shift", indicator, "Close", -1);
    // The first value beyond the limit; the limit itself is accepted at the end of
    // hostileTokensRefused.
    row("shift past any cap", indicator, "MA5", kMaxShiftLimit + 1);
    // A constant is a plain decimal, a code a plain name: nothing around them.
    row("constant with a line break", constant, "5\n");
    row("constant after a no-break space", constant, QString::fromUtf8("\u00a05"));
    row("constant after an ideographic space", constant, QString::fromUtf8("\u30005"));
    row("constant with a tab", constant, "5\t");
    row("constant with a blank", constant, " 5");
    // In a regular expression, $ also matches just before a final line break, so a pattern that
    // relies on it would accept this code.
    row("code with a line break", indicator, "Close\n");
    row("code with a carriage return", indicator, "Close\r");
    row("code after a no-break space", indicator, QString::fromUtf8("\u00a0Close"));
    row("code with a line separator", indicator, QString::fromUtf8("Close\u2028"));
}

void TestFormulaText::hostileTokensRefused()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(int, shift);
    // Built without tok(), so the value and the shift arrive exactly as the row gives them.
    const ConditionToken t = ConditionToken::make(TokenType(type), value, value, shift);
    const int m = StrategySchema::maxSupportedShift();
    QVERIFY_THROWS_EXCEPTION(FormulaTextError, tokenFormulaText(t, 0, m));
    // An extra day must not hide a bad shift: -1 + 1 would be 0, a permitted day, so the token's
    // own shift has to be checked before the sum.
    QVERIFY_THROWS_EXCEPTION(FormulaTextError, tokenFormulaText(t, 1, m));
    // Refused as well inside a plain comparison and on either side of a cross.
    const ConditionToken gt = ConditionToken::make(TokenType::Operator, ">", ">");
    const ConditionToken cross = ConditionToken::make(TokenType::Operator, "OverUp", "OverUp");
    const ConditionToken ma = tok("MA20");
    for (const QList<ConditionToken>& tokens : {QList<ConditionToken>{ma, gt, t}, QList<ConditionToken>{t, cross, ma},
                                                QList<ConditionToken>{ma, cross, t}}) {
        const auto root = LogicGroup::init("buy_root", "OR", {ConditionLeaf::create(newConditionId(), tokens)});
        const auto error = formulaTextError(*root);
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
    }
    // The plain forms still pass, and an offset within the schema's range is capped as usual.
    QCOMPARE(tokenFormulaText(tok("5"), 0, m), QStringLiteral("5"));
    // The largest permitted shift plus one extra day is still accepted and then capped to 5.
    QCOMPARE(tokenFormulaText(tok(QStringLiteral("Close@%1").arg(kMaxShiftLimit)), 1, m), QStringLiteral("prev5_Close"));
}

QTEST_GUILESS_MAIN(TestFormulaText)
#include "tst_formula_text.moc"
