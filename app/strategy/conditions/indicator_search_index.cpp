/*
 * Keeps one prepared list of indicator entries for the whole process and answers the picker's
 * searches from it. current() compares a key of catalogue revision, text revision and script with
 * that of the last build, and refills the list when they differ. filter() then scans the rows
 * without localising or lower-casing them again.
 */
#include "strategy/conditions/indicator_search_index.h"

#include "strategy/model/strategy_schema.h"
#include "text/language_controller.h"
#include "text/localization.h"

#include <optional>
#include <tuple>

namespace tavo {

namespace {

// What the index depends on: the catalogue, the text overrides and the script.
using IndexKey = std::tuple<quint64, int, bool>;

IndexKey keyNow()
{
    const LanguageController& language = LanguageController::instance();
    return {StrategySchema::componentsRevision(), language.revision(), language.isTraditional()};
}

} // namespace

const IndicatorSearchIndex& IndicatorSearchIndex::current()
{
    // A rebuild refills this same object, so a kept reference stays valid, but what it lists can
    // change at a later current().
    static IndicatorSearchIndex index;
    static std::optional<IndexKey> builtFor;
    const IndexKey key = keyNow();
    // The empty optional equals no key, so the first call builds.
    if (builtFor != key) {
        index.build();
        builtFor = key;
    }
    return index;
}

void IndicatorSearchIndex::build()
{
    // Rows are appended below, so a rebuild without this would list the indicators twice.
    m_rows.clear();
    m_categories = indicatorCategories();
    for (const StrategyComponent& c : StrategySchema::components()) {
        if (c.type != ComponentType::Indicator)
            continue;
        Row row;
        row.entry.value = c.value;
        row.entry.label = localizeText(c.label);
        row.entry.desc = c.desc ? localizeText(*c.desc) : QString();
        row.entry.category = c.category;
        row.entry.boolean = c.isBoolean();
        row.lowerLabel = row.entry.label.toLower();
        row.lowerValue = row.entry.value.toLower();
        row.lowerDesc = row.entry.desc.toLower();
        m_rows.append(std::move(row));
    }
}

int IndicatorSearchIndex::initialCategory(const QString& code) const
{
    for (const Row& row : m_rows) {
        if (row.entry.value != code)
            continue;
        // The first row with the code decides; indexOf gives -1 for an unlisted category, which
        // becomes 0.
        const int at = int(m_categories.indexOf(row.entry.category));
        return at >= 0 ? at : 0;
    }
    return 0;
}

QList<IndicatorEntry> IndicatorSearchIndex::filter(const QString& searchText, int categoryIndex, bool excludeStandalone) const
{
    QList<IndicatorEntry> out;
    const QString q = searchText.trimmed().toLower();
    if (!q.isEmpty()) {
        // A search ignores categoryIndex.
        for (const Row& row : m_rows) {
            if (excludeStandalone && row.entry.boolean)
                continue;
            if (row.lowerLabel.contains(q) || row.lowerValue.contains(q) || row.lowerDesc.contains(q))
                out.append(row.entry);
        }
        return out;
    }
    // Also covers an empty category list, where no index is valid.
    if (categoryIndex < 0 || categoryIndex >= m_categories.size())
        return out;
    const QString& category = m_categories.at(categoryIndex);
    for (const Row& row : m_rows)
        if (row.entry.category == category && !(excludeStandalone && row.entry.boolean))
            out.append(row.entry);
    return out;
}

QList<IndicatorEntry> filterIndicatorEntries(const QString& searchText, int categoryIndex, bool excludeStandalone)
{
    return IndicatorSearchIndex::current().filter(searchText, categoryIndex, excludeStandalone);
}

} // namespace tavo
