#include "widgets/ui/box_shadow_effect.h"

#include "theme/ui/box_shadow_painter.h"

#include <QPainter>
#include <cmath>

namespace tavo {

BoxShadowEffect::BoxShadowEffect(QObject* parent) : QGraphicsEffect(parent) {}

void BoxShadowEffect::setShadows(const BoxShadows& shadows)
{
    if (shadows == m_shadows)
        return;
    m_shadows = shadows;
    updateBoundingRect();
    update();
}

void BoxShadowEffect::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    update();
}

QRectF BoxShadowEffect::boundingRectFor(const QRectF& rect) const
{
    const qreal reach = boxShadowExtent(m_shadows) + 1;
    return m_shadows.isEmpty() ? rect : rect.adjusted(-reach, -reach, reach, reach);
}

void BoxShadowEffect::draw(QPainter* painter)
{
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    const qreal r = std::min(m_radius, box.height() / 2);
    paintBoxShadows(*painter, box, r, m_shadows);
    // drawSource() lands at a doubled offset when the widget is rendered into a pixmap
    // (QWidget::render); the source pixmap is placed right in every case.
    QPoint origin;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (!pm.isNull())
        painter->drawPixmap(origin, pm);
}

} // namespace tavo
