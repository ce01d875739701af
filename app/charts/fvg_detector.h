#pragma once
// Fair-value gaps: found from the gap flags the server puts on bars (`fvd`), marked as mitigated
// once later prices fill them, merged with close neighbours and ranked near the last close.
// Pure functions; run once per change of the candles, never per frame.
#include "charts/candle_data.h"
#include "charts/fvg_zone.h"

namespace tavo {

namespace FvgDetector {

// Zones in the order of their middle candle. `threeDecimals` only matters to detectByPrice.
FvgZoneVector detectFvgZones(const CandleVector& candles, bool threeDecimals);
// For series without gap flags: a gap counts by its size alone (0.02 and 0.25 %, or 0.002 and
// 0.1 % with three decimals). Mitigation is the same.
FvgZoneVector detectFvgZonesByPrice(const CandleVector& candles, bool threeDecimals);
// Merges neighbouring zones of one side (at most 3 candles apart, prices within 1 % of lastClose).
FvgZoneVector mergeFvgZones(FvgZoneVector zones, double lastClose);
// The zones the chart draws, in zoneOrderLess order.
FvgZoneVector selectFvgZones(const CandleVector& candles, bool threeDecimals);
// Active before mitigated, then by rank (unranked last), then newest middle candle first.
bool zoneOrderLess(const FvgZone& a, const FvgZone& b);

} // namespace FvgDetector

} // namespace tavo
