#pragma once
// One block of a condition row: an indicator, comparator, constant, bracket or arithmetic sign.
#include "base/json_fwd.h"
#include "strategy/model/strategy_format_error.h"

#include <QString>
#include <optional>

namespace tavo {

enum class TokenType { Indicator, MathOp, Bracket, Constant, Operator };

QString tokenTypeName(TokenType type);
std::optional<TokenType> tokenTypeFromName(const QString& name);

inline constexpr int kDefaultDvDays = 30;

// A plain value: editors change its fields in place; copies are field by field.
struct ConditionToken {
    TokenType type = TokenType::Constant;
    QString label;
    QString value;
    int shift = 0;     // trading days back (T-n)
    int tagMask = 0;   // YdTags: signal-tag bits; DvHistory: the required count of days
    int dvDays = kDefaultDvDays;
    QString dvOp = QStringLiteral(">=");

    static ConditionToken make(TokenType type, const QString& label, const QString& value, int shift = 0);

    // Defaults are left out; a negative shift or tag mask is not written.
    Json toJson() const;
    // Tolerant of older forms (see the reader); throws StrategyFormatError on a wrong JSON type.
    static ConditionToken fromJson(const Json& object);

    bool operator==(const ConditionToken&) const = default;
};

ConditionToken copyToken(const ConditionToken& token);

// "Gt"/"GT" -> ">", "Gte"/"GTE" -> ">=", ..., "=" -> "=="; compared trimmed, other input unchanged.
QString normalizeOperatorToken(const QString& op);


} // namespace tavo
