#pragma once
#include "widgets/responsive_layout.h"

class QWidget;

namespace tavo {

// The layout context of the window a widget sits in: its size, and the display features (a
// desktop window reports none) followed by the overrides.
LayoutContext layoutContextOf(const QWidget* widget);

} // namespace tavo
