/*
 * Picks the unit from the magnitude but scales the signed value, so -250000000 reads -2.50亿.
 */
#include "market/boards/dragon_tiger_format.h"

#include "text/formatters.h"

#include <cmath>

namespace tavo {

QString formatDragonTigerAmount(double value)
{
    const double a = std::fabs(value);
    if (a >= 1e8)
        return formatFixed(value / 1e8, 2) + QStringLiteral("亿");
    // The unit is chosen before rounding, so 99999999 reads 10000万 and not 1.00亿.
    if (a >= 1e4)
        return formatFixed(value / 1e4, 0) + QStringLiteral("万");
    return formatFixed(value, 0);
}

QString formatSignedDragonTigerAmount(double value)
{
    const QString text = formatDragonTigerAmount(value);
    return value > 0 ? QStringLiteral("+") + text : text;
}

} // namespace tavo
