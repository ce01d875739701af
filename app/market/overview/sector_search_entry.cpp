/*
 * Tests boards against one search text, which is normalized once when the query is built and then
 * reused for each entry. Direct matches on name or symbol come first, pinyin last.
 */
#include "market/overview/sector_search_entry.h"

#include "text/language_controller.h"
#include "text/search_text_normalizer.h"

namespace tavo {

SectorSearchEntry::Query::Query(const QString& query)
    : m_text(normalizeSearchText(query).toLower()), m_key(normalizeSearchQuery(query)),
      m_traditional(LanguageController::instance().isTraditional())
{
}

bool SectorSearchEntry::Query::matches(const SectorEntry& entry) const
{
    if (m_text.isEmpty())
        return true;
    if (entry.themeName.contains(m_text, Qt::CaseInsensitive) || entry.themeSymbol.contains(m_text, Qt::CaseInsensitive))
        return true;
    // The name as the lists show it in traditional characters.
    if (m_traditional && entry.traditionalName() != entry.themeName && entry.traditionalName().contains(m_text, Qt::CaseInsensitive))
        return true;
    // Every string contains the empty string, so without this an empty key would match all boards.
    if (m_key.isEmpty())
        return false;
    // Case-sensitive, against spellings stored in lower case.
    return entry.nameInitials().contains(m_key) || entry.namePinyin().contains(m_key);
}

} // namespace tavo
