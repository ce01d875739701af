#pragma once
// The stock universe held in memory for the search: every record of the database in id order,
// with the lower-cased forms the matching and the ranking compare. The database stays the store
// of record; this copy is read again whenever the database's stock revision moves on.
#include "base/stock_code.h"

#include <QList>
#include <QString>
#include <vector>

namespace tavo {

class StockUniverse {
public:
    StockUniverse() = default;
    explicit StockUniverse(const QList<StockCode>& recordsInIdOrder);

    qsizetype size() const { return qsizetype(m_entries.size()); }

    // The database query of the search, over the copy: records whose code starts with `lower`,
    // or whose name contains `lower` ignoring case, or whose pinyin starts with `key`, or whose
    // initials contain `key`; the first `queryLimit` in id order, one per code, ranked (stable),
    // at most `resultLimit`.
    QList<StockCode> search(const QString& lower, const QString& key, int queryLimit, int resultLimit) const;

private:
    struct Entry {
        StockCode record;
        QString codeLower;
        QString nameLower;
        QString pinyinLower;
        QString initialsLower;
    };
    std::vector<Entry> m_entries;
};

} // namespace tavo
