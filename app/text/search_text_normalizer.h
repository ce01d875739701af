#pragma once
// The two normalised forms of what a user typed into a stock search. A pinyin input method
// that is still composing inserts apostrophes and six-per-em spaces between syllables.
#include <QString>

namespace tavo {

class SearchTextNormalizer {
public:
    // Drops ' (U+0027), ’ (U+2019) and U+2006, then trims; inner spaces and letter case stay.
    static QString normalizeSearchText(const QString& query);
    // Drops every white space, ', ’ and U+2006, then lower-cases: the form pinyin is compared with.
    static QString normalizeSearchQuery(const QString& query);
};

inline QString normalizeSearchText(const QString& query) { return SearchTextNormalizer::normalizeSearchText(query); }
inline QString normalizeSearchQuery(const QString& query) { return SearchTextNormalizer::normalizeSearchQuery(query); }

} // namespace tavo
