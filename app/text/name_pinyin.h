#pragma once
// The pinyin of a name for list searches, cached for the whole run: list searches ask for every
// row on every keystroke. UI thread only.
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

struct NamePinyin {
    QString full;     // lower case, syllables written together: "yinhang"
    QString initials; // lower case: "yh"
    bool operator==(const NamePinyin&) const = default;
};

// One conversion of a name; a part that could not be converted is none.
struct PinyinConversion {
    std::optional<QString> full;
    std::optional<QString> initials;
};
using PinyinConverter = std::function<PinyinConversion(const QString& name)>;

// The platform's conversion, lower-cased and without white space between syllables.
PinyinConversion convertNamePinyin(const QString& name);

// The cached pair of the name. A conversion whose initials fail caches two empty texts; one whose
// full pinyin alone fails caches an empty full text. A cache that already holds kCapacity names
// is emptied before the next one is stored, which bounds its memory. The reference holds until
// the next call.
const NamePinyin& pinyinOfName(const QString& name);

// False when no name's pinyin can hold the text: it has a character the conversion always
// replaces by its syllable (a Chinese character with a reading). A list search then skips the
// pinyin of every row.
bool pinyinMayContain(const QString& text);

class NamePinyinCache {
public:
    static constexpr int kCapacity = 12000;
    static int size();
    static void clear();
    // Tests: a conversion of their own (none: the platform's again). Also empties the cache.
    static void setConverterForTests(PinyinConverter converter);
};

} // namespace tavo
