#pragma once
// One user strategy as the server stores it. An immutable value: every change makes a new record.
#include "base/json_fwd.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace tavo {

struct StrategyRecord {
    std::int64_t sid = 0;  // 0: never saved
    std::int64_t userId = 0;
    QString code;
    QString name;
    QString buyExpr;
    QString sellExpr;
    QString stopLossesExpr;
    QString takeProfitExpr;
    // The client's own data (rule trees, radar interval, home pin, fees, backtest set-up); null when
    // absent. Shared between copies; never changed in place.
    std::shared_ptr<const Json> uiMeta;
    bool t0 = false;
    bool tradeOn = false;
    bool on = false;
    bool radarOn = false;
    std::int64_t quantity = 0;
    std::int64_t max = 0;
    std::int64_t min = 0;
    QString timeLevel = QStringLiteral("1d");
    double costPrice = 0.0;
    std::int64_t mode = 0;
    std::int64_t type = 1;

    StrategyRecord() = default;
    StrategyRecord(std::int64_t id, QString stockCode, QString displayName)
        : sid(id), code(std::move(stockCode)), name(std::move(displayName)) {}

    // Throws StrategyFormatError on a present key of the wrong type; a uiMeta that is not an
    // object is dropped.
    static StrategyRecord fromMap(const Json& map);
    // The save body: sid only when > 0, code only when not empty, uiMeta null when absent.
    Json toMap() const;

    // uiMeta's "pinnedToHome" is the boolean true.
    bool isPinnedToHome() const;
    StrategyRecord withPinnedToHome(bool pinned) const;
    StrategyRecord withName(const QString& newName) const;
    // A copy whose uiMeta is the given object.
    StrategyRecord withUiMeta(Json meta) const;

    bool operator==(const StrategyRecord& other) const;
};

} // namespace tavo
