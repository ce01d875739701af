#pragma once
// Draws a widget scaled about its centre and shifted, without touching its geometry or its
// layout (a press-to-scale or a shake). The shift may reach into the parent.
#include <QColor>
#include <QGraphicsEffect>

namespace tavo {

class TransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransformEffect(QObject* parent = nullptr);

    void setScale(qreal scale);
    qreal scale() const { return m_scale; }
    void setOffset(const QPointF& offset);
    QPointF offset() const { return m_offset; }
    // How far the offset may reach on each side (so the parent repaints that much).
    void setReach(qreal reach);

    // A keyboard focus ring drawn around the (transformed) widget; an invalid colour draws none.
    void setFocusRing(const QColor& color, qreal radius);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_scale = 1;
    QPointF m_offset;
    qreal m_reach = 0;
    QColor m_ring;
    qreal m_ringRadius = 0;
};

} // namespace tavo
