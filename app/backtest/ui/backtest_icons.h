#pragma once
// The icons of the backtest set-up, drawn with the painter in any colour at any size.
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tavo {

enum class BacktestIcon { Pencil, Calendar, Play, AddCircle, ArrowUp, DropDown, Tune, Refresh, Close, ChevronLeft, ChevronRight };

void drawBacktestIcon(QPainter& painter, const QRectF& box, BacktestIcon icon, const QColor& color);
// A square icon of the given logical size (drawn at twice the pixels).
QIcon backtestIcon(BacktestIcon icon, const QColor& color, int size = 16);

} // namespace tavo
