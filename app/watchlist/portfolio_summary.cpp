/*
 * Reads the pool's answer into a PortfolioSummary, all or nothing: the figures go through two
 * small readers, the positions through TrackedPosition::fromJson, and the first value that does
 * not read ends it with nullopt. It also writes a return as the signed percent text used in toasts
 * and reviews.
 */
#include "watchlist/portfolio_summary.h"

#include "base/json_reader.h"
#include "text/formatters.h"

#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// Any number, a real by its whole part; absent or null leaves the default.
bool readSummaryCount(const JsonReader& r, const char* key, std::int64_t& out)
{
    const Json* v = r.find(key);
    if (!v)
        return true;
    // A count sent as 12.0 or 12.7 is read as 12.
    const auto whole = json::asWholeNumber(*v);
    if (!whole)
        return false;
    out = *whole;
    return true;
}

// As readSummaryCount, but the fraction is kept.
bool readSummaryRate(const JsonReader& r, const char* key, double& out)
{
    const Json* v = r.find(key);
    if (!v)
        return true;
    const auto number = json::asNumber(*v);
    if (!number)
        return false;
    out = *number;
    return true;
}

} // namespace

std::optional<PortfolioSummary> PortfolioSummary::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const JsonReader r(value);
    PortfolioSummary s;
    // The chain stops at the first bad value; the half-filled summary is then thrown away, so
    // callers do not see it.
    if (!readSummaryCount(r, "total_positions", s.totalPositions) || !readSummaryCount(r, "holding_count", s.holdingCount)
        || !readSummaryCount(r, "closed_count", s.closedCount) || !readSummaryCount(r, "win_count", s.winCount)
        || !readSummaryCount(r, "loss_count", s.lossCount) || !readSummaryRate(r, "win_rate", s.winRate)
        || !readSummaryRate(r, "avg_profit_rate", s.avgProfitRate))
        return std::nullopt;
    if (const Json* items = r.find("items")) {
        if (!items->is_array())
            return std::nullopt;
        s.items.reserve(qsizetype(items->size()));
        for (const Json& element : *items) {
            auto position = TrackedPosition::fromJson(element);
            if (!position)
                return std::nullopt;
            s.items.append(std::move(*position));
        }
    }
    return s;
}

QString portfolioPercentText(double percent)
{
    // Only the plus has to be added, since a negative number brings its own sign: 3.5 gives
    // "+3.50%", -2 gives "-2.00%".
    return (percent >= 0 ? QStringLiteral("+") : QString()) + formatFixed(percent, 2) + QLatin1Char('%');
}

} // namespace tavo
