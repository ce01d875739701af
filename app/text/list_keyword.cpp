#include "text/list_keyword.h"

#include "text/language_controller.h"
#include "text/localization.h"
#include "text/name_pinyin.h"
#include "text/search_text_normalizer.h"

namespace tavo {

ListKeyword::ListKeyword(const QString& keyword)
    : m_text(normalizeSearchText(keyword).toLower()), m_query(normalizeSearchQuery(keyword)),
      m_traditional(LanguageController::instance().isTraditional())
{
    // Digits and Chinese have no case: the plain test is the same and cheaper on every row.
    if (m_text == m_text.toUpper())
        m_case = Qt::CaseSensitive;
}

bool ListKeyword::matches(const QString& code, const QString& name) const
{
    if (m_text.isEmpty())
        return true;
    // The keyword is lower case already; a case-blind test spares lower-casing every row.
    if (code.contains(m_text, m_case) || name.contains(m_text, m_case))
        return true;
    // The name as the row shows it in traditional characters (in simplified it is the name).
    if (m_traditional) {
        const QString shown = localizeName(name);
        if (shown != name && shown.contains(m_text, m_case))
            return true;
    }
    if (m_query.isEmpty())
        return false;
    const NamePinyin& pinyin = pinyinOfName(name);
    return pinyin.initials.contains(m_query) || pinyin.full.contains(m_query);
}

bool matchesListKeyword(const QString& keyword, const QString& code, const QString& name)
{
    return ListKeyword(keyword).matches(code, name);
}

} // namespace tavo
