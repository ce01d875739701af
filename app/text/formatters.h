#pragma once
// Numbers and dates as display text. Pure functions; every fixed-point text goes through
// formatFixed, the app's one number formatter.
#include <QString>
#include <optional>

namespace tavo {

// What a number past what is printed shows instead: a value that is not finite (inf, nan) or
// whose magnitude reaches kLargestPrintedMagnitude (a server's 1e308 would print 309 digits).
inline constexpr double kLargestPrintedMagnitude = 1e15;
QString noNumberText();
bool isPrintableNumber(double value);

// The shortest decimal form of the value rounded to `decimals` digits after the point, half away
// from zero (2.5 -> 3, -2.5 -> -3, 1.005 -> 1.01). A result that rounds to zero has no minus sign.
// noNumberText() for a value that is not printable.
QString formatFixed(double value, int decimals);
// "¥" and the fixed form ("+¥12" with plusSign for zero and above, "¥-12" below); noNumberText()
// alone, without the sign and the unit, for a value that is not printable.
QString formatYuan(double value, int decimals, bool plusSign = false);
// The fixed form and "%" ("+" first with plusSign for zero and above); noNumberText() alone for
// a value that is not printable.
QString formatPercent(double value, int decimals, bool plusSign = false);

// 3 for exchange-traded fund codes, else 2.
int priceDecimals(const QString& code = {});
// With `decimals` digits, or priceDecimals(code) when none are given.
QString formatPrice(double value, std::optional<int> decimals = std::nullopt, const QString& code = {});
inline QString formatPrice(double value, const QString& code) { return formatPrice(value, std::nullopt, code); }

// 亿 from 100,000,000 (1 decimal), 万 from 10,000 (0 decimals), else the whole number; the
// thresholds apply before rounding. Signed: "+" for zero and above, "-" below; unsigned: the
// magnitude only. noNumberText() alone past what is printed.
QString formatAmount(double value, bool withSign = true);

// 2 decimals, "+" before a positive value, then "%"; noNumberText() alone past what is printed.
QString signedPercentText(double value);

// "yyyyMMdd" (exactly eight ASCII digits) to "yyyy-MM-dd"; any other text unchanged.
QString formatCompactDate(const QString& text);

} // namespace tavo
