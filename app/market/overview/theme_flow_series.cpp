/*
 * Turns a catalogue board into a flow entry; series and tradeDate keep their empty defaults.
 */
#include "market/overview/theme_flow_series.h"

namespace tavo {

ThemeFlowSeries makeThemeEntry(const SectorEntry& board)
{
    ThemeFlowSeries s;
    s.themeSymbol = board.themeSymbol;
    s.themeName = board.themeName;
    s.level = board.level;
    s.parentSymbol = board.parentSymbol;
    s.latestNetAmount = board.mainNetAmount;
    return s;
}

} // namespace tavo
