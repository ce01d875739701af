#pragma once
// One paper position of the simulated tracking pool as the server keeps it (the server prices
// it and computes its return, holding days and line hits; the client only shows them).
#include "base/json_fwd.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

struct TrackedPosition {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    QString code;
    QString name;
    double costPrice = 0;
    double currentPrice = 0;
    QString buyDate; // yyyy-MM-dd
    QString strategyTag;
    double targetTp = 0; // percent; 0: none
    double targetSl = 0; // percent, zero or negative; 0: none
    QString status = QStringLiteral("holding");
    double closePrice = 0;
    QString closeDate;
    double profitRate = 0; // percent
    int holdDays = 0;
    QString notes;
    bool tpHit = false;
    bool slHit = false;
    QString createdAt;
    QString updatedAt;

    bool isOpen() const { return status == QLatin1String("holding"); }
    bool isClosed() const { return status == QLatin1String("closed"); }
    // The strategy tag, or "模拟跟踪" for a position without one.
    QString displayTag() const;

    // One element of the pool's list: a missing or null key keeps its default; integers take the
    // whole part of any number; a value of another JSON type refuses the element.
    static std::optional<TrackedPosition> fromJson(const Json& value);
    // All twenty keys under the server's names.
    Json toJson() const;

    bool operator==(const TrackedPosition&) const = default;
};

} // namespace tavo
