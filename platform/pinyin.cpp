/*
 * Turns text into pinyin by laying word readings over default readings of single characters. The
 * compiled-in table text is parsed on first use into one Table that later calls share and never
 * change. For each text, read() looks up a default for each code point, then lets matching words
 * replace those defaults without overlapping; syllables() and convert() only render its result.
 * Character readings are stored as syllable index + 1, so 0 can mean "no reading" and is tested
 * before 1 is subtracted.
 */
#include "platform/pinyin.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavo {

namespace {

const char kTableText[] =
#include "data/pinyin_table.inc"
    ;

// A word's syllables are `characters` consecutive entries of Table::wordSyllables, starting at
// syllableOffset.
struct WordEntry {
    std::uint32_t syllableOffset = 0;
    std::uint8_t characters = 0; // code points
    bool derived = false;        // a pair read from longer words: yields to a listed word
};

// syllables and initials are parallel: one index serves both. The keys of words are views into
// wordText, so wordText must not grow or move once the map is filled.
struct Table {
    std::vector<QString> syllables;
    std::vector<QChar> initials;
    // BMP characters: syllable index + 1, 0 for none. Others in the map.
    std::vector<std::uint16_t> bmp = std::vector<std::uint16_t>(0x10000, 0);
    std::unordered_map<char32_t, std::uint16_t> supplementary;
    std::u16string wordText; // every word key, back to back; the map's views point into it
    // Plain syllable indexes, without the + 1 that bmp and supplementary carry; read() adds it
    // when it copies them.
    std::vector<std::uint16_t> wordSyllables;
    std::unordered_map<std::u16string_view, WordEntry> words;
    // Longest word (in UTF-16 units) that starts with a BMP unit; 0 when none.
    std::vector<std::uint8_t> longestFrom = std::vector<std::uint8_t>(0x10000, 0);

    std::uint16_t readingOf(char32_t ch) const
    {
        if (ch < 0x10000)
            return bmp[ch];
        auto it = supplementary.find(ch);
        return it == supplementary.end() ? 0 : it->second;
    }
};

// Decodes one UTF-8 sequence of the generated table (which is valid UTF-8 by construction).
char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    // The lead byte tells how many continuation bytes follow, and each of those adds six bits. 银
    // is E9 93 B6: E9 gives 9 with two bytes to come, then 0x13 and 0x36 are shifted in, which
    // makes U+94F6. On return i stands on the next sequence.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = b0 < 0x80 ? 0 : b0 < 0xE0 ? 1 : b0 < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

void appendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    } else {
        // Beyond the BMP a code point becomes a surrogate pair. U+20000 leaves 0x10000, whose
        // upper bits give D840 and lower ten bits DC00.
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    }
}

// The parts are views into the line, valid as long as its text is. Runs of spaces yield no empty
// part, so callers may take the first character of any part.
std::vector<std::string_view> splitSpaces(std::string_view line)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start)
            parts.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A C line holds a syllable and then the characters that take it by default. A W or P line holds a
