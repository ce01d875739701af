#pragma once
// One fair-value-gap zone: the price gap beside the middle candle of a three-candle pattern.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tavo {

struct FvgZone {
    int k2 = 0; // middle candle, index in the whole series
    std::optional<int> mitigatedAt;
    bool isSupport = true;
    double top = 0;
    double bottom = 0;
    std::optional<int> rank;

    double middle() const { return (top + bottom) / 2; }
    bool isActive() const { return !mitigatedAt.has_value(); }
    QString debugText() const;
    friend bool operator==(const FvgZone&, const FvgZone&) = default;
};

using FvgZoneVector = std::vector<FvgZone>;
using FvgZoneList = std::shared_ptr<const FvgZoneVector>;

} // namespace tavo
