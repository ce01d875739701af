/*
 * Walks the condition trees of a strategy and turns rows that are bound to misfire into warning
 * sentences. The trees are taken in a fixed order, groups are descended recursively, and each leaf
 * is tested against the semantic rules of the schema. Only rows of exactly indicator, comparator
 * and number are judged; other shapes pass without a word. Warnings are appended to one list that
 * the caller owns, so they keep the order of the walk. The trees are only read.
 */
#include "strategy/editor/strategy_logic_checker.h"

#include "strategy/model/strategy_schema.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace tavo {

namespace {

// The pattern decides what counts as a number before Qt converts it: "5.", ".5" and "-1e3" pass,
// while "1,000", "inf" and an empty text do not.
std::optional<double> decimalValue(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    // A text such as "1e999" fits the pattern but has no finite double, so it also counts as no
    // number.
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Resolves one alias step only. A code without an alias, or with an alias that names no target,
// comes back unchanged.
QString canonicalCode(const QString& code)
{
    const auto& aliases = StrategySchema::indicatorAliases();
    const auto it = aliases.constFind(code);
    return it == aliases.cend() || it->targetValue.isEmpty() ? code : it->targetValue;
}

void checkRow(const ConditionLeaf& leaf, const QString& setKey, const QString& setLabel, const SemanticRules& rules,
              QStringList& out)
{
    const QList<ConditionToken>& t = leaf.tokens;
    if (t.size() != 3 || t[0].type != TokenType::Indicator || t[1].type != TokenType::Operator || t[2].type != TokenType::Constant)
        return;
    const std::optional<double> number = decimalValue(t[2].value);
    if (!number)
        return;
    const double d = *number;
    const QString code = t[0].value;
    const QString canonical = canonicalCode(code);
    // Exemptions are looked up under the typed code and the resolved one, so the rules may list
    // either spelling.
    if (rules.exemptIndicators.contains(code) || rules.exemptIndicators.contains(canonical))
        return;
    const QString name = t[0].label.isEmpty() ? canonical : t[0].label;
    const QString op = t[1].value;
    const QString k = t[2].value;
    const bool above = op == QLatin1String(">") || op == QLatin1String(">=");
    const bool below = op == QLatin1String("<") || op == QLatin1String("<=");
    const QString row = QLatin1Char('[') + setLabel + QStringLiteral("]「") + name + QLatin1Char(' ') + op + QLatin1Char(' ') + k;
    const bool profit = canonical == QLatin1String("RuntimeProfitRatio");

    // With "> -5" a position at 0% already satisfies the row, so the stop would fire at once. The
    // sentence names the loss as 5, through abs, and repeats the typed -5 in its advice.
    if (rules.checkStopLossDirection && setKey == QLatin1String("sl") && profit && above && d < 0)
        out << row + QStringLiteral("%」在浮亏未达到 ") + StrategyLogicChecker::formatNumber(std::abs(d))
                   + QStringLiteral("%（如刚建仓 0%）时就会立即触发止损，通常止损应设为「小于或小于等于 ") + k + QStringLiteral("%」");
    if (rules.checkTakeProfitDirection && setKey == QLatin1String("tp") && profit && below && d <= 0)
        out << row + QStringLiteral("%」会在亏损状态下触发止盈，通常止盈应设为「大于正数收益率」");
    // Strictness matters: "< 0" can never hold for a value that is at least 0, but "<= 0" holds at
    // exactly 0 and draws no warning.
    if ((rules.nonNegativeIndicators.contains(code) || rules.nonNegativeIndicators.contains(canonical))
        && ((op == QLatin1String("<") && d <= 0) || (op == QLatin1String("<=") && d < 0)))
        out << row + QStringLiteral("」因该指标恒大于等于 0，此条件在数学上永远不会触发");

    // The resolved code has priority here; the typed one is only the fallback.
    auto bound = rules.boundedIndicators.constFind(canonical);
    if (bound == rules.boundedIndicators.cend())
        bound = rules.boundedIndicators.constFind(code);
    if (bound != rules.boundedIndicators.cend()) {
        const double lo = bound->min;
        const double hi = bound->max;
        // For a range of 0 to 100, "> 100" and ">= 101" are reported, while ">= 100" is not
        // because the limit itself can be reached. This test does not depend on those above, so
        // one row may collect several warnings.
        if ((op == QLatin1String("<") && d <= lo) || (op == QLatin1String("<=") && d < lo) || (op == QLatin1String(">") && d >= hi)
            || (op == QLatin1String(">=") && d > hi))
            out << row + QStringLiteral("」超出了 ") + bound->name + QStringLiteral(" 指标 [") + StrategyLogicChecker::formatNumber(lo)
                       + QStringLiteral(", ") + StrategyLogicChecker::formatNumber(hi) + QStringLiteral("] 的有效范围，此条件永远不会触发");
    }
}

} // namespace

QString StrategyLogicChecker::formatNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    // Whole numbers are written without an exponent: 1000000 stays "1000000", where the shortest
    // form would give "1e+06".
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void StrategyLogicChecker::checkExitRuleSemantics(const ConditionNode& node, const QString& setKey, const QString& setLabel,
                                                  QStringList& out)
{
    if (const auto* group = dynamic_cast<const LogicGroup*>(&node)) {
        // Empty child slots are skipped, and the same key and label go down to every depth.
        for (const ConditionNodePtr& child : group->children)
            if (child)
                checkExitRuleSemantics(*child, setKey, setLabel, out);
        return;
    }
    if (const auto* leaf = dynamic_cast<const ConditionLeaf*>(&node))
        checkRow(*leaf, setKey, setLabel, StrategySchema::semanticRules(), out);
}

QStringList StrategyLogicChecker::collectWarnings(const ConditionNodePtr& buy, const ConditionNodePtr& sell,
                                                  const ConditionNodePtr& stopLoss, const ConditionNodePtr& takeProfit)
{
    QStringList out;
    if (!StrategySchema::semanticRules().enabled)
        return out;
    // The keys are the ones checkRow compares with, so "tp" and "sl" must stay in step with it.
    // Take-profit stands before stop-loss here, the reverse of the parameter order.
    const std::pair<const ConditionNodePtr*, std::pair<const char*, const char16_t*>> sets[] = {
        {&buy, {"buy", u"买入条件"}},
        {&sell, {"sell", u"卖出条件"}},
        {&takeProfit, {"tp", u"止盈条件"}},
        {&stopLoss, {"sl", u"止损条件"}},
    };
    for (const auto& [root, names] : sets)
        if (*root)
            checkExitRuleSemantics(**root, QString::fromLatin1(names.first), QString::fromUtf16(names.second), out);
    return out;
}

} // namespace tavo
