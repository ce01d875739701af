#pragma once
// One watchlist entry as the server keeps it.
#include "base/json_fwd.h"

#include <QString>
#include <optional>

namespace tavo {

inline const QString kDefaultFavoriteGroup = QStringLiteral("默认");
inline const QString kAllFavoritesView = QStringLiteral("全部");

// "全部" (a view of every entry) and "默认" are never the names of groups a user makes.
inline bool isReservedGroupName(const QString& trimmedName)
{
    return trimmedName == kAllFavoritesView || trimmedName == kDefaultFavoriteGroup;
}

struct WatchItem {
    QString code;
    QString name;
    QString shape;    // source tag under which it was added ("yd", "龙虎榜", ...)
    QString industry; // also the type hint of the ETF test
    QString created;  // "yyyy-MM-dd", may be empty
    QString groupName = kDefaultFavoriteGroup;
    double mcap = 0;  // 亿 yuan; 0 when unknown

    // Missing or null texts are empty, a missing or null group is the default one, a missing
    // market cap is 0; a value of another type refuses the entry.
    static std::optional<WatchItem> fromJson(const Json& value);
    Json toJson() const;
    WatchItem withGroup(const QString& group) const;
    // The group as groups are compared: an empty name is "默认".
    QString effectiveGroup() const { return groupName.isEmpty() ? kDefaultFavoriteGroup : groupName; }

    bool operator==(const WatchItem&) const = default;
};

} // namespace tavo
