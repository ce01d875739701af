#include "watchlist/watch_item.h"

#include "base/json_reader.h"

#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// Absent or null gives the fallback; a text gives itself; anything else refuses.
bool readText(const Json& object, const char* key, QString& out, const QString& fallback = {})
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        out = fallback;
        return true;
    }
    const auto text = json::asString(*it);
    if (!text)
        return false;
    out = *text;
    return true;
}

} // namespace

std::optional<WatchItem> WatchItem::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    WatchItem item;
    if (!readText(value, "code", item.code) || !readText(value, "name", item.name)
        || !readText(value, "shape", item.shape) || !readText(value, "industry", item.industry)
        || !readText(value, "created", item.created)
        || !readText(value, "groupName", item.groupName, kDefaultFavoriteGroup))
        return std::nullopt;
    const auto mcap = value.find("mcap");
    if (mcap != value.end() && !mcap->is_null()) {
        const auto number = json::asNumber(*mcap);
        if (!number)
            return std::nullopt;
        item.mcap = *number;
    }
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