// word and then one syllable per character, P marking the derived pairs. Lines of another shape
// are skipped.
std::unique_ptr<Table> buildTable()
{
    auto t = std::make_unique<Table>();
    std::unordered_map<std::string, std::uint16_t> syllableIndex;
    // Gives each distinct syllable one index, its position in syllables and initials, which
    // therefore have to grow together.
    auto syllable = [&](std::string_view s) -> std::uint16_t {
        auto [it, inserted] = syllableIndex.try_emplace(std::string(s), std::uint16_t(t->syllables.size()));
        if (inserted) {
            t->syllables.push_back(QString::fromLatin1(s.data(), qsizetype(s.size())));
            t->initials.push_back(QChar::fromLatin1(s.front()));
        }
        return it->second;
    };

    // Words wait here as offsets because wordText still grows and may reallocate; views taken
    // during the parse would dangle.
    struct PendingWord {
        std::size_t offset;
        std::size_t units;
        WordEntry entry;
    };
    std::vector<PendingWord> pending;

    // The - 1 leaves out the literal's terminating null.
    std::string_view text(kTableText, sizeof(kTableText) - 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() < 4 || line[1] != ' ')
            continue;
        const auto parts = splitSpaces(line);
        if (parts.size() < 3)
            continue;
        if (line[0] == 'C') {
            const std::uint16_t idx = syllable(parts[1]);
            std::string_view chars = parts[2];
            for (std::size_t i = 0; i < chars.size();) {
                const char32_t cp = nextCodePoint(chars, i);
                // A character listed twice keeps its last reading, whereas a repeated word keeps
                // its first.
                if (cp < 0x10000)
                    t->bmp[cp] = std::uint16_t(idx + 1);
                else
                    t->supplementary[cp] = std::uint16_t(idx + 1);
            }
        } else if (line[0] == 'W' || line[0] == 'P') {
            PendingWord w;
            w.offset = t->wordText.size();
            std::string_view key = parts[1];
            int characters = 0;
            for (std::size_t i = 0; i < key.size(); ++characters)
                appendUtf16(t->wordText, nextCodePoint(key, i));
            w.units = t->wordText.size() - w.offset;
            // The tag and the key are not syllables, hence the - 2: "W 银行 yin hang" has four parts
            // for two characters. The 255 limits keep both lengths within their 8-bit fields. A
            // rejected word has already been appended to wordText, so it is cut off again.
            if (characters != int(parts.size()) - 2 || characters < 2 || characters > 255
                || w.units > 255) {
                t->wordText.resize(w.offset);
                continue;
            }
            w.entry.syllableOffset = std::uint32_t(t->wordSyllables.size());
            w.entry.characters = std::uint8_t(characters);
            w.entry.derived = line[0] == 'P';
            for (std::size_t k = 2; k < parts.size(); ++k)
                t->wordSyllables.push_back(syllable(parts[k]));
            pending.push_back(w);
        }
    }

    t->words.reserve(pending.size());
    for (const PendingWord& w : pending) {
        std::u16string_view key(t->wordText.data() + w.offset, w.units);
        // emplace ignores a key that is already present, so the first line for a word decides its
        // syllables and its derived flag.
        t->words.emplace(key, w.entry);
        // Filed under the first UTF-16 unit, which for a supplementary character is its high
        // surrogate; read() looks it up by the same unit.
        auto& longest = t->longestFrom[key.front()];
        longest = std::max<std::uint8_t>(longest, std::uint8_t(w.units));
    }
    return t;
}

const Table& table()
{
    static const std::unique_ptr<Table> instance = buildTable();
    return *instance;
}

// A word found in the text, not yet accepted. Its entry points into the shared table, which
// outlives the candidate.
struct Candidate {
    int start;  // UTF-16 offset
    int units;
    int characters;
    bool derived;
    const WordEntry* entry;
};

// One syllable index + 1 per code point (0: no reading), plus the code points themselves.
struct Reading {
    std::vector<char32_t> codePoints;
    std::vector<std::uint16_t> syllable;
};

