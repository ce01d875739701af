/*
 * Computes the grid's line positions from the height alone and draws them as horizontal strokes
 * across the given rectangle, offset by its top.
 */
#include "widgets/ui/themed_background_painter.h"

#include <QList>
#include <QPainter>

namespace tavo {

namespace {
constexpr double kUpperShare = 0.72;
}

double ThemedBackgroundPainter::paneBorder(double height)
{
    return kUpperShare * height;
}

QList<double> ThemedBackgroundPainter::thinLines(double height)
{
    // The upper pane is cut into five parts and the lower into three. For a height of 500 the
    // border is at 360, the thin lines at 72, 144, 216 and 288, then at about 406.7 and 453.3.
    const double u = paneBorder(height);
    QList<double> ys;
    for (int k = 1; k <= 4; ++k)
        ys << u * k / 5;
    for (int k = 1; k <= 2; ++k)
        ys << u + (height - u) * k / 3;
    return ys;
}

void ThemedBackgroundPainter::paint(QPainter& painter, const QRectF& rect) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QColor thin = m_dark ? QColor(255, 255, 255, qRound(255 * 0.06)) : QColor(0, 0, 0, qRound(255 * 0.05));
    const QColor strong = m_dark ? QColor(255, 255, 255, qRound(255 * 0.10)) : QColor(0, 0, 0, qRound(255 * 0.08));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(thin, 0.6));
    for (double y : thinLines(rect.height()))
        painter.drawLine(QPointF(rect.left(), rect.top() + y), QPointF(rect.right(), rect.top() + y));
    painter.setPen(QPen(strong, 0.8));
    const double u = rect.top() + paneBorder(rect.height());
    painter.drawLine(QPointF(rect.left(), u), QPointF(rect.right(), u));
    painter.restore();
}

} // namespace tavo
