#pragma once
// Colours and small drawing helpers shared by the shell's own controls.
#include "theme/theme_tokens.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace tavo::shellstyle {

// The strong text colour: light grey in dark mode, dark slate in light mode.
QColor strongText(bool dark);
// The light grey tint under a hovered entry.
QColor hoverTint(bool dark);
// The keyboard focus ring around a control's rounded box.
void paintFocusRing(QPainter& painter, const QRectF& box, qreal radius, const ThemeTokens& tokens);

} // namespace tavo::shellstyle
