#include "widgets/ui/surface_card.h"

#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace tavo {

SurfaceCard::SurfaceCard(qreal radius, int shadowRoom, QWidget* parent) : QWidget(parent), m_radius(radius), m_room(shadowRoom)
{
}

void SurfaceCard::setFill(std::function<QColor()> fill)
{
    m_fill = std::move(fill);
    update();
}

QRectF SurfaceCard::box() const
{
    return QRectF(rect()).adjusted(m_room, m_room, -m_room, -m_room);
}

namespace {

// The whole pixels inside a rectangle.
QRect pixelsInside(const QRectF& r)
{
    const QPoint topLeft(int(std::ceil(r.left())), int(std::ceil(r.top())));
    const QPoint bottomRight(int(std::floor(r.right())) - 1, int(std::floor(r.bottom())) - 1);
    return QRect(topLeft, bottomRight);
}

} // namespace

void SurfaceCard::paintEvent(QPaintEvent* event)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    const QRectF b = box();
    const QColor surface = m_fill ? m_fill() : t.surface;
    auto paintCard = [&] {
        p.setRenderHint(QPainter::Antialiasing);
        paintBoxShadows(p, b, m_radius, t.cardShadows);
        p.setBrush(surface);
        p.setPen(QPen(mutedColor(t.dark), 0.8));
        p.drawRoundedRect(b.adjusted(0.4, 0.4, -0.4, -0.4), m_radius, m_radius);
    };
    if (surface.alpha() != 255) {
        paintCard();
        return;
    }
    // Away from the rounded corners and the outline the card is its flat surface: a repaint there
    // (of the chart it holds, say) needs neither the shadows nor the rounded box. The rest is
    // painted rectangle by rectangle, as a repaint of that rectangle alone would paint it.
    const QRegion flat = QRegion(pixelsInside(b.adjusted(2, m_radius + 2, -2, -m_radius - 2)))
        + QRegion(pixelsInside(b.adjusted(m_radius + 2, 2, -m_radius - 2, -2)));
    for (const QRect& r : event->region() & flat)
        p.fillRect(r, surface);
    for (const QRect& r : event->region() - flat) {
        p.save();
        p.setClipRect(r);
        paintCard();
        p.restore();
    }
}

} // namespace tavo
