#pragma once
// The per-industry tally of a screening answer, and the industry picker's search over it. The
// pinyin of an entry is filled lazily, by the first search that needs it, and stays on the entry.
#include "screening/screening_result.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavo {

struct IndustryCount {
    QString name;
    int count = 0;
    int rising = 0;  // hits with inc above 0
    int falling = 0; // hits with inc below 0
    std::optional<QString> pinyin;   // lower case, no separators; none until a search needs it
    std::optional<QString> initials; // filled together with pinyin

    bool operator==(const IndustryCount&) const = default;
};

// One entry per industry of the hits, hits without an industry left out, largest count first
// (equal counts keep the order their first hit came in).
QList<IndustryCount> countIndustries(const QList<ScreeningHit>& hits);
// The sum of the entries' counts.
int industryTotal(const QList<IndustryCount>& counts);
// The count of that name in the list; 0 when the list lacks it.
int industryCountOf(const QList<IndustryCount>& counts, const QString& name);

// The picker's search: query lower-cased and trimmed; an empty query gives the whole list.
// Otherwise every entry without pinyin gets it first (an entry whose conversion fails stays without
// and is tried again by the next search), then the entries whose name, pinyin or initials contain
// the query, in their order.
QString industrySearchQuery(const QString& text);
QList<IndustryCount> searchIndustries(QList<IndustryCount>& entries, const QString& text);

} // namespace tavo
