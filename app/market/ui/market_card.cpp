/*
 * Paints a panel's background in the current theme, inset by half a pixel so the 1 px border falls
 * on whole pixels inside bounds.
 */
#include "market/ui/market_card.h"

#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

void paintMarketCard(QPainter& p, const QRect& bounds)
{
    const ThemeTokens& t = ThemeTokens::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.cardColor);
    p.drawRoundedRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.restore();
}

} // namespace tavo
