#pragma once
// Paints box shadows (colour, offset, blur, spread) under a rounded box, the way the theme's
// shadow lists describe them. Blurred shadows are rendered once per size and kept in a cache.
#include "shell/theme_palette.h"

#include <QRectF>

class QPainter;

namespace tavo {

// The blur sigma of a shadow's blur radius (the usual radius-to-sigma rule).
qreal shadowSigma(qreal blurRadius);

// Paints each shadow in list order. Call before painting the box itself.
void paintBoxShadows(QPainter& painter, const QRectF& box, qreal radius, const BoxShadows& shadows);
void paintBoxShadow(QPainter& painter, const QRectF& box, qreal radius, const BoxShadow& shadow);

} // namespace tavo
