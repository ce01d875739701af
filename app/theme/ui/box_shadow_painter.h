#pragma once
// Paints box shadows (colour, offset, blur, spread) around a rounded rectangle, as a card or a
// dialog casts them. Blurred shadows are cached by size, radius, blur and colour.
#include "theme/theme_palette.h"

#include <QRectF>

class QPainter;

namespace tavo {

// The room a set of shadows needs around its box on each side.
qreal boxShadowExtent(const BoxShadows& shadows);

// Draws the shadows of a box at `box` with corner radius `radius`, in the painter's coordinates.
// The box itself is not filled; draw it on top.
void paintBoxShadows(QPainter& painter, const QRectF& box, qreal radius, const BoxShadows& shadows);

} // namespace tavo
