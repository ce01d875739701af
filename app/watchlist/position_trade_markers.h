#pragma once
// The chart marks of one simulated position: its entry and, once settled, its exit.
#include "charts/trade_marker.h"
#include "watchlist/tracked_position.h"

#include <QList>

namespace tavo {

QList<TradeMarker> buildPositionTradeMarkers(const TrackedPosition& position);

} // namespace tavo
