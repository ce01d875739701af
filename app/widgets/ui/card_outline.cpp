/*
 * Turns a card's box and corner radius into a painter path.
 */
#include "widgets/ui/card_outline.h"

namespace tavo {

QPainterPath roundedCardOutline(const QRectF& box, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace tavo
