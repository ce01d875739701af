#pragma once
// The sub-panes' settings menus, built anew at every opening so each shows the current values.
#include "charts/chart_viewport_snapshot.h"

#include <QList>

class QWidget;

namespace tavo {

namespace IndicatorPaneSettingsMenus {

// "成交量设置" with the opacity slider; with no separate oscillator pane, a gap and the
// indicator display switches too.
QList<QWidget*> volumeMenu(const ChartViewportSnapshot& snapshot);
QList<QWidget*> indicatorMenu();
QList<QWidget*> macdMenu();
QList<QWidget*> brickMenu();

} // namespace IndicatorPaneSettingsMenus

} // namespace tavo
