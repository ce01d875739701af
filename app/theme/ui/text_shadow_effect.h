#pragma once
// A style's text shadows on a widget that shows text in it (a title label, the logo): the first
// shadow as a drop-shadow effect, or none when the style has none (the cyberpunk dark title glow).
#include "theme/theme_text_style.h"

class QWidget;

namespace tavo {

void applyTextShadows(QWidget* widget, const ThemeTextStyle& style);

} // namespace tavo
