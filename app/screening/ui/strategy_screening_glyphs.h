#pragma once
// The line glyphs of the desktop strategy screening page: the guide tip's light bulb, the book
// of "解读", the strategy card's mosaic, its notes line and the pen of "改条件".
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tavo {

enum class StrategyScreeningGlyph { Bulb, Book, Mosaic, Notes, Pen };

void drawStrategyScreeningGlyph(QPainter& painter, const QRectF& box, StrategyScreeningGlyph glyph, const QColor& color);
QIcon strategyScreeningIcon(StrategyScreeningGlyph glyph, const QColor& color, int size = 16);

} // namespace tavo
