#pragma once
#include "widgets/responsive_layout.h"

class QWidget;

namespace tavo {

// The layout context of the window a widget sits in. Desktop windows have no display features.
LayoutContext layoutContextOf(const QWidget* widget);

} // namespace tavo
