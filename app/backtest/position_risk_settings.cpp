/*
 * Supplies the selectable ratio and fee values and turns the held numbers into display text.
 * Ratios are already in percent, while fees are fractions, so only the fee texts multiply by 100.
 */
#include "backtest/position_risk_settings.h"

#include "text/formatters.h"
#include "text/localization.h"

#include <cmath>

namespace tavo {

const QList<double>& ratioPresets()
{
    static const QList<double> v{10, 20, 30, 50, 80, 100};
    return v;
}

const QList<double>& buyFeePresets()
{
    static const QList<double> v{0, 0.0001, 0.0002, 0.0003};
    return v;
}

const QList<double>& sellFeePresets()
{
    static const QList<double> v{0, 0.0003, 0.001, 0.0013};
    return v;
}

QString ratioValueText(double percent)
{
    // Converting a NaN or infinity to an integer is undefined, so such values skip the truncation.
    if (!std::isfinite(percent))
        return formatFixed(percent, 0) + QLatin1Char('%');
    return QString::number(qint64(std::trunc(percent))) + QLatin1Char('%');
}

QString feeValueText(double fee)
{
    if (fee == 0)
        return localizeText(QStringLiteral("免费(0%)"));
    return formatFixed(fee * 100, 2) + QLatin1Char('%');
}

QString feePresetLabel(double fee)
{
    static const struct {
        double value;
        const char16_t* label;
    } kLabels[] = {{0, u"免佣"}, {0.0001, u"万一"}, {0.0002, u"万二"}, {0.0003, u"万三"}, {0.001, u"千一"}, {0.0013, u"千一三"}};
    // Exact comparison works because the preset lists use the same literals; 0.0005 matches none
    // and reads 0.05%.
    for (const auto& l : kLabels)
        if (l.value == fee)
            return localizeText(QString::fromUtf16(l.label));
    return formatFixed(fee * 100, 2) + QLatin1Char('%');
}

} // namespace tavo
