#include "text/list_keyword.h"

#include "text/language_controller.h"
#include "text/localization.h"
#include "text/name_pinyin.h"
#include "text/search_text_normalizer.h"

namespace tavo {

namespace {

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Qt's case-blind search folds every character through its tables; for a lower-case ASCII
// keyword folding the row's ASCII letters is the same test at a fraction of the cost (the only
// other characters that fold to ASCII letters are the Kelvin sign and the long s).
char16_t foldToAscii(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c == 0x212A)
        return u'k';
    if (c == 0x017F)
        return u's';
    return c;
}

bool containsFolded(const QString& haystack, const QString& lowerAsciiNeedle)
{
    const qsizetype m = lowerAsciiNeedle.size();
    const qsizetype n = haystack.size();
    const char16_t* h = reinterpret_cast<const char16_t*>(haystack.constData());
    const char16_t* k = reinterpret_cast<const char16_t*>(lowerAsciiNeedle.constData());
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype j = 0;
        while (j < m && foldToAscii(h[i + j]) == k[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

ListKeyword::ListKeyword(const QString& keyword)
    : m_text(normalizeSearchText(keyword).toLower()), m_query(normalizeSearchQuery(keyword)),
      m_traditional(LanguageController::instance().isTraditional())
{
    // Digits and Chinese have no case: the plain test is the same and cheaper on every row.
    if (m_text == m_text.toUpper())
        m_case = Qt::CaseSensitive;
    m_asciiFold = m_case == Qt::CaseInsensitive && isAscii(m_text);
    m_pinyin = !m_query.isEmpty() && pinyinMayContain(m_query);
}

bool ListKeyword::containsText(const QString& field) const
{
    return m_asciiFold ? containsFolded(field, m_text) : field.contains(m_text, m_case);
}

bool ListKeyword::matches(const QString& code, const QString& name) const
{
    if (m_text.isEmpty())
        return true;
    // The keyword is lower case already; a case-blind test spares lower-casing every row.
    if (containsText(code) || containsText(name))
        return true;
    // The name as the row shows it in traditional characters (in simplified it is the name).
    if (m_traditional) {
        const QString shown = localizeName(name);
        if (shown != name && containsText(shown))
            return true;
    }
    if (!m_pinyin)
        return false;
    const NamePinyin& pinyin = pinyinOfName(name);
    return pinyin.initials.contains(m_query) || pinyin.full.contains(m_query);
}

bool matchesListKeyword(const QString& keyword, const QString& code, const QString& name)
{
    return ListKeyword(keyword).matches(code, name);
}

} // namespace tavo
