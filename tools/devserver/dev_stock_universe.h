#pragma once
// The development server's stock universe for app/stock/list: the A-share listing kept in the
// repository (data/a-share-list.csv, built into the server as a resource; generated names when a
// listing cannot be read), plus B shares, ETFs and indices. Deterministic: the same input gives
// the same list, order and version.
#include <QList>
#include <QString>
#include <optional>

namespace tavo::dev {

struct DevStock {
    QString code;
    QString name;
    std::optional<QString> industry; // "ETF" for funds, "指数" for indices
};

struct DevStockUniverse {
    QList<DevStock> stocks; // sorted by code
    QString version;        // changes whenever the list's content does
    bool fromListing = false;
};

// listingCsv: "ts_code,symbol,name,area,industry" rows; empty or unreadable: generated A shares.
DevStockUniverse buildDevStockUniverse(const QString& listingCsv);
// The universe built once from the repository's listing.
const DevStockUniverse& devStockUniverse();

} // namespace tavo::dev
