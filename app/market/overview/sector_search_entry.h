#pragma once
// The one match rule of a catalogue board against a search text, used by the stock searches'
// board hits and by the sector directory's filter.
#include "market/overview/sector_entry.h"

#include <QString>

namespace tavo {

class SectorSearchEntry {
public:
    // A search text prepared once, then tested against every board.
    class Query {
    public:
        explicit Query(const QString& query);
        // Blanks and syllable marks only: every board matches.
        bool matchesAll() const { return m_text.isEmpty(); }
        bool matches(const SectorEntry& entry) const;

    private:
        QString m_text;  // normalizeSearchText, lower case
        QString m_key;   // normalizeSearchQuery: what the pinyin is compared with
        bool m_traditional = false; // names are shown converted: the converted name counts too
    };

    // The name or the symbol contains the text (any case); else the pinyin initials or the full
    // pinyin contain it without blanks and syllable marks. An empty text matches every board.
    static bool matches(const SectorEntry& entry, const QString& query) { return Query(query).matches(entry); }
};

} // namespace tavo
