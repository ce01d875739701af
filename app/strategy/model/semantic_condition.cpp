/*
 * Classifies a condition row by its number of tokens, their types and the place of its operator.
 * fromLeaf handles the two special codes first, then finds the operator that divides the row and
 * tries the known shapes in order. A row that fits none goes to fallback, which keeps the leaf and
 * leaves the other fields at their defaults. Operator codes are normalised before they are stored,
 * so "Gt" and ">" read alike.
 */
#include "strategy/model/semantic_condition.h"

#include "config/signal_tags.h"

#include <QStringList>

namespace tavo {

namespace {

bool isCrossCode(const QString& v)
{
    return v == QLatin1String("OverUp") || v == QLatin1String("OverDown");
}

std::optional<QString> knownOperatorLabel(const QString& code)
{
    if (code == QLatin1String("OverUp"))
        return QStringLiteral("向上穿过(金叉)");
    if (code == QLatin1String("OverDown"))
        return QStringLiteral("向下穿过(死叉)");
    if (code == QLatin1String(">") || code == QLatin1String("Gt"))
        return QStringLiteral("大于 (>)");
    if (code == QLatin1String(">=") || code == QLatin1String("Gte"))
        return QStringLiteral("大于等于 (>=)");
    if (code == QLatin1String("<") || code == QLatin1String("Lt"))
        return QStringLiteral("小于 (<)");
    if (code == QLatin1String("<=") || code == QLatin1String("Lte"))
        return QStringLiteral("小于等于 (<=)");
    if (code == QLatin1String("==") || code == QLatin1String("Eq"))
        return QStringLiteral("等于 (==)");
    if (code == QLatin1String("!=") || code == QLatin1String("NEq"))
        return QStringLiteral("不等于 (!=)");
    return std::nullopt;
}

SemanticCondition fallback(const ConditionLeafPtr& leaf)
{
    SemanticCondition s;
    s.leaf = leaf;
    return s;
}

SemanticCondition dvHistoryRow(const ConditionLeafPtr& leaf, const QString& opValue, int times)
{
    const ConditionToken& first = leaf->tokens.first();
    SemanticCondition s;
    s.type = SemanticConditionType::DvHistory;
    s.leaf = leaf;
    // A token without an operator of its own reads as ">=", and "Gt" is stored as ">".
    s.operatorCode = normalizeOperatorCode(opValue.isEmpty() ? QStringLiteral(">=") : opValue);
    s.operatorLabel = operatorDisplayLabel(s.operatorCode);
    s.leftCode = QStringLiteral("DvHistory");
    s.leftLabel = QStringLiteral("倍量统计");
    s.leftShift = first.shift;
    // 0 stands for a window that was not set and reads as 30 days.
    s.windowDays = first.dvDays == 0 ? 30 : first.dvDays;
    s.times = times;
    return s;
}

} // namespace

SemanticCondition SemanticCondition::fromLeaf(const ConditionLeafPtr& leaf)
{
    if (!leaf)
        return fallback(leaf);
    const QList<ConditionToken>& t = leaf->tokens;
    const qsizetype n = t.size();
    if (n == 0)
        return fallback(leaf);

    // Only a lone tag token is a tag row; one followed by a comparison goes on to the general
    // shapes below.
    if (n == 1 && t[0].value == QLatin1String("YdTags")) {
        SemanticCondition s;
        s.type = SemanticConditionType::TagMask;
        s.leaf = leaf;
        s.tagMask = t[0].tagMask == 0 ? 1 : t[0].tagMask;
        s.leftCode = QStringLiteral("YdTags");
        s.leftLabel = signalTagMaskLabel(s.tagMask);
        s.leftShift = t[0].shift;
        return s;
    }

    if (t[0].value == QLatin1String("DvHistory")) {
        // In a DvHistory token tagMask carries the number of times, not tag bits; 0 reads as 2.
        const int storedTimes = t[0].tagMask == 0 ? 2 : t[0].tagMask;
        if (n == 1)
            return dvHistoryRow(leaf, t[0].dvOp, storedTimes);
        // The row writes its own comparison, which takes precedence over the values in the token:
        // DvHistory, ">=", "3" gives 3 times. A constant that is not an integer, such as "2.5",
        // leaves the token's count in force. Other lengths go on to the general shapes.
        if (n == 3 && t[1].type == TokenType::Operator && t[2].type == TokenType::Constant) {
            bool ok = false;
            const int parsed = t[2].value.toInt(&ok, 10);
            return dvHistoryRow(leaf, t[1].value, ok ? parsed : storedTimes);
        }
    }

    // d becomes the index of the dividing operator: the first cross operator if there is one, else
    // the first operator of any kind. With operators at 1 and 3, the second of them a cross, d is
    // 3.
    qsizetype d = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i].type != TokenType::Operator)
            continue;
        if (isCrossCode(t[i].value)) {
            d = i;
            break;
        }
        if (d < 0)
            d = i;
    }
    // An operand is needed on both sides. This refuses a row without an operator (-1), one that
    // starts with it and one that ends with it, and so guarantees at least three tokens from here
    // on.
    if (d <= 0 || d == n - 1)
        return fallback(leaf);

    SemanticCondition s;
    s.leaf = leaf;
    s.operatorCode = normalizeOperatorCode(t[d].value);
    s.operatorLabel = operatorDisplayLabel(s.operatorCode);
    s.leftCode = t[0].value;
    s.leftLabel = t[0].label;
    s.leftShift = t[0].shift;
    // Reads t[2], so it may be called only once the operator is known to stand at index 1 with a
    // token after it.
    const auto takeRight = [&](SemanticConditionType type) {
        s.type = type;
        s.rightCode = t[2].value;
        s.rightLabel = t[2].label;
        s.rightShift = t[2].shift;
        return s;
    };
    // A left side of more than one token has no place in the fields and stays a custom expression.
    if (d != 1)
        return fallback(leaf);
    // Must come before the plain comparison below, which accepts the same three-token shape and
    // would take crosses as well.
    if (isCrossCode(s.operatorCode) && n == 3 && t[2].type == TokenType::Indicator)
        return takeRight(SemanticConditionType::IndicatorCross);
    // For MA5 > MA20 * 1.05 the right operand is MA20 and scaleFactor is "1.05", kept as text so
    // that it is not altered by a number conversion.
    if (n == 5 && t[2].type == TokenType::Indicator && t[3].value == QLatin1String("*") && t[4].type == TokenType::Constant) {
        s.scaleFactor = t[4].value;
        return takeRight(SemanticConditionType::IndicatorScaledCompare);
    }
    if (n == 3 && t[2].type == TokenType::Indicator)
        return takeRight(SemanticConditionType::IndicatorCompareIndicator);
    if (n == 3 && t[2].type == TokenType::Constant) {
        s.type = SemanticConditionType::IndicatorCompareConstant;
        s.constantValue = t[2].value;
        return s;
    }
    return fallback(leaf);
}

