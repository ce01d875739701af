#pragma once
// The card the market tabs draw their panels on: the theme's card colour, a thin border,
// corner radius 12, filling the bounds.
#include <QRect>

class QPainter;

namespace tavo {

void paintMarketCard(QPainter& painter, const QRect& bounds);

} // namespace tavo
