#include "screening/screening_filters.h"

#include <algorithm>

namespace tavo {

qint64 tagFilterMask(const QSet<int>& tags)
{
    qint64 mask = 0;
    for (int bit : tags)
        mask |= qint64(bit);
    return mask;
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
    ScreeningFilterOutcome out;
    const QList<ScreeningHit> tagged = tagFilteredHits(all, filter.tags, period);
    out.inView = countIndustries(tagged);
    out.industry = filter.industry;
    if (out.industry && industryCountOf(out.inView, *out.industry) == 0)
        out.industry.reset();
    if (!out.industry) {
        out.shown = tagged;
        return out;
    }
    for (const ScreeningHit& hit : tagged)
        if (hit.industry == *out.industry)
            out.shown.append(hit);
    return out;
}

} // namespace tavo
