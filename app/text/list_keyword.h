#pragma once
// The keyword test of a list row (screening hits, watchlist entries, simulated positions): the
// code, the name, the name as shown in traditional characters, then the name's pinyin.
#include <QString>

namespace tavo {

// A keyword prepared once per keystroke, then tested against every row.
class ListKeyword {
public:
    explicit ListKeyword(const QString& keyword);

    // An empty keyword (blanks and syllable marks only) matches every row.
    bool matchesAll() const { return m_text.isEmpty(); }
    bool matches(const QString& code, const QString& name) const;

private:
    bool containsText(const QString& field) const;

    QString m_text;   // normalizeSearchText, lower case
    QString m_query;  // normalizeSearchQuery: what pinyin is compared with
    Qt::CaseSensitivity m_case = Qt::CaseInsensitive; // sensitive when the keyword has no cased letter
    bool m_asciiFold = false;   // a cased keyword of ASCII only: folded by hand
    bool m_pinyin = false;      // the pinyin of a name can hold the keyword
    bool m_traditional = false; // names are shown converted, so the converted form is tested too
};

// ListKeyword(keyword).matches(code, name), for a single row.
bool matchesListKeyword(const QString& keyword, const QString& code, const QString& name);

} // namespace tavo
