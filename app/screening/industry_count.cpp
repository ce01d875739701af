/*
 * Tallies the hits per industry in one pass and answers lookups and searches on that tally. A hash
 * maps each name to its position in the list, so hits add up in place while the list keeps
 * first-seen order for the stable sort. The search writes pinyin into the caller's entries, so
 * searching the same list again saves those conversions.
 */
#include "screening/industry_count.h"

#include "text/name_pinyin.h"

#include <QHash>
#include <algorithm>

namespace tavo {

QList<IndustryCount> countIndustries(const QList<ScreeningHit>& hits)
{
    QList<IndustryCount> out;
    QHash<QString, qsizetype> index;
    for (const ScreeningHit& hit : hits) {
        if (hit.industry.isEmpty())
            continue;
        auto it = index.constFind(hit.industry);
        if (it == index.cend()) {
            // The size is read before the append, so it is the position the new entry is about to
            // take.
            it = index.insert(hit.industry, out.size());
            out.append(IndustryCount{hit.industry, 0, 0, 0, std::nullopt, std::nullopt});
        }
        IndustryCount& entry = out[*it];
        ++entry.count;
        if (hit.inc > 0)
            ++entry.rising;
        else if (hit.inc < 0)
            ++entry.falling;
    }
    // The positions held in index no longer fit the list after this sort.
    std::stable_sort(out.begin(), out.end(), [](const IndustryCount& a, const IndustryCount& b) { return a.count > b.count; });
    return out;
}

int industryTotal(const QList<IndustryCount>& counts)
{
    int total = 0;
    for (const IndustryCount& c : counts)
        total += c.count;
    return total;
}

int industryCountOf(const QList<IndustryCount>& counts, const QString& name)
{
    for (const IndustryCount& c : counts)
        if (c.name == name)
            return c.count;
    return 0;
}

QString industrySearchQuery(const QString& text)
{
    return text.toLower().trimmed();
}

QList<IndustryCount> searchIndustries(QList<IndustryCount>& entries, const QString& text)
{
    const QString query = industrySearchQuery(text);
    if (query.isEmpty())
        return entries;
    for (IndustryCount& entry : entries) {
        if (entry.pinyin)
            continue;
        const PinyinConversion c = convertNamePinyin(entry.name);
        // Both forms or neither are stored, so the pinyin test above also covers the initials.
        if (c.full && c.initials) {
            entry.pinyin = c.full->toLower();
            entry.initials = c.initials->toLower();
        }
    }
    QList<IndustryCount> out;
    for (const IndustryCount& entry : entries) {
        // An entry with pinyin "yinhang" and initials "yh" is found by "hang" and by "yh", but not
        // by "yg".
        if (entry.name.toLower().contains(query) || (entry.pinyin && entry.pinyin->contains(query))
            || (entry.initials && entry.initials->contains(query)))
            out.append(entry);
    }
    return out;
}

} // namespace tavo
