#pragma once
// The client-side filters of a screening page over the hits of its last answer: signal tags (a
// hit stays when any chosen bit is set in its mask for the period) and one industry. One pass
// gives the shown hits and the industry tally of the tag-filtered hits; an industry that is no
// longer among them is dropped.
#include "screening/industry_count.h"
#include "screening/screening_result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tavo {

struct ScreeningFilter {
    QSet<int> tags;
    std::optional<QString> industry;

    bool active() const { return !tags.isEmpty() || industry.has_value(); }
    bool operator==(const ScreeningFilter&) const = default;
};

struct ScreeningFilterOutcome {
    QList<ScreeningHit> shown;          // in the answer's order
    QList<IndustryCount> inView;        // over the tag-filtered hits
    std::optional<QString> industry;    // the industry filter as it stands after the pass
};

// The chosen tags as one mask (the 64-bit masks of the hits are tested against it).
qint64 tagFilterMask(const QSet<int>& tags);
QList<ScreeningHit> tagFilteredHits(const QList<ScreeningHit>& all, const QSet<int>& tags, const QString& period);
ScreeningFilterOutcome applyScreeningFilter(const QList<ScreeningHit>& all, const ScreeningFilter& filter,
                                            const QString& period);

} // namespace tavo
