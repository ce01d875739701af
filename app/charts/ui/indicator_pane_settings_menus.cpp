/*
 * Builds the rows of the sub-panes' settings menus, each switch tied to one option from
 * ChartSettingsActions. The widgets are created without a parent, so whoever receives a list has
 * to take ownership of them.
 */
#include "charts/ui/indicator_pane_settings_menus.h"

#include "charts/chart_settings_actions.h"
#include "charts/ui/chart_menu_rows.h"

namespace tavo::IndicatorPaneSettingsMenus {

namespace A = ChartSettingsActions;

QList<QWidget*> indicatorMenu()
{
    return {new ChartMenuHeader(QStringLiteral("指标显示")), new ChartToggleRow(A::rsiOption()),
        new ChartToggleRow(A::shortWashoutOption())};
}

QList<QWidget*> volumeMenu(const ChartViewportSnapshot& snapshot)
{
    QList<QWidget*> entries{new ChartMenuHeader(QStringLiteral("成交量设置")), new ChartOpacitySliderRow};
    // Without its own pane the oscillator is drawn over the volume, so its switches belong in this
    // menu.
    if (snapshot.oscillatorHeight == 0) {
        entries << chartMenuGap();
        entries << indicatorMenu();
    }
    return entries;
}

QList<QWidget*> macdMenu()
{
    return {new ChartMenuHeader(QStringLiteral("MACD 设置")), new ChartToggleRow(A::macdZxStyleOption())};
}

QList<QWidget*> brickMenu()
{
    return {new ChartMenuHeader(QStringLiteral("砖型图设置")), new ChartToggleRow(A::brick4x4Option()),
        new ChartToggleRow(A::brickTurnOption())};
}

} // namespace tavo::IndicatorPaneSettingsMenus
