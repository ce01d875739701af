/*
 * Converts a watchlist group from and to JSON, reading loosely and writing strictly: the count may
 * arrive as a number or as text, but leaves as a number.
 */
#include "watchlist/favorite_group.h"

#include "base/json_reader.h"
#include "watchlist/watch_item.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tavo {

std::optional<FavoriteGroup> FavoriteGroup::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const JsonReader reader(value);
    FavoriteGroup group;
    group.name = reader.anyText("name").value_or(kDefaultFavoriteGroup);
    const Json* count = reader.find("count");
    std::int64_t n = 0;
    if (count && count->is_number_integer()) {
        // Only an unsigned value beyond the 64-bit signed range reads as nothing here.
        n = json::asInteger(*count).value_or(std::numeric_limits<std::int64_t>::max());
    } else if (count) {
        bool ok = false;
        n = json::asAnyText(*count).value_or(QString()).trimmed().toLongLong(&ok);
        // Text such as "12.5" is not a whole number and counts as 0.
        if (!ok)
            n = 0;
    }
    // Clamped before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a negative
    // count.
    group.count = int(std::clamp<std::int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return group;
}

Json FavoriteGroup::toJson() const
{
    return Json{{"name", json::ss(name)}, {"count", count}};
}

} // namespace tavo
