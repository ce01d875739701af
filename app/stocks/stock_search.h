#pragma once
// Rules of the stock search shared by the database query and the search views: the core index
// table searched beside the database, the B-share filter and the ranking.
#include "base/stock_code.h"
#include "base/stock_code_helpers.h" // isBShareCode

#include <QList>
#include <QString>

namespace tavo {

// The nine main indices (not stored in the database; industry "核心指数"), in display order.
const QList<StockCode>& coreIndexEntries();
// The core indices whose code or name contains `lower`, or (with a non-empty key) whose pinyin
// or initials contain `key`; in table order.
QList<StockCode> matchingCoreIndices(const QString& lower, const QString& key);

// A record's fields as the ranking compares them, each lower-cased.
struct LowerCasedStockFields {
    QStringView code;
    QStringView name;
    QStringView initials;
    QStringView pinyin;
};

// 0 best: exact code, name or initials; 1 code prefix; 2 name, initials or pinyin prefix; 3 rest.
int searchRank(const LowerCasedStockFields& fields, QStringView lower, QStringView key);
int searchRank(const StockCode& record, const QString& lower, const QString& key);

} // namespace tavo
