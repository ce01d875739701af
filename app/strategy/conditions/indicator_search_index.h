#pragma once
// The indicator entries of the catalogue as the indicator picker lists and searches them: labels
// and descriptions localised and lower-cased once, not on every keystroke. The index follows the
// catalogue in force and the script in effect.
#include <QList>
#include <QString>
#include <QStringList>

namespace tavo {

// One indicator of the catalogue as the picker shows it.
struct IndicatorEntry {
    QString value;    // the runtime code
    QString label;    // localised
    QString desc;     // localised; empty when the entry has none
    QString category; // as the catalogue names it
    bool boolean = false;
    bool operator==(const IndicatorEntry&) const = default;
};

class IndicatorSearchIndex {
public:
    // The index of the catalogue in force for the script in effect (rebuilt when either changed).
    static const IndicatorSearchIndex& current();

    // indicatorCategories() of the catalogue the index was built from.
    const QStringList& categories() const { return m_categories; }
    // Where the picker opens for a slot's code: the category of the first indicator entry with
    // that code, 0 when there is none or its category is not listed.
    int initialCategory(const QString& code) const;

    // A search text (trimmed here) that is not empty: the entries whose lower-cased label or code,
    // else description, contains it lower-cased, over all categories. An empty one: the entries
    // of the category at categoryIndex (none for an index outside the list). Catalogue order;
    // boolean entries left out when excludeStandalone.
    QList<IndicatorEntry> filter(const QString& searchText, int categoryIndex, bool excludeStandalone) const;

    int size() const { return int(m_rows.size()); }

private:
    IndicatorSearchIndex() = default;
    void build();

    struct Row {
        IndicatorEntry entry;
        QString lowerLabel;
        QString lowerValue;
        QString lowerDesc;
    };
    QList<Row> m_rows; // indicator entries only, in catalogue order
    QStringList m_categories;
};

// IndicatorSearchIndex::current().filter(...).
QList<IndicatorEntry> filterIndicatorEntries(const QString& searchText, int categoryIndex, bool excludeStandalone);

} // namespace tavo
