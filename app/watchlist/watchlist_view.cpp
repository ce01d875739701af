/*
 * Selects the entries of a group tab and shortens dates, without keeping any state.
 */
#include "watchlist/watchlist_view.h"

#include <QStringList>

namespace tavo {

QList<WatchItem> visibleWatchItems(const QList<WatchItem>& entries, const QString& group)
{
    if (group == kAllFavoritesView)
        return entries;
    QList<WatchItem> out;
    for (const WatchItem& item : entries)
        if (item.effectiveGroup() == group)
            out.append(item);
    return out;
}

QString shortCreatedDate(const QString& created)
{
    // "2024-05-17" has three parts and becomes "05-17"; "20240517" has one and comes back
    // unchanged.
    const QStringList parts = created.split(QLatin1Char('-'));
    if (parts.size() >= 3)
        return parts.at(1) + QLatin1Char('-') + parts.at(2);
    return created;
}

} // namespace tavo
