#include "strategy/model/condition_token.h"

#include "base/json_reader.h"
#include "strategy/model/strategy_schema.h"

#include <nlohmann/json.hpp>

namespace tavo {

namespace {

const QString kTokenTypePrefix = QStringLiteral("TokenType.");

// Texts that a constant of an older version really meant as an operator.
bool isOperatorSpelling(const QString& v)
{
    static const QSet<QString> names = {
        QStringLiteral(">"),   QStringLiteral(">="),  QStringLiteral("<"),   QStringLiteral("<="),  QStringLiteral("=="),
        QStringLiteral("!="),  QStringLiteral("OverUp"), QStringLiteral("OverDown"), QStringLiteral("Gt"), QStringLiteral("GT"),
        QStringLiteral("Gte"), QStringLiteral("GTE"), QStringLiteral("Lt"),  QStringLiteral("LT"),  QStringLiteral("Lte"),
        QStringLiteral("LTE"), QStringLiteral("Eq"),  QStringLiteral("EQ"),  QStringLiteral("NEq"), QStringLiteral("NEQ"),
    };
    return names.contains(v);
}

// Only a constant is re-read: older versions wrote indicators and signs as constants.
TokenType realKindOfConstant(const QString& v)
{
    if (StrategySchema::forceIndicatorValues().contains(v) || StrategySchema::indicatorAliases().contains(v)
        || StrategySchema::isCatalogueIndicator(v))
        return TokenType::Indicator;
    if (v == QLatin1String("+") || v == QLatin1String("-") || v == QLatin1String("*") || v == QLatin1String("/"))
        return TokenType::MathOp;
    if (v == QLatin1String("(") || v == QLatin1String(")"))
        return TokenType::Bracket;
    if (isOperatorSpelling(v))
        return TokenType::Operator;
    return TokenType::Constant;
}

} // namespace

QString tokenTypeName(TokenType type)
{
    switch (type) {
    case TokenType::Indicator: return QStringLiteral("indicator");
    case TokenType::MathOp: return QStringLiteral("mathOp");
    case TokenType::Bracket: return QStringLiteral("bracket");
    case TokenType::Constant: return QStringLiteral("constant");
    case TokenType::Operator: return QStringLiteral("operator");
    }
    return QStringLiteral("constant");
}

std::optional<TokenType> tokenTypeFromName(const QString& name)
{
    for (TokenType t : {TokenType::Indicator, TokenType::MathOp, TokenType::Bracket, TokenType::Constant, TokenType::Operator})
        if (tokenTypeName(t) == name)
            return t;
    return std::nullopt;
}

ConditionToken ConditionToken::make(TokenType type, const QString& label, const QString& value, int shift)
{
    ConditionToken t;
    t.type = type;
    t.label = label;
    t.value = value;
    t.shift = shift;
    return t;
}

Json ConditionToken::toJson() const
{
    Json j = Json::object();
    j["type"] = json::ss(tokenTypeName(type));
    j["label"] = json::ss(label);
    j["value"] = json::ss(value);
    if (shift > 0)
        j["shift"] = shift;
    if (tagMask > 0)
        j["tagMask"] = tagMask;
    if (dvDays != kDefaultDvDays)
        j["dvDays"] = dvDays;
    if (dvOp != QLatin1String(">="))
        j["dvOp"] = json::ss(dvOp);
    return j;
}

ConditionToken ConditionToken::fromJson(const Json& object)
{
    if (!object.is_object())
        throw StrategyFormatError("策略数据格式不正确：条件元素应为对象");
    const JsonReader r(object);
    QString typeName = strategy_json::text(r, "type").value_or(QStringLiteral("constant"));
    if (typeName.startsWith(kTokenTypePrefix))
        typeName = typeName.mid(kTokenTypePrefix.size());

    ConditionToken t;
    t.type = tokenTypeFromName(typeName).value_or(TokenType::Constant);
    t.value = strategy_json::text(r, "value").value_or(QString());
    t.label = strategy_json::text(r, "label").value_or(t.value);
    if (t.type == TokenType::Constant)
        t.type = realKindOfConstant(t.value);

    if (t.type == TokenType::Indicator) {
        const auto& aliases = StrategySchema::indicatorAliases();
        const auto it = aliases.constFind(t.value);
        if (it != aliases.cend()) {
            const QString old = t.value;
            t.value = it->targetValue;
            if (t.label.isEmpty() || t.label == old)
                t.label = it->targetLabel;
        }
    }
    if (t.type == TokenType::Operator)
        t.value = normalizeOperatorToken(t.value);

    QString op = strategy_json::text(r, "dvOp").value_or(QStringLiteral(">="));
    if (op.isEmpty())
        op = QStringLiteral(">=");
    t.dvOp = normalizeOperatorToken(op);
    t.shift = strategy_json::integer(r, "shift").value_or(0);
    t.tagMask = strategy_json::integer(r, "tagMask").value_or(0);
    t.dvDays = strategy_json::integer(r, "dvDays").value_or(kDefaultDvDays);
    return t;
}

ConditionToken copyToken(const ConditionToken& token)
{
    return token;
}

QString normalizeOperatorToken(const QString& op)
{
    const QString t = op.trimmed();
    if (t == QLatin1String("Gt") || t == QLatin1String("GT"))
        return QStringLiteral(">");
    if (t == QLatin1String("Gte") || t == QLatin1String("GTE"))
        return QStringLiteral(">=");
    if (t == QLatin1String("Lt") || t == QLatin1String("LT"))
        return QStringLiteral("<");
    if (t == QLatin1String("Lte") || t == QLatin1String("LTE"))
        return QStringLiteral("<=");
    if (t == QLatin1String("Eq") || t == QLatin1String("EQ") || t == QLatin1String("="))
        return QStringLiteral("==");
    if (t == QLatin1String("NEq") || t == QLatin1String("NEQ"))
        return QStringLiteral("!=");
    return op;
}

} // namespace tavo
