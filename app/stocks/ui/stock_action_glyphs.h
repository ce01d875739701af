#pragma once
// The icons of the stock menu entries and of the stock action sheet, drawn with the painter so
// they take any colour at any size.
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tavo {

enum class StockActionGlyph { Copy, Strategy, Target, Bell, MoveFile, Save, BrokenHeart, Heart, HeartOutline, Chevron };

void drawStockActionGlyph(QPainter& painter, const QRectF& box, StockActionGlyph glyph, const QColor& color);
// A square icon of the given logical size (drawn at twice the pixels).
QIcon stockActionIcon(StockActionGlyph glyph, const QColor& color, int size = 18);
// The colour of the watchlist hearts, in the menu entries and on the action row alike.
inline constexpr QRgb kStockHeartColor = 0xFFFB7185;

} // namespace tavo
