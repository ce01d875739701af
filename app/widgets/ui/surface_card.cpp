#include "widgets/ui/surface_card.h"

#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"

#include <QPainter>

namespace tavo {

SurfaceCard::SurfaceCard(qreal radius, int shadowRoom, QWidget* parent) : QWidget(parent), m_radius(radius), m_room(shadowRoom)
{
}

QRectF SurfaceCard::box() const
{
    return QRectF(rect()).adjusted(m_room, m_room, -m_room, -m_room);
}

void SurfaceCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = box();
    paintBoxShadows(p, b, m_radius, t.cardShadows);
    p.setBrush(t.surface);
    p.setPen(QPen(mutedColor(t.dark), 0.8));
    p.drawRoundedRect(b.adjusted(0.4, 0.4, -0.4, -0.4), m_radius, m_radius);
}

} // namespace tavo
