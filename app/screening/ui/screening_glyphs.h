#pragma once
// The small line glyphs of the screening header and list: a funnel, a crossed-out funnel, a
// question mark in a circle, a magnifier and a bar chart.
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tavo {

enum class ScreeningGlyph { Filter, FilterOff, Help, Search, Chart };

void drawScreeningGlyph(QPainter& painter, const QRectF& box, ScreeningGlyph glyph, const QColor& color);
QIcon screeningIcon(ScreeningGlyph glyph, const QColor& color, int size = 16);

} // namespace tavo
