/*
 * Converts names to pinyin and remembers the results, so that repeated searches over the same rows
 * cost a hash lookup. pinyinOfName asks the cache first and falls back to convertNamePinyin. Cache
 * and optional test converter share one static state without a lock, so calls must stay on one
 * thread.
 */
#include "text/name_pinyin.h"

#include "platform/pinyin.h"

#include <QHash>

namespace tavo {

namespace {

struct CacheState {
    QHash<QString, NamePinyin> entries;
    PinyinConverter converter;
};

CacheState& state()
{
    static CacheState s;
    return s;
}

QString withoutSpaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out.toLower();
}

} // namespace

PinyinConversion convertNamePinyin(const QString& name)
{
    // A custom result is used as it comes, without lower-casing or removal of spaces.
    if (const PinyinConverter& custom = state().converter)
        return custom(name);
    const Pinyin::Text t = Pinyin::convert(name);
    return {withoutSpaces(t.full), withoutSpaces(t.initials)};
}

const NamePinyin& pinyinOfName(const QString& name)
{
    CacheState& s = state();
    if (auto it = s.entries.constFind(name); it != s.entries.cend())
        return *it;
    const PinyinConversion c = convertNamePinyin(name);
    NamePinyin pair;
    if (c.initials) {
        pair.initials = *c.initials;
        pair.full = c.full.value_or(QString());
    }
    // Clearing ends the life of references handed out earlier. It runs before the insert, so the
    // new name survives.
    if (s.entries.size() >= NamePinyinCache::kCapacity)
        s.entries.clear();
    // Failed conversions are kept too: a name that cannot be converted is not tried on every keystroke.
    return *s.entries.insert(name, pair);
}

bool pinyinMayContain(const QString& text)
{
    if (state().converter)
        return true; // a test's conversion may keep any character
    // UCS-4 keeps surrogate pairs together, so rare characters are looked up whole.
    for (const char32_t ch : text.toUcs4())
        if (ch >= 0x80 && !Pinyin::reading(ch).isEmpty())
            return false;
    return true;
}

int NamePinyinCache::size()
{
    return int(state().entries.size());
}

void NamePinyinCache::clear()
{
    state().entries.clear();
}

void NamePinyinCache::setConverterForTests(PinyinConverter converter)
{
    state().converter = std::move(converter);
    // Cached pairs came from the previous converter.
    state().entries.clear();
}

} // namespace tavo
