/*
 * Strips syllable marks from typed search text, keeping either the trimmed original wording or a
 * compact lower-case form.
 */
#include "text/search_text_normalizer.h"

namespace tavo {

namespace {
bool isSyllableMark(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QChar(0x2006);
}
} // namespace

QString SearchTextNormalizer::normalizeSearchText(const QString& query)
{
    QString out;
    out.reserve(query.size());
    for (QChar c : query) {
        if (!isSyllableMark(c))
            out += c;
    }
    // Trimming comes last, so blanks behind a dropped leading mark go too.
    return out.trimmed();
}

QString SearchTextNormalizer::normalizeSearchQuery(const QString& query)
{
    QString out;
    out.reserve(query.size());
    for (QChar c : query) {
        // "Ping'an Bank" ends up as "pinganbank".
        if (!isSyllableMark(c) && !c.isSpace())
            out += c;
    }
    return out.toLower();
}

} // namespace tavo
