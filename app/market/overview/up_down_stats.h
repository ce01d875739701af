#pragma once
// Market breadth at one moment (app/market/updown/stats).
#include "base/json_fwd.h"

#include <QString>
#include <optional>

namespace tavo {

// Stocks by change range, from the upper limit down to the lower limit.
struct ChangeDistribution {
    int limitUp = 0;
    int up7ToLimit = 0;
    int up5To7 = 0;
    int up2To5 = 0;
    int up0To2 = 0;
    int flat = 0;
    int down0To2 = 0;
    int down2To5 = 0;
    int down5To7 = 0;
    int down7ToLimit = 0;
    int limitDown = 0;

    static ChangeDistribution fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const ChangeDistribution&) const = default;
};

struct UpDownStats {
    QString date;
    std::optional<QString> tradeTime;
    int totalCount = 0;
    int upCount = 0;
    int downCount = 0;
    int flatCount = 0;
    int limitUpCount = 0;
    int naturalLimitUpCount = 0;
    int limitDownCount = 0;
    int naturalLimitDownCount = 0;
    ChangeDistribution distribution;

    static UpDownStats fromJson(const Json& value);
    // trade_time as null when it holds no value.
    Json toJson() const;
    bool operator==(const UpDownStats&) const = default;
};

} // namespace tavo
