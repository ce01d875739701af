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
        m_masks[Week].push_back(hit.weekTags ? hit.weekTags : hit.tags);
        m_masks[Month].push_back(hit.monthTags ? hit.monthTags : hit.tags);
        int number = -1;
        if (!hit.industry.isEmpty()) {
            auto it = numbers.constFind(hit.industry);
            if (it == numbers.cend()) {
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

QList<IndustryCount> ScreeningHitIndex::tally(const std::vector<int>& counts, const std::vector<int>& rising,
                                              const std::vector<int>& falling, const std::vector<int>& firstSeen) const
{
    std::vector<int> order = firstSeen;
    std::stable_sort(order.begin(), order.end(), [&counts](int a, int b) { return counts[std::size_t(a)] > counts[std::size_t(b)]; });
    QList<IndustryCount> out;
    out.reserve(qsizetype(order.size()));
    for (int number : order) {
        const auto k = std::size_t(number);
        out.append(IndustryCount{m_industries.at(number), counts[k], rising[k], falling[k], std::nullopt, std::nullopt});
    }
    return out;
}

ScreeningIndexOutcome ScreeningHitIndex::apply(const ScreeningFilter& filter, const QString& period) const
{
    ScreeningIndexOutcome out;
    const std::size_t n = m_industry.size();
    const std::size_t industries = std::size_t(m_industries.size());
    std::vector<int> counts(industries, 0), rising(industries, 0), falling(industries, 0);
    std::vector<int> firstSeen;
    firstSeen.reserve(industries);
    const int wanted = filter.industry ? int(m_industries.indexOf(*filter.industry)) : -1;
    const qint64 mask = tagFilterMask(filter.tags);
    const qint64* masks = m_masks[periodOf(period)].data();
    const int* industry = m_industry.data();
    const signed char* sign = m_sign.data();
    QList<int> tagged;
    QList<int> ofIndustry;
    tagged.reserve(qsizetype(n));
    for (std::size_t i = 0; i < n; ++i) {
        if (mask && !(masks[i] & mask))
            continue;
        tagged.append(int(i));
        const int number = industry[i];
        if (number < 0)
            continue;
        const auto k = std::size_t(number);
        if (counts[k]++ == 0)
            firstSeen.push_back(number);
        rising[k] += sign[i] > 0;
        falling[k] += sign[i] < 0;
        if (number == wanted)
            ofIndustry.append(int(i));
    }
    out.inView = tally(counts, rising, falling, firstSeen);
    // An industry no longer among the tagged hits is dropped, and the tagged hits are shown.
    if (wanted >= 0 && counts[std::size_t(wanted)] > 0) {
        out.industry = filter.industry;
        out.shown = std::move(ofIndustry);
    } else {
        out.shown = std::move(tagged);
    }
    return out;
}

QList<IndustryCount> ScreeningHitIndex::allCounts() const
{
    return apply({}, QStringLiteral("101")).inView;
}

QList<ScreeningHit> tagFilteredHits(const QList<ScreeningHit>& all, const QSet<int>& tags, const QString& period)
{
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
