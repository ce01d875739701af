#pragma once
// One entry of a list the single-stock page walks: a watchlist entry, a simulated position or
// a plain stock, each giving its code, name, industry text and market cap.
#include "watchlist/tracked_position.h"
#include "watchlist/watch_item.h"

#include <QString>
#include <optional>

namespace tavo {

struct StockItem {
    QString code;
    QString name;
    QString industry;
    double marketCap = 0; // 亿 yuan; 0 when not known
    std::optional<WatchItem> watchItem;
    std::optional<TrackedPosition> position;

    static StockItem plain(const QString& code, const QString& name, const QString& industry = {}, double marketCap = 0);
    static StockItem fromWatchItem(const WatchItem& item);
    // A position has no industry or market cap of its own.
    static StockItem fromPosition(const TrackedPosition& position);

    bool operator==(const StockItem&) const = default;
};

} // namespace tavo
