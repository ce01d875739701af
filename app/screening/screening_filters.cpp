/*
 * Filters a screening answer by tags and industry over packed columns instead of the hits. The
 * index constructor fills the columns; apply walks them once by position, collecting the tagged
 * rows, the rows of the wanted industry and the tallies together, and then picks which rows to
 * show. applyScreeningFilter builds an index for a single call and copies the shown hits out,
 * while tagFilteredHits tests the hits directly.
 */
#include "screening/screening_filters.h"

#include <QHash>
#include <algorithm>

namespace tavo {

qint64 tagFilterMask(const QSet<int>& tags)
{
    qint64 mask = 0;
    for (int bit : tags)
        mask |= qint64(bit);
    return mask;
}

ScreeningHitIndex::ScreeningHitIndex(const QList<ScreeningHit>& hits)
{
    const std::size_t n = std::size_t(hits.size());
    for (auto& m : m_masks)
        m.reserve(n);
    m_industry.reserve(n);
    m_sign.reserve(n);
    QHash<QString, int> numbers;
    for (const ScreeningHit& hit : hits) {
        m_masks[Day].push_back(hit.tags);
        // A zero week or month mask falls back to the plain tags; periodTagMask has the same rule,
        // and the two must stay alike.
        m_masks[Week].push_back(hit.weekTags ? hit.weekTags : hit.tags);
        m_masks[Month].push_back(hit.monthTags ? hit.monthTags : hit.tags);
        int number = -1;
        if (!hit.industry.isEmpty()) {
            auto it = numbers.constFind(hit.industry);
            if (it == numbers.cend()) {
                // The number is also the name's position in m_industries, which tally relies on to
                // get the name back.
                it = numbers.insert(hit.industry, int(m_industries.size()));
                m_industries.append(hit.industry);
            }
            number = *it;
        }
        m_industry.push_back(number);
        m_sign.push_back(hit.inc > 0 ? 1 : (hit.inc < 0 ? -1 : 0));
    }
}

ScreeningHitIndex::Period ScreeningHitIndex::periodOf(const QString& period)
{
    if (period == QLatin1String("102"))
        return Week;
    if (period == QLatin1String("103"))
        return Month;
    return Day;
}

QList<IndustryCount> ScreeningHitIndex::tally(const std::vector<Tally>& tallies, const std::vector<int>& firstSeen) const
{
    // Largest count first; equal counts in the order their first hit came (firstSeen's order).
    std::vector<int> order(firstSeen.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Comparing positions on a tie gives a fixed order from an unstable sort: industries 2 and 0,
    // first seen in that order with 3 hits each, come out as 2, 0.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int ca = tallies[std::size_t(firstSeen[std::size_t(a)])].count;
        const int cb = tallies[std::size_t(firstSeen[std::size_t(b)])].count;
        return ca != cb ? ca > cb : a < b;
    });
    QList<IndustryCount> out;
    out.reserve(qsizetype(order.size()));
    for (int at : order) {
        const int number = firstSeen[std::size_t(at)];
        const Tally& t = tallies[std::size_t(number)];
        out.append(IndustryCount{m_industries.at(number), t.count, t.rising, t.falling, std::nullopt, std::nullopt});
    }
    return out;
}

ScreeningIndexOutcome ScreeningHitIndex::apply(const ScreeningFilter& filter, const QString& period) const
{
    ScreeningIndexOutcome out;
    const std::size_t n = m_industry.size();
    std::vector<Tally> tallies(std::size_t(m_industries.size()));
    std::vector<int> firstSeen;
    firstSeen.reserve(tallies.size());
    // indexOf gives -1 for an unknown industry, the same as no industry filter, so in both cases
    // the tagged hits are shown.
    const int wanted = filter.industry ? int(m_industries.indexOf(*filter.industry)) : -1;
    const qint64 mask = tagFilterMask(filter.tags);
    const qint64* masks = m_masks[periodOf(period)].data();
    const int* industry = m_industry.data();
    const signed char* sign = m_sign.data();
    // Written through raw pointers and cut to length at the end: no per-hit append checks.
    QList<int> tagged(qsizetype(n), 0);
    // Empty without a wanted industry. The loop skips negative numbers before it compares with
    // wanted, so nothing is written here then.
    QList<int> ofIndustry(wanted >= 0 ? qsizetype(n) : 0, 0);
    int* taggedAt = tagged.data();
    int* ofIndustryAt = ofIndustry.data();
    qsizetype taggedCount = 0;
    qsizetype ofIndustryCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A mask of 0 lets each hit through. Tags 4 and 8 make the mask 12: a hit mask of 9 passes
        // (8 in common), one of 3 doesn't.
        if (mask && !(masks[i] & mask))
            continue;
        taggedAt[taggedCount++] = int(i);
        const int number = industry[i];
        // A hit without an industry is kept among the tagged ones but enters no tally.
        if (number < 0)
            continue;
        Tally& t = tallies[std::size_t(number)];
        // Noted at the first tagged hit, so the order of ties follows the tagged hits, not the
        // whole answer.
        if (t.count++ == 0)
            firstSeen.push_back(number);
        // A sign of 0 adds to neither, so rising and falling together may be less than count.
        t.rising += sign[i] > 0;
        t.falling += sign[i] < 0;
        if (number == wanted)
            ofIndustryAt[ofIndustryCount++] = int(i);
    }
    out.inView = tally(tallies, firstSeen);
    // An industry no longer among the tagged hits is dropped, and the tagged hits are shown.
    if (wanted >= 0 && tallies[std::size_t(wanted)].count > 0) {
        out.industry = filter.industry;
        ofIndustry.resize(ofIndustryCount);
        out.shown = std::move(ofIndustry);
    } else {
        tagged.resize(taggedCount);
        out.shown = std::move(tagged);
    }
    return out;
}

QList<IndustryCount> ScreeningHitIndex::allCounts() const
{
    // The empty filter makes the mask 0, so the period has no effect on the result.
    return apply({}, QStringLiteral("101")).inView;
}

QList<ScreeningHit> tagFilteredHits(const QList<ScreeningHit>& all, const QSet<int>& tags, const QString& period)
{
    // Without this return the mask would be 0 and no hit would pass the test below, unlike in
    // apply.
    if (tags.isEmpty())
        return all;
    const qint64 mask = tagFilterMask(tags);
    QList<ScreeningHit> out;
    for (const ScreeningHit& hit : all)
        if (periodTagMask(hit, period) & mask)
            out.append(hit);
    return out;
}

ScreeningFilterOutcome applyScreeningFilter(const QList<ScreeningHit>& all, const ScreeningFilter& filter,
                                            const QString& period)
{
    const ScreeningIndexOutcome pass = ScreeningHitIndex(all).apply(filter, period);
    ScreeningFilterOutcome out;
    out.inView = pass.inView;
    out.industry = pass.industry;
    out.shown.reserve(pass.shown.size());
    for (int i : pass.shown)
        out.shown.append(all.at(i));
    return out;
}

} // namespace tavo
