#pragma once
// The answer of the pool's list: the server's statistics and every position, open and closed, in
// the server's order. The client computes none of the figures.
#include "base/json_fwd.h"
#include "watchlist/tracked_position.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

struct PortfolioSummary {
    std::int64_t totalPositions = 0;
    std::int64_t holdingCount = 0;
    std::int64_t closedCount = 0;
    std::int64_t winCount = 0;
    std::int64_t lossCount = 0;
    double winRate = 0;       // percent
    double avgProfitRate = 0; // percent, over open and closed positions
    QList<TrackedPosition> items;

    // Missing keys are 0 or an empty list; a value of another type, `items` that is not a list
    // or an element that does not read refuses the whole answer.
    static std::optional<PortfolioSummary> fromJson(const Json& value);

    bool operator==(const PortfolioSummary&) const = default;
};

// A return of the pool as the screens write it: two decimals, "+" from 0 up, then "%".
QString portfolioPercentText(double percent);

} // namespace tavo
