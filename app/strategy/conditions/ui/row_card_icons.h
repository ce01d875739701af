#pragma once
// The small line icons of the condition row card (header switches and actions, the slot arrow,
// the add chip, the error line), drawn with the painter in any colour at any size.
#include <QColor>
#include <QRectF>

class QPainter;

namespace tavo {

enum class RowCardIcon { Swap, Puzzle, Copy, SaveCombination, Delete, Error, DownArrow, Plus, Close };

void drawRowCardIcon(QPainter& painter, const QRectF& box, RowCardIcon icon, const QColor& color);

} // namespace tavo
