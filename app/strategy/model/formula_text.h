#pragma once
// The expression texts the server executes, written from the rule trees. A wire format: every
// blank and parenthesis matters.
#include "strategy/model/condition_node.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace tavo {

// A token whose text would not be a well-formed part of an expression (a constant that is not a
// decimal number, an indicator code that is not a plain name, an unknown sign). Its message is
// the display text (not yet localised).
class FormulaTextError : public std::runtime_error {
public:
    explicit FormulaTextError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A plain decimal number an expression holds as it stands: a sign, digits, one point (no
// exponent, infinity or grouping) and nothing around it: callers trim what a user typed.
bool isDecimalNumber(const QString& text);

// One token with the extra day offset k (0 or 1) and the offset cap m. leafHasOperator: the row
// writes its own comparison (matters for DvHistory). Throws FormulaTextError.
QString tokenFormulaText(const ConditionToken& token, int k, int m, bool leafHasOperator = false);

// The first token of the tree that would be refused, as a display message; nothing when the tree
// can be written.
std::optional<QString> formulaTextError(const ConditionNode& node);

} // namespace tavo
