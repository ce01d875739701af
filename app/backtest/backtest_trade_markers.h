#pragma once
// The chart marks of one stock's backtest trades: each sale paired with the buy before it, so
// both marks tell the pair's return and holding time.
#include "backtest/backtest_result.h"
#include "charts/trade_marker.h"

#include <QList>

namespace tavo {

// In the order of the trades sorted by `created` (as text); trades without a full date or with
// no price above 0 get no mark.
QList<TradeMarker> buildTradeMarkers(const QList<BacktestTrade>& trades);

} // namespace tavo
