#pragma once
// The − and + buttons of the number input: the step, fixed when the sheet opens, and the text
// one step gives.
#include <QString>
#include <optional>

namespace tavo {

// 0.5 for a scale factor (unit "倍") or a configured value written with a decimal point, else 1.
double numberInputStep(const std::optional<QString>& unit, const QString& configuredValue);

// The field's text after adding delta: the trimmed text read as a number (0 when it is none);
// a whole number when the text has no "." and delta is whole, else two decimals with trailing
// zeros dropped but one kept after the point ("2.50" -> "2.5", "3.00" -> "3.0").
QString steppedNumberText(const QString& text, double delta);

} // namespace tavo
