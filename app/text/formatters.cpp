/*
 * Turns numbers and dates into display text. formatFixed does the rounding for the yuan, percent,
 * price and amount functions, which add units, signs or a choice of decimals. Those that put
 * something around the number test isPrintableNumber first, so an unprintable value shows as the
 * bare placeholder. Nothing is kept between calls, but formatAmount depends on the language in
 * effect through localizeText.
 */
#include "text/formatters.h"

#include "text/localization.h"
#include "base/stock_code_helpers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tavo {

QString noNumberText()
{
    return QStringLiteral("--");
}

bool isPrintableNumber(double value)
{
    return std::isfinite(value) && std::fabs(value) < kLargestPrintedMagnitude;
}

QString formatFixed(double value, int decimals)
{
    if (!isPrintableNumber(value))
        return noNumberText();
    // The padding and the point below need a bounded count that is not negative.
    decimals = qBound(0, decimals, 20);

    // Shortest round-trip digits d1 d2 ... dn with value = 0.d1d2...dn × 10^point, so rounding
    // works on the decimal a person reads, not on the binary value behind it.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto e = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    }
    int point = std::stoi(sci.substr(e + 1)) + 1;
    if (digits == "0")
        point = 1;

    // n = value × 10^decimals rounded, as a digit string: the digits up to `decimals` places
    // after the point, plus one when the first digit dropped is 5 or more.
    const int keep = point + decimals;
    std::string n;
    // keep counts the digits that stay: 1.005 to 2 decimals has digits 1005 and point 1, so keep
    // is 3 and n starts as 100.
    if (keep > 0) {
        n = digits.substr(0, std::min<std::size_t>(digits.size(), std::size_t(keep)));
        n.append(std::size_t(keep) - n.size(), '0');
    }
    // With keep at 0, n is empty and the carry alone supplies the digit: 0.5 to 0 decimals gives
    // 1. A negative keep puts the first digit beyond the rounding place, so 0.05 to 0 decimals
    // gives 0.
    if (keep >= 0 && std::size_t(keep) < digits.size() && digits[std::size_t(keep)] >= '5') {
        int i = int(n.size()) - 1;
        // Nines pass the carry left: 9.99 to 1 decimal goes from 99 through 00 to 100, printed as
        // 10.0.
        while (i >= 0 && n[std::size_t(i)] == '9')
            n[std::size_t(i--)] = '0';
        if (i >= 0)
            ++n[std::size_t(i)];
        else
            n.insert(n.begin(), '1');
    }
    const auto firstNonZero = n.find_first_not_of('0');
    n = firstNonZero == std::string::npos ? std::string() : n.substr(firstNonZero);
    const bool allZero = n.empty();
    // One digit must stand before the point: 0.05 to 2 decimals leaves 5, padded to 005 and
    // printed as 0.05.
    if (n.size() < std::size_t(decimals) + 1)
        n.insert(0, std::size_t(decimals) + 1 - n.size(), '0');
    std::string text = n;
    if (decimals > 0)
        text.insert(text.size() - std::size_t(decimals), 1, '.');
    if (value < 0 && !allZero)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString formatYuan(double value, int decimals, bool plusSign)
{
    if (!isPrintableNumber(value))
        return noNumberText();
    return (plusSign && value >= 0 ? QStringLiteral("+¥") : QStringLiteral("¥")) + formatFixed(value, decimals);
}

QString formatPercent(double value, int decimals, bool plusSign)
{
    if (!isPrintableNumber(value))
        return noNumberText();
    return (plusSign && value >= 0 ? QStringLiteral("+") : QString()) + formatFixed(value, decimals) + QLatin1Char('%');
}

int priceDecimals(const QString& code)
{
    return !code.isEmpty() && isEtfCode(code) ? 3 : 2;
}

QString formatPrice(double value, std::optional<int> decimals, const QString& code)
{
    return formatFixed(value, decimals ? *decimals : priceDecimals(code));
}

QString formatAmount(double value, bool withSign)
{
    const double magnitude = value == 0 ? 0.0 : std::fabs(value);
    // Tested in the largest unit, so amounts print up to just under 1e23.
    if (!isPrintableNumber(magnitude / 100000000.0))
        return noNumberText();
    QString prefix;
    if (withSign)
        prefix = value < 0 ? QStringLiteral("-") : QStringLiteral("+");
    if (magnitude >= 100000000.0)
        return prefix + formatFixed(magnitude / 100000000.0, 1) + localizeText(QStringLiteral("亿"));
    // 99,999,999 stays in this unit and shows as 10000 of it.
    if (magnitude >= 10000.0)
        return prefix + formatFixed(magnitude / 10000.0, 0) + localizeText(QStringLiteral("万"));
    return prefix + formatFixed(magnitude, 0);
}

QString signedPercentText(double value)
{
    if (!isPrintableNumber(value))
        return noNumberText();
    const QString text = formatFixed(value, 2) + QLatin1Char('%');
    return value > 0 ? QLatin1Char('+') + text : text;
}

QString formatCompactDate(const QString& text)
{
    if (text.size() != 8)
        return text;
    // Digits are checked, not the calendar: 20241399 becomes 2024-13-99.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return text;
    }
    return text.left(4) + QLatin1Char('-') + text.mid(4, 2) + QLatin1Char('-') + text.right(2);
}

} // namespace tavo
