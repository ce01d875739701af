#pragma once
// Draws box shadows under a widget's rounded box and then the widget itself. The shadows may
// reach beyond the widget into its parent, as a drop shadow does, so the widget keeps its size.
#include "theme/theme_palette.h"

#include <QGraphicsEffect>

namespace tavo {

class BoxShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit BoxShadowEffect(QObject* parent = nullptr);

    void setShadows(const BoxShadows& shadows);
    const BoxShadows& shadows() const { return m_shadows; }
    // The corner radius of the widget's box (capped at half its height).
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    BoxShadows m_shadows;
    qreal m_radius = 0;
};

} // namespace tavo
