/*
 * Writes a rule tree as expression text. A group joins the texts of its children, a leaf joins its
 * tokens, and a token's value is checked before it is written, so a bad one ends the whole text
 * with a FormulaTextError. Two numbers travel with the tokens: k, the extra days to look back, and
 * m, the schema's largest supported shift, which caps the prev names. A cross is the special case:
 * both of its sides are written twice, for the current day and for the day before.
 */
#include "strategy/model/formula_text.h"

#include "strategy/model/strategy_schema.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace tavo {

namespace {

bool isCross(const ConditionToken& t)
{
    return t.type == TokenType::Operator && (t.value == QLatin1String("OverUp") || t.value == QLatin1String("OverDown"));
}

// A name of ASCII letters, digits and underscores, with at most one "!" in front. The anchored
// pattern must match the whole text, so "ZxShort" and "!ZxShort" pass while "a b" and an empty
// text do not.
bool isSeriesCode(const QString& text)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("!?[A-Za-z_][A-Za-z0-9_]*")));
    return re.match(text).hasMatch();
}

bool isComparator(const QString& op)
{
    static const QStringList ops = {QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<"),
                                    QStringLiteral("<="), QStringLiteral("=="), QStringLiteral("!=")};
    return ops.contains(op);
}

// The symbol of an operator code ("Gt", "GTE", ...); "=" is not an expression operator and stays
// as it is, to be refused.
QString operatorText(const QString& v)
{
    return v == QLatin1String("=") ? v : normalizeOperatorToken(v);
}

QString prevName(int days, const QString& code)
{
    return QStringLiteral("prev") + QString::number(days) + QLatin1Char('_') + code;
}

// "(prev{b}_Close > prev{b}_Line && C < Z)": yesterday above the line, today below it.
QString breakLineText(const QString& line, int a, int m)
{
    // a is the day on which the break is judged and b the day before it, both capped at m. With a
    // = 1, m = 5 and ZxShort the text is "(prev2_Close > prev2_ZxShort && prev1_Close <
    // prev1_ZxShort)".
    const int b = std::min(m, a + 1);
    const int p = std::min(m, a);
    const QString close = a < 1 ? QStringLiteral("Close") : prevName(p, QStringLiteral("Close"));
    const QString today = a < 1 ? line : prevName(p, line);
    return QLatin1Char('(') + prevName(b, QStringLiteral("Close")) + QStringLiteral(" > ") + prevName(b, line)
        + QStringLiteral(" && ") + close + QStringLiteral(" < ") + today + QLatin1Char(')');
}

QString indicatorText(const ConditionToken& t, int k, int m, bool leafHasOperator)
{
    if (!isSeriesCode(t.value))
        throw FormulaTextError(QStringLiteral("指标代码「%1」无效").arg(t.value));
    // Offsets beyond any schema's cap come only from bad data, and would overflow below.
    if (t.shift < 0 || t.shift > kMaxShiftLimit)
        throw FormulaTextError(QStringLiteral("日期偏移「%1」无效").arg(t.shift));
    // The token's own shift plus k, which is 1 for the earlier day of a cross. A shift of 2 then
    // gives a = 3, and with m = 2 the name used is still prev2.
    const int a = t.shift + k;
    const int p = std::min(m, a);
    // The two break codes become a whole comparison, so the codes themselves are never written
    // out.
    if (t.value == QLatin1String("BreakWhiteLine"))
        return breakLineText(QStringLiteral("ZxShort"), a, m);
    if (t.value == QLatin1String("BreakYellowLine"))
        return breakLineText(QStringLiteral("ZxLong"), a, m);
    if (t.value == QLatin1String("DvHistory")) {
        const int days = t.dvDays == 0 ? kDefaultDvDays : t.dvDays;
        // The offset becomes the second argument of dvCount, not a prev name, and is not capped at
        // m: a shift of 2 over 30 days gives "dvCount(30, 2)".
        const int off = k + t.shift;
        const QString count = off < 1 ? QStringLiteral("dvCount(%1)").arg(days) : QStringLiteral("dvCount(%1, %2)").arg(days).arg(off);
        // A row with an operator of its own needs the bare count; adding the token's comparator
        // would put two comparisons in a row.
        if (leafHasOperator)
            return count;
        const QString op = operatorText(t.dvOp.isEmpty() ? QStringLiteral(">=") : t.dvOp);
        if (!isComparator(op))
            throw FormulaTextError(QStringLiteral("比较符「%1」无效").arg(t.dvOp));
        // 0 means that no count was set and stands for 2.
        const int times = t.tagMask == 0 ? 2 : t.tagMask;
        return count + QLatin1Char(' ') + op + QLatin1Char(' ') + QString::number(times);
    }
    // The negation has to stay in front of the finished name: "!Name" one day back is
    // "!prev1_Name", not "prev1_!Name".
    QString base;
    if (a < 1)
        base = t.value;
    else if (t.value.startsWith(QLatin1Char('!')))
        base = QStringLiteral("!prev") + QString::number(p) + QLatin1Char('_') + t.value.mid(1);
    else
        base = prevName(p, t.value);
    // Without the inner brackets, C-style precedence would take != before &. A mask of 0 tests bit
    // 1.
    if (t.value == QLatin1String("YdTags"))
        return QStringLiteral("((") + base + QStringLiteral(" & ") + QString::number(t.tagMask == 0 ? 1 : t.tagMask)
            + QStringLiteral(") != 0)");
    return base;
}

