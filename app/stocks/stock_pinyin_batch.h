#pragma once
// Pinyin for a batch of stock rows; pure, so the library update can run it in a worker.
#include "base/stock_code.h"

#include <QList>

namespace tavo {

// Copies code, name and industry; fills pinyin (the name's syllables written together) and
// pinyinShort (their first letters), both lower case. Characters without a reading pass through.
QList<StockCode> computeStockPinyinBatch(const QList<StockCode>& rows);

} // namespace tavo
