/*
 * Turns strategy records into JSON and back, makes changed copies and compares records. fromMap
 * fills a fresh local record, so a throw halfway leaves the caller with nothing half-read. The
 * "with" methods copy the whole record and alter one field; copies go on sharing one uiMeta object
 * until withUiMeta puts a new one in its place.
 */
#include "strategy/model/strategy_record.h"

#include "base/json_reader.h"
#include "strategy/model/strategy_format_error.h"

#include <nlohmann/json.hpp>

namespace tavo {

StrategyRecord StrategyRecord::fromMap(const Json& map)
{
    if (!map.is_object())
        throw StrategyFormatError("策略数据格式不正确：策略应为对象");
    const JsonReader r(map);
    using namespace strategy_json;
    StrategyRecord s;
    // An absent or null key takes the default of a new record: type 1, time level "1d", and zero,
    // false or empty text for the others.
    s.sid = integer64(r, "sid").value_or(0);
    s.userId = integer64(r, "userId").value_or(0);
    s.quantity = integer64(r, "quantity").value_or(0);
    s.max = integer64(r, "max").value_or(0);
    s.min = integer64(r, "min").value_or(0);
    s.mode = integer64(r, "mode").value_or(0);
    s.type = integer64(r, "type").value_or(1);
    s.code = text(r, "code").value_or(QString());
    s.name = text(r, "name").value_or(QString());
    s.buyExpr = text(r, "buyExpr").value_or(QString());
    s.sellExpr = text(r, "sellExpr").value_or(QString());
    s.stopLossesExpr = text(r, "stopLossesExpr").value_or(QString());
    s.takeProfitExpr = text(r, "takeProfitExpr").value_or(QString());
    s.timeLevel = text(r, "timeLevel").value_or(QStringLiteral("1d"));
    // The object is copied out of map, so the record does not depend on how long map lives.
    if (const Json* meta = r.object("uiMeta"))
        s.uiMeta = std::make_shared<const Json>(*meta);
    s.t0 = boolean(r, "t0").value_or(false);
    s.tradeOn = boolean(r, "tradeOn").value_or(false);
    s.on = boolean(r, "on").value_or(false);
    s.radarOn = boolean(r, "radarOn").value_or(false);
    s.costPrice = number(r, "costPrice").value_or(0.0);
    return s;
}

Json StrategyRecord::toMap() const
{
    Json j = Json::object();
    if (sid > 0)
        j["sid"] = sid;
    j["userId"] = userId;
    if (!code.isEmpty())
        j["code"] = json::ss(code);
    j["name"] = json::ss(name);
    j["buyExpr"] = json::ss(buyExpr);
    j["sellExpr"] = json::ss(sellExpr);
    j["stopLossesExpr"] = json::ss(stopLossesExpr);
    j["takeProfitExpr"] = json::ss(takeProfitExpr);
    j["uiMeta"] = uiMeta ? *uiMeta : Json(nullptr);
    j["t0"] = t0;
    j["tradeOn"] = tradeOn;
    j["on"] = on;
    j["radarOn"] = radarOn;
    j["quantity"] = quantity;
    j["max"] = max;
    j["min"] = min;
    j["timeLevel"] = json::ss(timeLevel);
    j["costPrice"] = double(costPrice);
    j["mode"] = mode;
    j["type"] = type;
    return j;
}

bool StrategyRecord::isPinnedToHome() const
{
    if (!uiMeta || !uiMeta->is_object())
        return false;
    // The type is tested before get<bool>(), which throws on other kinds; a text "true" or a
    // number 1 therefore counts as not pinned.
    const auto it = uiMeta->find("pinnedToHome");
    return it != uiMeta->end() && it->is_boolean() && it->get<bool>();
}

StrategyRecord StrategyRecord::withPinnedToHome(bool pinned) const
{
    // Starts from a copy of the present metadata so that its other keys survive. Unpinning stores
    // false and does not remove the key.
    Json meta = uiMeta && uiMeta->is_object() ? *uiMeta : Json::object();
    meta["pinnedToHome"] = pinned;
    return withUiMeta(std::move(meta));
}

StrategyRecord StrategyRecord::withName(const QString& newName) const
{
    StrategyRecord copy = *this;
    copy.name = newName;
    return copy;
}

StrategyRecord StrategyRecord::withUiMeta(Json meta) const
{
    StrategyRecord copy = *this;
    // As in fromMap, metadata that is not an object becomes null. The kind is tested before the
    // move empties meta.
    copy.uiMeta = meta.is_object() ? std::make_shared<const Json>(std::move(meta)) : nullptr;
    return copy;
}

bool StrategyRecord::operator==(const StrategyRecord& o) const
{
    // Metadata is compared by content, since two records read separately hold different pointers.
    // Null equals only null: a record without metadata differs from one holding an empty object.
    const bool metaEqual = (!uiMeta && !o.uiMeta) || (uiMeta && o.uiMeta && *uiMeta == *o.uiMeta);
    return metaEqual && sid == o.sid && userId == o.userId && code == o.code && name == o.name && buyExpr == o.buyExpr
        && sellExpr == o.sellExpr && stopLossesExpr == o.stopLossesExpr && takeProfitExpr == o.takeProfitExpr && t0 == o.t0
        && tradeOn == o.tradeOn && on == o.on && radarOn == o.radarOn && quantity == o.quantity && max == o.max
        && min == o.min && timeLevel == o.timeLevel && costPrice == o.costPrice && mode == o.mode && type == o.type;
}

} // namespace tavo
