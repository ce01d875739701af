#pragma once
// The icons of the strategy screens, drawn with the painter in any colour at any size.
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tavo {

enum class StrategyIcon { Tree, Home, AddHome, Search, Conditions, Trash, Add, Radar, Play };

void drawStrategyIcon(QPainter& painter, const QRectF& box, StrategyIcon icon, const QColor& color);
// A square icon of the given logical size (drawn at twice the pixels).
QIcon strategyIcon(StrategyIcon icon, const QColor& color, int size = 16);

} // namespace tavo