// Codes outside the table, the crosses among them, come back unchanged, so normalising twice does
// no harm.
QString normalizeOperatorCode(const QString& code)
{
    if (code == QLatin1String("Gt"))
        return QStringLiteral(">");
    if (code == QLatin1String("Gte"))
        return QStringLiteral(">=");
    if (code == QLatin1String("Lt"))
        return QStringLiteral("<");
    if (code == QLatin1String("Lte"))
        return QStringLiteral("<=");
    if (code == QLatin1String("Eq"))
        return QStringLiteral("==");
    if (code == QLatin1String("NEq"))
        return QStringLiteral("!=");
    return code;
}

QString operatorDisplayLabel(const QString& code)
{
    if (auto l = knownOperatorLabel(normalizeOperatorCode(code)))
        return *l;
    if (auto l = knownOperatorLabel(code))
        return *l;
    return code;
}

QString signalTagMaskLabel(int mask)
{
    // Zero and negative masks read as bit 1.
    const int m = mask > 0 ? mask : 1;
    const auto table = activeSignalTagNames();
    // An exact match is sought before the mask is split. With 2 and 4 in the table but not 6, mask
    // 6 finds nothing here and gets both names joined below.
    for (const auto& [b, name] : table)
        if (b == m)
            return signalTagName(m);
    QStringList names;
    for (const auto& [b, name] : table)
        if ((b & m) != 0)
            names << signalTagName(b);
    if (names.isEmpty())
        return signalTagName(1);
    return names.join(QLatin1Char('/'));
}

} // namespace tavo
