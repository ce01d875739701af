/*
 * Reads and writes the market breadth records as JSON. The change ranges go through one table that
 * pairs a key with a pointer to member, so reading and writing share the same keys and a new range
 * needs one entry there besides its field. The breadth record names its fields one by one in both
 * directions and hands its nested distribution to the range code, so a field added to it has to be
 * added to both of its functions.
 */
#include "market/overview/up_down_stats.h"

#include "base/json_reader.h"
#include "market/overview/market_json.h"

namespace tavo {

using namespace market_json;

namespace {
// Keys and members in the wire order.
const std::pair<const char*, int ChangeDistribution::*> kRanges[] = {
    {"limit_up", &ChangeDistribution::limitUp},         {"up_7_to_limit", &ChangeDistribution::up7ToLimit},
    {"up_5_to_7", &ChangeDistribution::up5To7},         {"up_2_to_5", &ChangeDistribution::up2To5},
    {"up_0_to_2", &ChangeDistribution::up0To2},         {"flat", &ChangeDistribution::flat},
    {"down_0_to_2", &ChangeDistribution::down0To2},     {"down_2_to_5", &ChangeDistribution::down2To5},
    {"down_5_to_7", &ChangeDistribution::down5To7},     {"down_7_to_limit", &ChangeDistribution::down7ToLimit},
    {"limit_down", &ChangeDistribution::limitDown},
};
} // namespace

ChangeDistribution ChangeDistribution::fromJson(const Json& v)
{
    requireObject(v, "ChangeDistribution");
    ChangeDistribution d;
    // Each pair selects one int of d: for "flat" the line below sets d.flat.
    for (const auto& [key, member] : kRanges)
        d.*member = integer(v, key);
    return d;
}

Json ChangeDistribution::toJson() const
{
    Json o = Json::object();
    for (const auto& [key, member] : kRanges)
        o[key] = this->*member;
    return o;
}

UpDownStats UpDownStats::fromJson(const Json& v)
{
    requireObject(v, "UpDownStats");
    UpDownStats s;
    s.date = text(v, "date");
    // Read with optionalText, unlike the date, because this field may hold no value; toJson()
    // writes that case as null.
    s.tradeTime = optionalText(v, "trade_time");
    s.totalCount = integer(v, "total_count");
    s.upCount = integer(v, "up_count");
    s.downCount = integer(v, "down_count");
    s.flatCount = integer(v, "flat_count");
    s.limitUpCount = integer(v, "limit_up_count");
    s.naturalLimitUpCount = integer(v, "natural_limit_up_count");
    s.limitDownCount = integer(v, "limit_down_count");
    s.naturalLimitDownCount = integer(v, "natural_limit_down_count");
    s.distribution = record<ChangeDistribution>(v, "distribution");
    return s;
}

Json UpDownStats::toJson() const
{
    Json o = Json::object();
    o["date"] = json::ss(date);
    // Both branches are made Json because the two sides of a conditional need a common type; the
    // key is written even without a time.
    o["trade_time"] = tradeTime ? Json(json::ss(*tradeTime)) : Json(nullptr);
    o["total_count"] = totalCount;
    o["up_count"] = upCount;
    o["down_count"] = downCount;
    o["flat_count"] = flatCount;
    o["limit_up_count"] = limitUpCount;
    o["natural_limit_up_count"] = naturalLimitUpCount;
    o["limit_down_count"] = limitDownCount;
    o["natural_limit_down_count"] = naturalLimitDownCount;
    o["distribution"] = distribution.toJson();
    return o;
}

} // namespace tavo
