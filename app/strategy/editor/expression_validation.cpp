/*
 * Checks condition rows and words the first fault found. validateRuleTrees walks the rule sets and
 * calls validateRuleGroups on each root, which recurses to the rows; validateExpressionRow then
 * runs firstFault over a row's tokens. The checks build on one another: firstFault needs at least
 * one token, and its order decides which message a row with several faults gets. The messages are
 * put together in Chinese and localised by validateExpressionRow and again, with the set's name in
 * front, by validateRuleGroups.
 */
#include "strategy/editor/expression_validation.h"

#include "strategy/model/formula_text.h"
#include "strategy/model/indicator_comparability.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"

#include <algorithm>

namespace tavo {

namespace {

const QString kOpen = QStringLiteral("“");
const QString kClose = QStringLiteral("”");

QString quoted(const QString& text)
{
    return kOpen + text + kClose;
}

bool isCross(const ConditionToken& t)
{
    return t.type == TokenType::Operator && (t.value == QLatin1String("OverUp") || t.value == QLatin1String("OverDown"));
}

// Comparators, crosses and arithmetic operators count alike here, since none of them may stand at
// an end of a row or next to another.
bool isSign(const ConditionToken& t)
{
    return t.type == TokenType::Operator || t.type == TokenType::MathOp;
}

bool isOperand(const ConditionToken& t)
{
    return t.type == TokenType::Indicator || t.type == TokenType::Constant;
}

bool isBracket(const ConditionToken& t, QLatin1Char which)
{
    return t.type == TokenType::Bracket && t.value == QString(which);
}

// The first catalogue entry with that value, whatever its kind; one without an id does not count.
const StrategyComponent* catalogueEntry(const QString& value)
{
    const StrategyComponent* entry = StrategySchema::findByValue(value);
    return entry && !entry->id.isEmpty() ? entry : nullptr;
}

std::optional<QString> checkCross(const QList<ConditionToken>& t)
{
    // Only the first cross is looked at. A second one still fails, because the checks below leave
    // room for a single indicator on each side.
    const auto it = std::find_if(t.cbegin(), t.cend(), isCross);
    if (it == t.cend())
        return std::nullopt;
    const qsizetype i = it - t.cbegin();
    const qsizetype n = t.size();
    const QString c = it->label;
    if (i == 0)
        return quoted(c) + QStringLiteral("前面缺少可供比较的指标");
    if (i == n - 1)
        return quoted(c) + QStringLiteral("后面缺少可供比较的指标");
    // The two checks above guarantee a token on each side, so t[0] and t[i + 1] exist. A row that
    // passes has exactly three tokens: with indicator, cross, indicator, n is 3, i is 1 and n - 1
    // - i is 1.
    if (i > 1 || t[0].type != TokenType::Indicator)
        return quoted(c) + QStringLiteral("左侧仅能指定单个指标");
    if (n - 1 - i > 1 || t[i + 1].type != TokenType::Indicator)
        return quoted(c) + QStringLiteral("右侧仅能指定单个指标");
    const ConditionToken& l = t[0];
    const ConditionToken& r = t[i + 1];
    const StrategyComponent* le = catalogueEntry(l.value);
    // The shape is right but the value is not in the catalogue, so there is no category to
    // compare; the message falls back on the token's own label.
    if (!le)
        return QStringLiteral("无法识别") + quoted(c) + QStringLiteral("左侧的指标") + quoted(l.label);
    const StrategyComponent* re = catalogueEntry(r.value);
    if (!re)
        return QStringLiteral("无法识别") + quoted(c) + QStringLiteral("右侧的指标") + quoted(r.label);
    // Different days: a line crossing its own earlier value is a real signal.
    if (!indicatorsComparable(le->value, 0, re->value, 1))
        return quoted(c) + QStringLiteral("左侧的") + quoted(l.label) + QStringLiteral("（分组：") + localizeText(le->category)
            + QStringLiteral("）与右侧的") + quoted(r.label) + QStringLiteral("（分组：") + localizeText(re->category)
            + QStringLiteral("）不属于同一个分组。该关系仅能在同一分组的指标之间进行");
    return std::nullopt;
}

// Finds a standalone condition s and then some other token o it cannot be combined with; both are
// needed for a fault, as the message names the two.
std::optional<QString> checkStandalone(const QList<ConditionToken>& t, bool hasOperator)
{
    // A volume-multiple count with a comparator of its own is an ordinary comparison.
    const auto countCompared = [hasOperator](const ConditionToken& x) {
        return hasOperator && x.value == QLatin1String("DvHistory");
    };
    const auto s = std::find_if(t.cbegin(), t.cend(),
                                [&](const ConditionToken& x) { return !countCompared(x) && isStandaloneCondition(x); });
    // A standalone condition that is the whole row is well formed.
    if (s == t.cend() || t.size() <= 1)
        return std::nullopt;
    const auto o = std::find_if(t.cbegin(), t.cend(), [&](const ConditionToken& x) {
        // Brackets are passed over so that the message names a real partner, and a standalone
        // condition merely wrapped in brackets is accepted.
        if (x.value == QLatin1String("(") || x.value == QLatin1String(")"))
            return false;
        // A compared DvHistory count is a partner like any ordinary operand: beside another
        // standalone condition it is the token reported.
        return countCompared(x) || !isStandaloneCondition(x);
    });
    // Rows made only of standalone conditions and brackets get through here; two such conditions
    // side by side are caught later by checkNeighbours as operands without an operator between
    // them.
    if (o == t.cend())
        return std::nullopt;
    return quoted(s->label) + QStringLiteral("属于独立判定条件，不需要也不支持与") + quoted(o->label) + QStringLiteral("或运算符拼装使用");
}

std::optional<QString> checkBrackets(const QList<ConditionToken>& t)
{
    // The depth is the number of brackets still open. Falling below zero ends the walk at once, so
    // )( is refused although its counts are equal, while ((A) ends at depth 1 and reports one
    // missing bracket.
    int depth = 0;
    for (const ConditionToken& x : t) {
        if (isBracket(x, QLatin1Char('(')))
            ++depth;
        else if (isBracket(x, QLatin1Char(')')) && --depth < 0)
            return QStringLiteral("右括号“)”前没有配对的左括号“(”");
    }
    if (depth > 0)
        return QStringLiteral("左右括号数量不匹配，缺少 ") + QString::number(depth) + QStringLiteral(" 个")
            + localizeText(QStringLiteral("右括号“)”"));
    return std::nullopt;
}

std::optional<QString> checkComparators(const QList<ConditionToken>& t)
{
    // A cross is an Operator token too, so it satisfies the need for a comparator and uses up the
    // one allowed.
    const auto operators = std::count_if(t.cbegin(), t.cend(), [](const ConditionToken& x) { return x.type == TokenType::Operator; });
    const bool standalone = std::any_of(t.cbegin(), t.cend(), isStandaloneCondition);
    // A standalone condition already yields true or false, so its row may do without a comparator;
    // a bare sum such as A + B may not.
    if (operators == 0 && !standalone)
        return QStringLiteral("条件中缺少比较运算符（如“>”、“>=”、“<”、“<=”、“==”、“!=”等），无法进行逻辑判定");
    if (operators > 1)
        return QStringLiteral("单条轨道内仅允许包含一个比较运算符。多个比较条件请使用左侧“逻辑组合”嵌套组实现");
    return std::nullopt;
}

std::optional<QString> checkNeighbours(const QList<ConditionToken>& t)
{
    // Looks at each adjacent pair, so a row of one token has nothing to check. The ends of the row
    // were settled in firstFault.
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        const ConditionToken& a = t[i];
        const ConditionToken& b = t[i + 1];
        // There is no unary sign: in A > - 5 the minus is a token of its own and is reported as
        // following another operator.
        if (isSign(a) && isSign(b))
            return QStringLiteral("运算符") + quoted(a.label) + QStringLiteral("后面不能直接跟运算符") + quoted(b.label);
        if (isOperand(a) && isOperand(b))
            return quoted(a.label) + QStringLiteral("与") + quoted(b.label)
                + QStringLiteral("之间漏写了算术运算符（如“+”、“-”、“*”、“/”）或比较运算符");
        // An opening bracket needs a value or another opening bracket after it, so both a sign and
        // an immediate closing bracket are refused.
        if (isBracket(a, QLatin1Char('('))) {
            if (isSign(b))
                return QStringLiteral("左括号“(”后面不能紧跟运算符") + quoted(b.label);
            if (isBracket(b, QLatin1Char(')')))
                return QStringLiteral("小括号内容不能为空“()”");
        }
        if (isSign(a) && isBracket(b, QLatin1Char(')')))
            return QStringLiteral("运算符") + quoted(a.label) + QStringLiteral("后面不能直接跟右括号“)”");
        if (isOperand(a) && isBracket(b, QLatin1Char('(')))
            return quoted(a.label) + QStringLiteral("与左括号“(”之间漏写了算术运算符（如“*”）");
        if (isBracket(a, QLatin1Char(')')) && isOperand(b))
            return QStringLiteral("右括号“)”与") + quoted(b.label) + QStringLiteral("之间漏写了运算符");
    }
    return std::nullopt;
}

std::optional<QString> firstFault(const QList<ConditionToken>& t)
{
    // Runs first because a misplaced cross would otherwise get the general message about a row
    // starting or ending with an operator instead of one saying which side lacks its indicator.
    if (auto m = checkCross(t))
        return m;
    const bool hasOperator = std::any_of(t.cbegin(), t.cend(), [](const ConditionToken& x) { return x.type == TokenType::Operator; });
    if (auto m = checkStandalone(t, hasOperator))
        return m;
    if (isSign(t.first()))
        return QStringLiteral("表达式不能以运算符") + quoted(t.first().label) + QStringLiteral("开头");
    if (isSign(t.last()))
        return QStringLiteral("表达式不能以运算符") + quoted(t.last().label) + QStringLiteral("结尾");
    // Balance is checked before the neighbours, so a row with a missing bracket is told so and not
    // given a message about some pair inside it.
    if (auto m = checkBrackets(t))
        return m;
    if (auto m = checkComparators(t))
        return m;
    return checkNeighbours(t);
}

// The row of that id anywhere below the node.
const ConditionLeaf* leafWithId(const ConditionNode& node, const QString& id)
{
    if (const auto* leaf = dynamic_cast<const ConditionLeaf*>(&node))
        return leaf->id == id ? leaf : nullptr;
    if (const auto* group = dynamic_cast<const LogicGroup*>(&node))
        for (const ConditionNodePtr& child : group->children)
            if (const ConditionLeaf* found = child ? leafWithId(*child, id) : nullptr)
                return found;
    return nullptr;
}

// The names the messages begin with, in the order the sets are walked.
constexpr std::array<const char*, 4> kValidatedSetNames = {"买入条件", "卖出条件", "止盈条件", "止损条件"};

} // namespace

