/*
 * Paints a rounded card and a translucent fill, both reading the current theme at each paint.
 */
#include "stocks/ui/chart_card.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

void ChartCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.cardColor.alpha() == 0 ? t.surface : t.cardColor);
    // The half-pixel inset keeps the 1 px border inside the widget; on the bare rect, half of the
    // line would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

ChartLoadingVeil::ChartLoadingVeil(double opacity, QWidget* parent) : QWidget(parent), m_opacity(opacity) {}

void ChartLoadingVeil::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), withOpacity(ThemeTokens::current().surface, m_opacity));
}

} // namespace tavo
