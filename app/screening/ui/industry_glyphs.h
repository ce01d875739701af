#pragma once
// The small line glyphs of the industry filter: a factory (industries), a 2 × 2 grid (every
// industry), a rising chart (one industry) and the drop-down chevron.
#include <QColor>
#include <QRectF>

class QPainter;

namespace tavo {

void drawIndustryGlyph(QPainter& painter, const QRectF& box, const QColor& color);
void drawAllIndustriesGlyph(QPainter& painter, const QRectF& box, const QColor& color);
void drawIndustryChartGlyph(QPainter& painter, const QRectF& box, const QColor& color);
void drawDropDownGlyph(QPainter& painter, const QRectF& box, const QColor& color);

} // namespace tavo
