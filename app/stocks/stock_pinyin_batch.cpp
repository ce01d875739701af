/*
 * Turns stock rows into fresh records in the same order, with both pinyin fields derived from the
 * name alone; pinyin already present in the input is dropped.
 */
#include "stocks/stock_pinyin_batch.h"

#include "platform/pinyin.h"

namespace tavo {

QList<StockCode> computeStockPinyinBatch(const QList<StockCode>& rows)
{
    QList<StockCode> out;
    out.reserve(rows.size());
    for (const StockCode& row : rows) {
        StockCode s;
        s.code = row.code;
        s.name = row.name;
        s.industry = row.industry;
        const Pinyin::Text t = Pinyin::convert(row.name);
        s.pinyin = t.full.toLower();
        s.pinyinShort = t.initials.toLower();
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace tavo
