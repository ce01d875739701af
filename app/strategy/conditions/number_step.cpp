/*
 * Works out the number input's step and the text after a step. The typed text chooses the format:
 * "9" plus 1 gives "10", "1.5" plus 0.5 gives "2.0".
 */
#include "strategy/conditions/number_step.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tavo {

double numberInputStep(const std::optional<QString>& unit, const QString& configuredValue)
{
    if ((unit && *unit == QStringLiteral("倍")) || configuredValue.contains(QLatin1Char('.')))
        return 0.5;
    return 1.0;
}

QString steppedNumberText(const QString& text, double delta)
{
    const QString t = text.trimmed();
    static const QLocale plain = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    double v = plain.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        v = 0; // "abc", "inf" and "nan" count as nothing typed
    const double sum = v + delta;
    // An overflowing sum leaves the number as typed.
    if (!std::isfinite(sum))
        return t;
    if (!t.contains(QLatin1Char('.')) && delta == std::trunc(delta)) {
        const double whole = std::round(sum);
        // The comparison also matches -0.0, which would otherwise print as "-0".
        return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
    }
    static const QRegularExpression trailingZeros(QStringLiteral("0+$"));
    static const QRegularExpression trailingPoint(QStringLiteral("\\.$"));
    // With two fixed decimals the zero trimming stops at the point: "100.00" becomes "100." and
    // then "100.0".
    QString out = QString::number(sum, 'f', 2);
    out.replace(trailingZeros, QString());
    out.replace(trailingPoint, QStringLiteral(".0"));
    // "-0.504" plus 0.5 prints as "-0.00" and is trimmed to "-0.0".
    if (out == QStringLiteral("-0.0"))
        out = QStringLiteral("0.0"); // a sum that rounds to zero carries no sign
    return out;
}

} // namespace tavo