// Covers from up to but not including to, so a cross can be cut out between its two sides.
QString joinTokens(const QList<ConditionToken>& tokens, qsizetype from, qsizetype to, int k, int m, bool leafHasOperator)
{
    QStringList parts;
    for (qsizetype i = from; i < to; ++i)
        parts << tokenFormulaText(tokens.at(i), k, m, leafHasOperator);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The whole text and nothing around it: "$" alone would let a final line break through, and no
// blank of any kind (a tab, a no-break or an ideographic space) belongs in the server's formula.
bool isDecimalNumber(const QString& text)
{
    // Passes "5", "-5", "5." and ".5"; refuses an empty text, a lone "." and the exponent form
    // "1e5".
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)")));
    return re.match(text).hasMatch();
}

FormulaTextError::FormulaTextError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// Only indicators depend on k and m; the other types read the same on either day of a cross.
QString tokenFormulaText(const ConditionToken& t, int k, int m, bool leafHasOperator)
{
    switch (t.type) {
    case TokenType::Indicator:
        return indicatorText(t, k, m, leafHasOperator);
    case TokenType::Operator: {
        const QString op = operatorText(t.value);
        if (!isComparator(op) && op != QLatin1String("OverUp") && op != QLatin1String("OverDown"))
            throw FormulaTextError(QStringLiteral("比较符「%1」无效").arg(t.value));
        return op;
    }
    case TokenType::Constant:
        if (!isDecimalNumber(t.value))
            throw FormulaTextError(QStringLiteral("常数「%1」不是有效的数字").arg(t.value));
        return t.value;
    case TokenType::MathOp:
        if (t.value != QLatin1String("+") && t.value != QLatin1String("-") && t.value != QLatin1String("*")
            && t.value != QLatin1String("/"))
            throw FormulaTextError(QStringLiteral("运算符「%1」无效").arg(t.value));
        return t.value;
    case TokenType::Bracket:
        if (t.value != QLatin1String("(") && t.value != QLatin1String(")"))
            throw FormulaTextError(QStringLiteral("括号「%1」无效").arg(t.value));
        return t.value;
    }
    return t.value;
}

QString ConditionLeaf::toFormulaText() const
{
    if (tokens.isEmpty())
        return {};
    const int m = StrategySchema::maxSupportedShift();
    // A cross counts as an operator too, so a DvHistory block beside one is written as its bare
    // count.
    const bool hasOperator = std::any_of(tokens.cbegin(), tokens.cend(), [](const ConditionToken& t) { return t.type == TokenType::Operator; });
    const auto crossIt = std::find_if(tokens.cbegin(), tokens.cend(), isCross);
    if (crossIt == tokens.cend())
        return joinTokens(tokens, 0, tokens.size(), 0, m, hasOperator);

    const qsizetype j = crossIt - tokens.cbegin();
    const QString l0 = joinTokens(tokens, 0, j, 0, m, hasOperator);
    const QString l1 = joinTokens(tokens, 0, j, 1, m, hasOperator);
    const QString r0 = joinTokens(tokens, j + 1, tokens.size(), 0, m, hasOperator);
    const QString r1 = joinTokens(tokens, j + 1, tokens.size(), 1, m, hasOperator);
    const bool up = crossIt->value == QLatin1String("OverUp");
    const QString before = up ? QStringLiteral(" < ") : QStringLiteral(" > ");
    const QString after = up ? QStringLiteral(" > ") : QStringLiteral(" < ");
    // With m at least 1, MA5 OverUp MA20 gives "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 >
    // prev1_MA5)". The last part demands that the left side itself has risen; OverDown turns all
    // three signs round.
    return QLatin1Char('(') + l1 + before + r1 + QStringLiteral(" && ") + l0 + after + r0 + QStringLiteral(" && ") + l0 + after + l1
        + QLatin1Char(')');
}

QString LogicGroup::toFormulaText() const
{
    QStringList parts;
    for (const ConditionNodePtr& c : children) {
        if (!c)
            continue;
        // Empty texts are left out, as a join over them would leave "&&" or "||" without an
        // operand.
        const QString t = c->toFormulaText().trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1)
        return parts.first();
    // The brackets keep a nested group together: an AND over A and an OR of B and C reads "(A &&
    // (B || C))". A single part needs none and is returned above as it is.
    return QLatin1Char('(') + parts.join(isOr() ? QStringLiteral(" || ") : QStringLiteral(" && ")) + QLatin1Char(')');
}

// Runs the real writer and drops its text, so it refuses exactly what toFormulaText refuses. Only
// the first error met is reported.
std::optional<QString> formulaTextError(const ConditionNode& node)
{
    try {
        node.toFormulaText();
    } catch (const FormulaTextError& e) {
        return e.message();
    }
    return std::nullopt;
}

} // namespace tavo
