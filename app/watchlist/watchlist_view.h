#pragma once
// What the watchlist page shows of its entries: the rows of the chosen group tab and the short
// form of an entry's date of addition.
#include "watchlist/watch_item.h"

#include <QList>
#include <QString>

namespace tavo {

// Every entry under "全部"; otherwise the entries of that group, an empty group name counting as
// "默认". In the order of the entries.
QList<WatchItem> visibleWatchItems(const QList<WatchItem>& entries, const QString& group);

// "MM-dd" for a date of three or more dash-separated parts (the second and the third), else the
// text as it is.
QString shortCreatedDate(const QString& created);

} // namespace tavo
