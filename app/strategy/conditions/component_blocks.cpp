/*
 * Sorts the strategy catalogue into the groups of the block palette and turns a chosen entry into
 * a condition token. The listing functions filter the same catalogue and keep its order. A chosen
 * entry goes through tokenFromComponent, which settles the token's kind and starting attributes,
 * while a typed number goes through constantTokenFromText.
 */
#include "strategy/conditions/component_blocks.h"

#include "strategy/model/formula_text.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"

namespace tavo {

namespace {

bool isMathOpValue(const QString& v)
{
    return v == QLatin1String("+") || v == QLatin1String("-") || v == QLatin1String("*") || v == QLatin1String("/");
}

bool isBracketValue(const QString& v)
{
    return v == QLatin1String("(") || v == QLatin1String(")");
}

} // namespace

QString relationsCategoryName()
{
    return QStringLiteral("关系与算术");
}

QStringList blockCategories()
{
    // The relations group comes first, ahead of the indicator categories.
    QStringList out{relationsCategoryName()};
    out << indicatorCategories();
    return out;
}

QList<StrategyComponent> comparatorComponents()
{
    QList<StrategyComponent> out;
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Operator)
            out << c;
    return out;
}

QList<StrategyComponent> arithmeticComponents()
{
    QList<StrategyComponent> out;
    // The catalogue files arithmetic signs and brackets under Constant, so they are recognised by
    // their value; other constants are left out.
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Constant && (isMathOpValue(c.value) || isBracketValue(c.value)))
            out << c;
    return out;
}

QList<StrategyComponent> indicatorComponentsIn(const QString& category)
{
    QList<StrategyComponent> out;
    // The category is compared as the catalogue stores it, so callers must pass the untranslated
    // name.
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Indicator && c.category == category)
            out << c;
    return out;
}

QString comparatorChipText(const StrategyComponent& component)
{
    return localizeText(component.label) + QStringLiteral(" (") + component.value + QLatin1Char(')');
}

std::optional<ConditionToken> tokenFromComponent(const StrategyComponent& component, int shift)
{
    TokenType type = TokenType::Constant;
    switch (component.type) {
    case ComponentType::Indicator:
        type = TokenType::Indicator;
        break;
    case ComponentType::Operator:
        type = TokenType::Operator;
        break;
    // Logic entries have no token kind, so the caller gets nothing for them.
    case ComponentType::Logic:
    case ComponentType::LogicGroup:
        return std::nullopt;
    case ComponentType::Constant:
        // The catalogue's single Constant type splits into three token kinds here: "+" becomes a
        // MathOp, "(" a Bracket, and anything else stays a Constant.
        if (isMathOpValue(component.value))
            type = TokenType::MathOp;
        else if (isBracketValue(component.value))
            type = TokenType::Bracket;
        else
            type = TokenType::Constant;
        break;
    }
    // Only indicators look back in time; for other kinds the given shift is replaced by 0.
    ConditionToken token = ConditionToken::make(type, localizeText(component.label), component.value,
                                                type == TokenType::Indicator ? shift : 0);
    // tagMask has two meanings: for YdTags it is a bit set starting with bit 1, for DvHistory a
    // count starting at 2. selectedBlockLabel falls back to the same two numbers.
    if (component.value == QLatin1String("YdTags"))
        token.tagMask = 1;
    else if (component.value == QLatin1String("DvHistory"))
        token.tagMask = 2;
    // Set on each token whatever its kind, so the token holds usable values for a DvHistory label.
    token.dvDays = kDefaultDvDays;
    token.dvOp = QStringLiteral(">=");
    return token;
}

std::optional<ConditionToken> constantTokenFromText(const QString& text)
{
    // Written into the expression the server runs as it stands: what the formula writer takes.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !isDecimalNumber(trimmed))
        return std::nullopt;
    // The trimmed text serves as both label and value, so the block shows exactly what the
    // expression contains: " 12 " gives "12" for both.
    return ConditionToken::make(TokenType::Constant, trimmed, trimmed);
}

const QStringList& quickConstants()
{
    // Kept as text and not as numbers, so "3.0" and "5.0" keep their decimal point.
    static const QStringList values{QStringLiteral("0"),  QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3.0"),
                                    QStringLiteral("5.0"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                                    QStringLiteral("50"), QStringLiteral("100")};
    return values;
}

} // namespace tavo
