#pragma once
// A dashed rounded-rectangle outline over the whole painted area (the drop slot of the
// expression row editor).
#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRectF>

class QPainter;

namespace tavo {

class DashedOutlinePainter {
public:
    explicit DashedOutlinePainter(QColor color, double strokeWidth = 1, double gap = 3, double dash = 4, double radius = 6)
        : m_color(color), m_strokeWidth(strokeWidth), m_gap(gap), m_dash(dash), m_radius(radius)
    {
    }

    void paint(QPainter& painter, const QRectF& rect) const;
    bool shouldRepaint(const DashedOutlinePainter& previous) const { return previous.m_color != m_color; }

    // The dashes for a rectangle, each a polyline along the outline (tests look at the walk).
    QList<QPolygonF> dashes(const QRectF& rect) const;

private:
    QColor m_color;
    double m_strokeWidth;
    double m_gap;
    double m_dash;
    double m_radius;
};

} // namespace tavo
