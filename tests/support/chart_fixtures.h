#pragma once
// A deterministic daily candle series with plausible indicator values (moving averages, MACD,
// KDJ J, RSI, brick values, tags, gap flags) for chart tests, screenshots and benchmarks.
#include "charts/candle_data.h"
#include "charts/chart_layout.h"

#include <QDate>

namespace tavo::fixtures {

// `count` trading days ending on `lastDay` (weekends skipped), seeded for repeatable shapes.
CandleList sampleCandles(int count, quint32 seed = 7, QDate lastDay = QDate(2025, 6, 30));

// A layout over candles[first, first + count) filling the plot, with the value ranges of the
// visible candles (price widened by the shorter averages and trend lines) and the selected zones.
ChartLayout layoutOf(const CandleList& all, int first, int count, QSizeF size, const ChartStyle& style);

} // namespace tavo::fixtures
