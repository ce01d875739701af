/*
 * Builds list entries from three kinds of source, all through plain, so the common fields are
 * filled in one place, and keeps a copy of the source record where there is one.
 */
#include "stocks/stock_item.h"

namespace tavo {

StockItem StockItem::plain(const QString& code, const QString& name, const QString& industry, double marketCap)
{
    StockItem s;
    s.code = code;
    s.name = name;
    s.industry = industry;
    s.marketCap = marketCap;
    return s;
}

StockItem StockItem::fromWatchItem(const WatchItem& item)
{
    StockItem s = plain(item.code, item.name, item.industry, item.mcap);
    s.watchItem = item;
    return s;
}

StockItem StockItem::fromPosition(const TrackedPosition& position)
{
    StockItem s = plain(position.code, position.name);
    s.position = position;
    return s;
}

} // namespace tavo