bool isStandaloneCondition(const ConditionToken& token)
{
    // The kind is tested before the catalogue, so a constant whose text happens to equal a
    // catalogue value is not taken for a condition.
    if (token.type != TokenType::Indicator)
        return false;
    const StrategyComponent* entry = catalogueEntry(token.value);
    // An indicator unknown to the catalogue is not standalone; the checks then treat it as an
    // ordinary operand.
    return entry && entry->isBoolean();
}

std::optional<QString> validateExpressionRow(const QList<ConditionToken>& tokens)
{
    // Keeps firstFault from reading the first and last token of an empty list. Empty rows are
    // reported by validateRuleGroups instead.
    if (tokens.isEmpty())
        return std::nullopt;
    if (auto m = firstFault(tokens))
        return localizeText(*m);
    return std::nullopt;
}

std::optional<QString> validateRuleGroups(const ConditionNode& node, const QString& setName, RowErrors& errors)
{
    if (const auto* group = dynamic_cast<const LogicGroup*>(&node)) {
        for (const ConditionNodePtr& child : group->children)
            if (child)
                if (auto m = validateRuleGroups(*child, setName, errors))
                    return m;
        // A group without children is no fault in itself; only a row without tokens is.
        return std::nullopt;
    }
    const auto* leaf = dynamic_cast<const ConditionLeaf*>(&node);
    if (!leaf)
        return std::nullopt;
    QString message;
    if (leaf->tokens.isEmpty()) {
        message = QStringLiteral("请为[") + setName + QStringLiteral("]添加具体的拼装条件");
    } else {
        // The formula writer is asked only after the token checks pass, so their more specific
        // message wins.
        std::optional<QString> fault = validateExpressionRow(leaf->tokens);
        // A row that reads well but that the formula writer refuses (a constant that is no
        // number) would make the save fail later: it is marked here like any bad row.
        if (!fault)
            fault = formulaTextError(*leaf);
        if (!fault)
            return std::nullopt;
        message = QLatin1Char('[') + setName + QStringLiteral("]中拼装的公式有误：") + *fault;
    }
    message = localizeText(message);
    errors.insert(leaf->id, message);
    return message;
}

std::optional<RuleTreeFault> validateRuleTrees(const RuleTrees& trees, RowErrors* errors)
{
    // The index pairs kRuleSets with kValidatedSetNames, so the two must keep the same order and
    // length, or messages would name the wrong set.
    for (std::size_t i = 0; i < kRuleSets.size(); ++i) {
        const LogicGroupPtr& root = trees.root(kRuleSets[i]);
        if (!root)
            continue;
        // A fresh map for each tree: the walk stops at its first bad row, so it holds at most that
        // one entry and its first key is the row's id. The caller's map may already hold errors of
        // other rows and could not be read this way.
        RowErrors found;
        const std::optional<QString> message = validateRuleGroups(*root, localizeText(QString::fromUtf8(kValidatedSetNames[i])), found);
        if (!message)
            continue;
        RuleTreeFault fault;
        fault.message = *message;
        if (!found.isEmpty())
            fault.rowId = found.constBegin().key();
        const ConditionLeaf* row = leafWithId(*root, fault.rowId);
        fault.emptyRow = row && row->tokens.isEmpty();
        // Added to what the caller already has; older entries are not cleared here.
        if (errors)
            errors->insert(found);
        return fault;
    }
    return std::nullopt;
}

} // namespace tavo
