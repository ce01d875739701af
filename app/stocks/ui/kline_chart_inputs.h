#pragma once
// What a chart page hands its chart panel from its K-line loader: the candles, the bar count,
// the page's marked dates and trade markers, the crosshair and left-edge callbacks back into the
// loader, the reset key and the candle of the target bar. Pages build the panel with it once and
// set it again on every klineStateChanged().
#include "charts/ui/kline_chart_panel.h"
#include "stocks/kline_loader.h"

#include <optional>

namespace tavo {

struct KlineChartExtras {
    QStringList markedDates; // yyyy-MM-dd
    TradeMarkerList markers;
    std::optional<int> reselectCount; // the host list's re-selection counter
};

// The target bar's candle is highlighted once at least this many candles are shown.
inline constexpr int kKlineFocusMinimumCandles = 6;

KlineChartPanel::Inputs klineChartInputs(KlineLoader& loader, const KlineChartExtras& extras = {});

} // namespace tavo
