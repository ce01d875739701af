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
#include <QStringList>
#include <optional>
#include <vector>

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

// The same pass as positions in the answer: what a page keeps, so a filter change copies no hit.
struct ScreeningIndexOutcome {
    QList<int> shown;                   // rising positions in the answer
    QList<IndustryCount> inView;
    std::optional<QString> industry;
};

// What the filters read of an answer, laid out once per answer: each hit's tag mask for the three
// periods and its industry as a number (-1: none), side by side, so that a chip tap walks packed
// values instead of the hits.
class ScreeningHitIndex {
public:
    ScreeningHitIndex() = default;
    explicit ScreeningHitIndex(const QList<ScreeningHit>& hits);

    qsizetype size() const { return qsizetype(m_industry.size()); }
    ScreeningIndexOutcome apply(const ScreeningFilter& filter, const QString& period) const;
    // countIndustries of the whole answer.
    QList<IndustryCount> allCounts() const;

private:
    enum Period { Day, Week, Month, PeriodCount };
    static Period periodOf(const QString& period);
    struct Tally {
        int count = 0;
        int rising = 0;
        int falling = 0;
    };
    // The entries of the tallied industries, in countIndustries' order.
    QList<IndustryCount> tally(const std::vector<Tally>& tallies, const std::vector<int>& firstSeen) const;

    std::vector<qint64> m_masks[PeriodCount]; // periodTagMask of each hit
    std::vector<int> m_industry;
    std::vector<signed char> m_sign; // of inc: 1 rising, -1 falling, 0 neither
    QStringList m_industries;         // by number, in the order their first hit came
};

// The chosen tags as one mask (the 64-bit masks of the hits are tested against it).
qint64 tagFilterMask(const QSet<int>& tags);
QList<ScreeningHit> tagFilteredHits(const QList<ScreeningHit>& all, const QSet<int>& tags, const QString& period);
ScreeningFilterOutcome applyScreeningFilter(const QList<ScreeningHit>& all, const ScreeningFilter& filter,
                                            const QString& period);

} // namespace tavo
