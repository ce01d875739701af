// Watchlist entries of app/favorite/list and groups of app/favorite/groups: each element read or
// skipped, what is read writes back to the same entry or group, the page's views of every group
// keep to the entries there are, and names as shown stay on one line with their isolates closed.
#include "base/json_reader.h"
#include "fuzz_support.h"
#include "watchlist/favorite_group.h"
#include "watchlist/watch_item.h"
#include "watchlist/watchlist_view.h"

#include <QSet>
#include <cstdlib>

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<Json> elements = fuzz::jsonElements(data, size);

    QList<WatchItem> items;
    QSet<QString> groups{kAllFavoritesView};
    for (const Json& e : elements) {
        if (const std::optional<WatchItem> item = WatchItem::fromJson(e)) {
            const std::optional<WatchItem> again = WatchItem::fromJson(item->toJson());
            if (!again || !(*again == *item))
                std::abort();
            fuzz::checkShownName(item->name);
            fuzz::checkShownName(item->industry);
            fuzz::checkShownName(item->groupName);
            (void)shortCreatedDate(item->created);
            groups.insert(item->effectiveGroup());
            items.append(*item);
        }
        if (const std::optional<FavoriteGroup> group = FavoriteGroup::fromJson(e)) {
            const std::optional<FavoriteGroup> again = FavoriteGroup::fromJson(group->toJson());
            if (!again || !(*again == *group))
                std::abort();
            fuzz::checkShownName(group->name);
            groups.insert(group->name);
        }
    }
    for (const QString& group : groups)
        if (visibleWatchItems(items, group).size() > items.size())
            std::abort();
    return 0;
}
