/*
 * Reads, writes and normalises the single blocks of a condition row. The reader collects the known
 * keys in one pass, settles the type and then brings older spellings up to date: a constant may be
 * retyped, an indicator alias replaced by its target, an operator code turned into its sign. The
 * order matters, because the retyping decides which of the later steps applies. The writer leaves
 * out optional fields at their defaults and the reader puts the same defaults back, so both sides
 * must agree on them.
 */
#include "strategy/model/condition_token.h"

#include "base/json_reader.h"
#include "strategy/model/strategy_schema.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace tavo {

namespace {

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
    // Aliases have to count as indicators here, because fromJson replaces an alias only on a token
    // of that type. These tests come first, so a text they know is an indicator even if a later
    // test would match it too.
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

// These names are the stored form. fromJson has its own table of them, so a renamed or added type
// must be entered in both places.
QString tokenTypeName(TokenType type)
{
    switch (type) {
    case TokenType::Indicator: return QStringLiteral("indicator");
    case TokenType::MathOp: return QStringLiteral("mathOp");
    case TokenType::Bracket: return QStringLiteral("bracket");
    case TokenType::Constant: return QStringLiteral("constant");
    case TokenType::Operator: return QStringLiteral("operator");
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return QStringLiteral("constant");
}

std::optional<TokenType> tokenTypeFromName(const QString& name)
{
    // Searching through tokenTypeName avoids another table. The match is exact, so
    // "TokenType.indicator" gives nullopt here although fromJson accepts it.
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
    // Compared with the default, not with 0: a token with 0 days is written and reads back as 0,
    // while one with 30 days leaves the key out.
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
    // The keys in one pass over the object (a token is read for every summary a list shows),
    // then read in the same order as one lookup each would: the same values and errors.
    const Json* typeValue = nullptr;
    const Json* valueValue = nullptr;
    const Json* labelValue = nullptr;
    const Json* dvOpValue = nullptr;
    const Json* shiftValue = nullptr;
    const Json* tagMaskValue = nullptr;
    const Json* dvDaysValue = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A null leaves its pointer unset, just like an absent key.
        if (it->is_null())
            continue;
        const std::string_view key = it.key();
        const Json* v = &*it;
        // Sorting by length first leaves at most three comparisons per key. A new key has to go
        // under its own length, or it is never found.
        switch (key.size()) {
        case 4:
            if (key == "type")
                typeValue = v;
            else if (key == "dvOp")
                dvOpValue = v;
            break;
        case 5:
            if (key == "value")
                valueValue = v;
            else if (key == "label")
                labelValue = v;
            else if (key == "shift")
                shiftValue = v;
            break;
        case 6:
            if (key == "dvDays")
                dvDaysValue = v;
            break;
        case 7:
            if (key == "tagMask")
                tagMaskValue = v;
            break;
        default:
            break;
        }
    }
    ConditionToken t;
    // Stands for a missing or unknown type name. It also opens such a token to the retyping below,
    // which looks at constants only.
    t.type = TokenType::Constant;
    // The names are ASCII: the stored bytes are compared as they are, not made a text first.
    if (const std::optional<std::string_view> stored = strategy_json::bytes(typeValue, "type")) {
        std::string_view name = *stored;
        // The prefix is ten characters long. With it left on, "TokenType.indicator" would match no
        // name and be taken for a constant.
        if (name.starts_with("TokenType."))
            name.remove_prefix(10);
        static constexpr std::pair<std::string_view, TokenType> names[] = {
            {"indicator", TokenType::Indicator}, {"mathOp", TokenType::MathOp},     {"bracket", TokenType::Bracket},
            {"constant", TokenType::Constant},   {"operator", TokenType::Operator},
        };
        for (const auto& [text, type] : names)
            if (name == text) {
                t.type = type;
                break;
            }
    }
    const std::optional<std::string_view> value = strategy_json::bytes(valueValue, "value");
    t.value = value ? QString::fromUtf8(value->data(), qsizetype(value->size())) : QString();
    // No label, or one the same as the value, shares the value's text.
    const std::optional<std::string_view> label = strategy_json::bytes(labelValue, "label");
    t.label = !label || label == value ? t.value : QString::fromUtf8(label->data(), qsizetype(label->size()));
    // Has to run before the alias and operator steps, which test the new type: a stored constant
    // "GT" becomes an operator here and ">" further down.
    if (t.type == TokenType::Constant)
        t.type = realKindOfConstant(t.value);

    if (t.type == TokenType::Indicator) {
        const auto& aliases = StrategySchema::indicatorAliases();
        const auto it = aliases.constFind(t.value);
        if (it != aliases.cend()) {
            // Kept because t.value is overwritten next while the label test still needs the old
            // code. A label that merely repeated the old code moves to the new one; a label of its
            // own stays.
            const QString old = t.value;
            t.value = it->targetValue;
            if (t.label.isEmpty() || t.label == old)
                t.label = it->targetLabel;
        }
    }
    if (t.type == TokenType::Operator)
        t.value = normalizeOperatorToken(t.value);

    // Without one the default stands (it is already in its normal form).
    if (dvOpValue) {
        // An empty stored text counts as ">=", so no token leaves the reader with an empty dvOp.
        QString op = strategy_json::text(dvOpValue, "dvOp").value_or(QStringLiteral(">="));
        if (op.isEmpty())
            op = QStringLiteral(">=");
        t.dvOp = normalizeOperatorToken(op);
    }
    // No range is set for the numbers here; a shift below 0 or above kMaxShiftLimit is refused
    // when the formula text of an indicator is written.
    t.shift = strategy_json::integer(shiftValue, "shift").value_or(0);
    t.tagMask = strategy_json::integer(tagMaskValue, "tagMask").value_or(0);
    t.dvDays = strategy_json::integer(dvDaysValue, "dvDays").value_or(kDefaultDvDays);
    return t;
}

ConditionToken copyToken(const ConditionToken& token)
{
    return token;
}

// Blanks are ignored for the match only: " Gt " gives ">", but " > " comes back with its blanks.
QString normalizeOperatorToken(const QString& op)
{
    const QStringView t = QStringView(op).trimmed();
    // Every spelling that changes starts with one of these; the usual signs go straight back.
    if (t.isEmpty() || (t[0] != u'G' && t[0] != u'L' && t[0] != u'E' && t[0] != u'N' && t[0] != u'='))
        return op;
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
