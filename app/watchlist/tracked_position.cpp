/*
 * Converts a tracked position from and to the server's JSON. fromJson starts with a
 * default-constructed position and runs each key through a typed reader that overwrites the field,
 * keeps the default or refuses the element; toJson writes the same keys back. A new field has to
 * be added to both, or it is lost on the way through JSON while the defaulted comparison in the
 * header still takes it into account.
 */
#include "watchlist/tracked_position.h"

#include "base/json_reader.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// Any number as a whole of the field's type (a real gives its whole part); nothing for a value
// the field cannot hold.
template <class Int>
std::optional<Int> positionWholeOf(const Json& v)
{
    const auto whole = json::asWholeNumber(v);
    // The check comes before the cast, which would otherwise turn a large number into a wrong one:
    // 3000000000 as hold_days, an int, is refused.
    if (!whole || *whole < std::numeric_limits<Int>::min() || *whole > std::numeric_limits<Int>::max())
        return std::nullopt;
    return Int(*whole);
}

// Absent or null keeps the default; false: a value of another type.
bool readPositionText(const Json& object, const char* key, QString& out) { return json::readOptional(object, key, out, json::asString); }
bool readPositionReal(const Json& object, const char* key, double& out) { return json::readOptional(object, key, out, json::asNumber); }
bool readPositionBool(const Json& object, const char* key, bool& out) { return json::readOptional(object, key, out, json::asBool); }
// Int is deduced from the field passed in, so the field's own type sets the accepted range: 64
// bits for the ids, int for hold_days.
template <class Int>
bool readPositionWhole(const Json& object, const char* key, Int& out)
{
    return json::readOptional(object, key, out, positionWholeOf<Int>);
}

} // namespace

// The fallback is for display only: strategyTag itself stays empty, and toJson writes it empty.
QString TrackedPosition::displayTag() const
{
    return strategyTag.isEmpty() ? QStringLiteral("模拟跟踪") : strategyTag;
}

std::optional<TrackedPosition> TrackedPosition::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    TrackedPosition p;
    // Reading stops at the first key that fails. A missing key does not fail, so an empty object
    // reads as a position with the id 0 and, from the default status, counts as open. A status
    // text is taken as it is; with one other than "holding" or "closed", isOpen() and isClosed()
    // are both false.
    const bool ok = readPositionWhole(value, "id", p.id) && readPositionWhole(value, "user_id", p.userId)
                    && readPositionText(value, "code", p.code) && readPositionText(value, "name", p.name)
                    && readPositionReal(value, "cost_price", p.costPrice)
                    && readPositionReal(value, "current_price", p.currentPrice)
                    && readPositionText(value, "buy_date", p.buyDate)
                    && readPositionText(value, "strategy_tag", p.strategyTag)
                    && readPositionReal(value, "target_tp", p.targetTp) && readPositionReal(value, "target_sl", p.targetSl)
                    && readPositionText(value, "status", p.status)
                    && readPositionReal(value, "close_price", p.closePrice)
                    && readPositionText(value, "close_date", p.closeDate)
                    && readPositionReal(value, "profit_rate", p.profitRate)
                    && readPositionWhole(value, "hold_days", p.holdDays) && readPositionText(value, "notes", p.notes)
                    && readPositionBool(value, "tp_hit", p.tpHit) && readPositionBool(value, "sl_hit", p.slHit)
                    && readPositionText(value, "created_at", p.createdAt)
                    && readPositionText(value, "updated_at", p.updatedAt);
    if (!ok)
        return std::nullopt;
    return p;
}

Json TrackedPosition::toJson() const
{
    // Defaults are written as well: a position without lines gets target_tp and target_sl as 0,
    // where createPosition leaves such keys out.
    Json out = Json::object();
    out["id"] = id;
    out["user_id"] = userId;
    out["code"] = json::ss(code);
    out["name"] = json::ss(name);
    out["cost_price"] = costPrice;
    out["current_price"] = currentPrice;
    out["buy_date"] = json::ss(buyDate);
    out["strategy_tag"] = json::ss(strategyTag);
    out["target_tp"] = targetTp;
    out["target_sl"] = targetSl;
    out["status"] = json::ss(status);
    out["close_price"] = closePrice;
    out["close_date"] = json::ss(closeDate);
    out["profit_rate"] = profitRate;
    out["hold_days"] = holdDays;
    out["notes"] = json::ss(notes);
    out["tp_hit"] = tpHit;
    out["sl_hit"] = slHit;
    out["created_at"] = json::ss(createdAt);
    out["updated_at"] = json::ss(updatedAt);
    return out;
}

} // namespace tavo
