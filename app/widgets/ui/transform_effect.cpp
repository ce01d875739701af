/*
 * Paints the source widget's pixmap through a painter transform, so scaling and shifting leave its
 * geometry alone. The setters store a value and request a repaint only when it changed; draw reads
 * them all at once. The focus ring is drawn under the same transform and so follows the widget.
 */
#include "widgets/ui/transform_effect.h"

#include <QPainter>

namespace tavo {

TransformEffect::TransformEffect(QObject* parent) : QGraphicsEffect(parent) {}

void TransformEffect::setScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void TransformEffect::setOffset(const QPointF& offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
}

void TransformEffect::setReach(qreal reach)
{
    if (reach == m_reach)
        return;
    m_reach = reach;
    // The bounding rectangle depends on the reach, so Qt has to be told that it changed; a plain
    // update would keep the old area.
    updateBoundingRect();
}

QRectF TransformEffect::boundingRectFor(const QRectF& rect) const
{
    return rect.adjusted(-m_reach, -m_reach, m_reach, m_reach);
}

void TransformEffect::setFocusRing(const QColor& color, qreal radius)
{
    if (color == m_ring && radius == m_ringRadius)
        return;
    m_ring = color;
    m_ringRadius = radius;
    update();
}

void TransformEffect::draw(QPainter* painter)
{
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    auto drawRing = [&]() {
        if (!m_ring.isValid())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_ring, 1.5));
        painter->setBrush(Qt::NoBrush);
        // Insetting by half the 1.5 px pen keeps the whole stroke inside the box.
        painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), m_ringRadius, m_ringRadius);
        painter->restore();
    };
    // The source pixmap, not drawSource(): the latter lands at a doubled offset when the widget
    // is rendered into a pixmap (QWidget::render).
    QPoint origin;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pm.isNull())
        return;
    const QPointF c = box.center();
    // Without a transform the pixmap is drawn directly, with no resampling.
    if (m_scale == 1 && m_offset.isNull()) {
        painter->drawPixmap(origin, pm);
        drawRing();
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The calls act on a point in reverse order, so the offset is not scaled. With centre (50,
    // 20), scale 0.9 and offset (4, 0), the corner (0, 0) goes to (5, 2) and then (9, 2).
    painter->translate(m_offset);
    painter->translate(c);
    painter->scale(m_scale, m_scale);
    painter->translate(-c);
    painter->drawPixmap(origin, pm);
    drawRing();
    painter->restore();
}

} // namespace tavo