Reading read(const QString& text)
{
    const Table& t = table();
    Reading r;
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const int n = int(text.size());

    // UTF-16 offset -> code point index (only at code point starts).
    std::vector<int> cpAt(std::size_t(n) + 1, -1);
    // A slot left at -1 marks the second half of a surrogate pair, where no word may start or end.
    // The extra slot at n lets a word that reaches the end of the text find its end index. A
    // surrogate without its partner counts as a code point of its own.
    for (int i = 0; i < n;) {
        cpAt[std::size_t(i)] = int(r.codePoints.size());
        char32_t cp = units[i];
        int len = 1;
        if (QChar::isHighSurrogate(char16_t(cp)) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            cp = QChar::surrogateToUcs4(units[i], units[i + 1]);
            len = 2;
        }
        r.codePoints.push_back(cp);
        r.syllable.push_back(t.readingOf(cp));
        i += len;
    }
    cpAt[std::size_t(n)] = int(r.codePoints.size());

    std::vector<Candidate> candidates;
    for (int i = 0; i < n; ++i) {
        if (cpAt[std::size_t(i)] < 0)
            continue;
        // No word starting with this unit is longer than longestFrom says, which keeps the number
        // of lookups small; n - i keeps the view inside the text. Where no word starts with the
        // unit, the limit is 0 and the loop does not run.
        const int longest = std::min<int>(t.longestFrom[units[i]], n - i);
        for (int k = 2; k <= longest; ++k) {
            if (cpAt[std::size_t(i + k)] < 0)
                continue;
            auto it = t.words.find(std::u16string_view(units + i, std::size_t(k)));
            if (it != t.words.end())
                candidates.push_back({i, k, it->second.characters, it->second.derived, &it->second});
        }
    }
    // Without a word match the default readings stand as they are.
    if (candidates.empty())
        return r;

    // Longest word first; a listed word before a derived pair of the same length; then leftmost.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.characters != b.characters)
            return a.characters > b.characters;
        if (a.derived != b.derived)
            return !a.derived;
        return a.start < b.start;
    });
    std::vector<bool> taken(r.codePoints.size(), false);
    // Greedy choice: a word is applied only if all its code points are still free. Once a
    // three-character word holds positions 0 to 2, a pair starting at 2 is dropped whole and
    // position 3 keeps its default unless another word covers it.
    for (const Candidate& c : candidates) {
        // Offsets in UTF-16 units become code point indexes here, since taken and syllable have
        // one slot per code point. last is exclusive.
        const int first = cpAt[std::size_t(c.start)];
        const int last = cpAt[std::size_t(c.start + c.units)];
        bool free = true;
        for (int k = first; k < last && free; ++k)
            free = !taken[std::size_t(k)];
        if (!free)
            continue;
        for (int k = first; k < last; ++k) {
            taken[std::size_t(k)] = true;
            r.syllable[std::size_t(k)] = std::uint16_t(t.wordSyllables[c.entry->syllableOffset + std::uint32_t(k - first)] + 1);
        }
    }
    return r;
}

} // namespace

QStringList Pinyin::syllables(const QString& text)
{
    const Table& t = table();
    const Reading r = read(text);
    QStringList out;
    out.reserve(qsizetype(r.codePoints.size()));
    for (std::size_t i = 0; i < r.codePoints.size(); ++i) {
        // A stored 0 means no reading, so the character stands for itself and the list keeps one
        // entry per code point.
        if (r.syllable[i])
            out.push_back(t.syllables[r.syllable[i] - 1]);
        else
            out.push_back(QString::fromUcs4(&r.codePoints[i], 1));
    }
    return out;
}

Pinyin::Text Pinyin::convert(const QString& text)
{
    const Table& t = table();
    const Reading r = read(text);
    Text out;
    // Five letters per unit is only a size hint; longer results still fit.
    out.full.reserve(text.size() * 5);
    out.initials.reserve(text.size());
    for (std::size_t i = 0; i < r.codePoints.size(); ++i) {
        if (r.syllable[i]) {
            out.full += t.syllables[r.syllable[i] - 1];
            out.initials += t.initials[r.syllable[i] - 1];
        } else {
            const QString same = QString::fromUcs4(&r.codePoints[i], 1);
            out.full += same;
            out.initials += same;
        }
    }
    return out;
}

// Looks at the character alone, so a polyphonic one gives its default here even where syllables()
// would take another reading from a word.
QString Pinyin::reading(char32_t ch)
{
    const Table& t = table();
    const std::uint16_t idx = t.readingOf(ch);
    return idx ? t.syllables[idx - 1] : QString();
}

int Pinyin::characterCount()
{
    const Table& t = table();
    // Walks all 65,536 BMP slots on each call, as no count is kept.
    return int(std::count_if(t.bmp.begin(), t.bmp.end(), [](std::uint16_t v) { return v != 0; })
               + t.supplementary.size());
}

int Pinyin::wordCount() { return int(table().words.size()); }

} // namespace tavo
