#include "widgets/ui/frosted_card.h"

#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

void setInk(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

FrostedCard::FrostedCard(qreal radius, QWidget* parent)
    : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void FrostedCard::setFillOpacity(double light, double dark)
{
    m_lightOpacity = light;
    m_darkOpacity = dark;
    update();
}

void FrostedCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = t.dark ? QColor(0x1A, 0x1F, 0x2B) : QColor(255, 255, 255);
    fill.setAlphaF(t.dark ? m_darkOpacity : m_lightOpacity);
    p.setBrush(fill);
    QColor outline = t.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    outline.setAlphaF(t.dark ? 0.10 : 0.06);
    p.setPen(QPen(outline, 1));
    p.drawRoundedRect(box, m_radius, m_radius);
}

} // namespace tavo
