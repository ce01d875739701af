#pragma once
// Small line icons drawn with the painter, so they take any theme colour at any size.
#include <QColor>
#include <QRectF>

class QPainter;

namespace tavo {

// A magnifying glass filling the box.
void drawSearchGlyph(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke = 1.4);
// An outlined shield with a tick, filling the box.
void drawShieldGlyph(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke = 1.1);

} // namespace tavo
