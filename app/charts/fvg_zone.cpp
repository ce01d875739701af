/*
 * Formats a zone as one line of text with its side, price range, middle and either ACTIVE or the
 * candle index that mitigated it.
 */
#include "charts/fvg_zone.h"

namespace tavo {

QString FvgZone::debugText() const
{
    const QString state = mitigatedAt ? QStringLiteral("MITIGATED(@%1)").arg(*mitigatedAt) : QStringLiteral("ACTIVE");
    return QStringLiteral("FvgZone(%1, [%2, %3], Mid: %4, K2: %5, %6)")
        .arg(isSupport ? QStringLiteral("SUPPORT") : QStringLiteral("RESISTANCE"))
        .arg(bottom)
        .arg(top)
        .arg(middle())
        .arg(k2)
        .arg(state);
}

} // namespace tavo
