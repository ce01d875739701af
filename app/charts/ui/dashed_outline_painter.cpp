/*
 * Cuts a rounded-rectangle outline into dashes by walking its flattened contour and measuring
 * distance along it. dashes() does the geometry alone, and paint() strokes its result as one path.
 */
#include "charts/ui/dashed_outline_painter.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tavo {

QList<QPolygonF> DashedOutlinePainter::dashes(const QRectF& rect) const
{
    QList<QPolygonF> out;
    // The dash length has to be positive: with neither dash nor gap the walk below would never
    // advance.
    if (rect.width() <= 0 || rect.height() <= 0 || m_dash <= 0)
        return out;
    QPainterPath path;
    // The radius is capped at half the shorter side, so a 20 by 8 rectangle with radius 6 gets
    // corners of 4.
    const double r = std::min({m_radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        // Walk the flattened contour: a dash from d to d + dash, then a gap, until its end.
        double pos = 0; // distance at the start of the current edge
        double next = 0; // where the next dash starts
        bool inDash = false;
        double dashEnd = 0;
        QPolygonF current;
        for (int k = 1; k < contour.size(); ++k) {
            const QPointF a = contour[k - 1];
            const QPointF b = contour[k];
            const double len = QLineF(a, b).length();
            if (len <= 0)
                continue;
            // Turns a distance along the contour into a point on the current edge; edges without
            // length are skipped above, so len is never zero here.
            auto at = [&](double d) { return a + (b - a) * ((d - pos) / len); };
            double cursor = pos;
            // A dash may run over several edges. With dash 4 and gap 3 the second dash covers 7 to
            // 11; if an edge ends at 9, it adds the part from 7 to 9, inDash stays set, and the
            // next edge adds the rest.
            while (cursor < pos + len) {
                if (!inDash) {
                    if (next >= pos + len)
                        break;
                    cursor = std::max(cursor, next);
                    current = QPolygonF{at(cursor)};
                    inDash = true;
                    dashEnd = next + m_dash;
                }
                const double end = std::min(dashEnd, pos + len);
                current << at(end);
                cursor = end;
                if (end >= dashEnd) {
                    out << current;
                    inDash = false;
                    next = dashEnd + m_gap;
                }
            }
            pos += len;
        }
        if (inDash && current.size() >= 2)
            out << current; // the last dash is cut at the contour's end
    }
    return out;
}

void DashedOutlinePainter::paint(QPainter& painter, const QRectF& rect) const
{
    const QList<QPolygonF> parts = dashes(rect);
    if (parts.isEmpty())
        return;
    QPainterPath path;
    for (const QPolygonF& d : parts)
        path.addPolygon(d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_color, m_strokeWidth));
    painter.drawPath(path);
    painter.restore();
}

} // namespace tavo
