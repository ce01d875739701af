/*
 * Lower-cases each record once at construction, then answers a search by a linear scan, a stable
 * sort by rank and a cut. The order of the records given matters twice: it decides which hits are
 * kept at queryLimit and how hits of equal rank are ordered.
 */
#include "stocks/stock_universe.h"

#include "stocks/stock_search.h"

#include <algorithm>

namespace tavo {

StockUniverse::StockUniverse(const QList<StockCode>& recordsInIdOrder)
{
    m_entries.reserve(std::size_t(recordsInIdOrder.size()));
    for (const StockCode& s : recordsInIdOrder)
        m_entries.push_back({s, s.code.toLower(), s.name.toLower(), s.pinyin.toLower(), s.pinyinShort.toLower()});
}

QList<StockCode> StockUniverse::search(const QString& lower, const QString& key, int queryLimit, int resultLimit) const
{
    struct Ranked {
        int rank;
        // Points into m_entries, which a const search leaves unchanged, so only the returned
        // records are copied.
        const Entry* entry;
    };
    std::vector<Ranked> hits;
    hits.reserve(std::size_t(queryLimit));
    // Code and key comparisons are case-sensitive on the stored texts, the name ignores case.
    for (const Entry& e : m_entries) {
        // The limit applies before ranking: with a queryLimit of 3, a fourth match is left out
        // even if its rank would be 0.
        if (int(hits.size()) >= queryLimit)
            break;
        const StockCode& s = e.record;
        if (s.code.startsWith(lower) || e.nameLower.contains(lower) || s.pinyin.startsWith(key)
            || s.pinyinShort.contains(key))
            hits.push_back({searchRank({e.codeLower, e.nameLower, e.initialsLower, e.pinyinLower}, lower, key), &e});
    }
    // One record per code: the database's unique index on codes already guarantees it.
    std::stable_sort(hits.begin(), hits.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    QList<StockCode> out;
    out.reserve(std::min<qsizetype>(qsizetype(hits.size()), resultLimit));
    for (const Ranked& r : hits) {
        if (int(out.size()) >= resultLimit)
            break;
        out.push_back(r.entry->record);
    }
    return out;
}

} // namespace tavo
