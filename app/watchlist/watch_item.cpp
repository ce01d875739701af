/*
 * Converts a watchlist entry from and to JSON. Reading is all or nothing: the first refused field
 * discards the entry. Both directions spell out the same keys, so a new field has to be added to
 * each.
 */
#include "watchlist/watch_item.h"

#include "base/json_reader.h"

#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// Absent or null gives the fallback; a text gives itself; anything else refuses.
bool readText(const Json& object, const char* key, QString& out, const QString& fallback = {})
{
    out = fallback;
    return json::readOptional(object, key, out, json::asString);
}

} // namespace

std::optional<WatchItem> WatchItem::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    WatchItem item;
    // The group's fallback covers only an absent or null value; an empty text stays empty here and
    // is read as the default group by effectiveGroup().
    if (!readText(value, "code", item.code) || !readText(value, "name", item.name)
        || !readText(value, "shape", item.shape) || !readText(value, "industry", item.industry)
        || !readText(value, "created", item.created)
        || !readText(value, "groupName", item.groupName, kDefaultFavoriteGroup))
        return std::nullopt;
    // When the key is absent, mcap keeps the 0 it was initialised with.
    if (!json::readOptional(value, "mcap", item.mcap, json::asNumber))
        return std::nullopt;
    return item;
}

Json WatchItem::toJson() const
{
    return Json{{"code", json::ss(code)},           {"name", json::ss(name)},
                {"shape", json::ss(shape)},         {"industry", json::ss(industry)},
                {"created", json::ss(created)},     {"groupName", json::ss(groupName)},
                {"mcap", mcap}};
}

WatchItem WatchItem::withGroup(const QString& group) const
{
    WatchItem copy = *this;
    copy.groupName = group;
    return copy;
}

} // namespace tavo
