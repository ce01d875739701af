/*
 * Builds the lookup structures for turning simplified Chinese into traditional, once per process,
 * on the first get(). Single characters go through a direct map, interface phrases through a list
 * sorted longest first, and words through a hash index over runs that share their first two units.
 * A word lookup passes a bitmap of first units, then the index, then compares the words of one
 * run. The word texts stay in the static tables, so results are pointers into them.
 */
#include "platform/chinese_tables.h"

#include <algorithm>
#include <atomic>

namespace tavo {

namespace {
struct CharPair {
    char16_t first;
    char16_t second;
};
struct PhrasePair {
    const char16_t* simplified;
    const char16_t* traditional;
};
// A word's simplified form at kWordText + offset, its traditional form right after it.
struct WordPair {
    quint32 offset;
    int length;
};
// The words of a run are kWordPhrases[first] up to first + count - 1; firstTwoUnits holds the
// first unit in its upper 16 bits.
struct WordRun {
    quint32 firstTwoUnits;
    int first;
    int count;
    int longest;
};

#include "data/chinese_tables.inc"

std::atomic<bool> g_built{false};

// A power of two at least twice the number of runs, so probes stay short.
constexpr quint32 kRunSlots = [] {
    // 1000 runs give 2048 slots. The empty slots also end the probe loops, and a power of two lets
    // a mask do the wrapping.
    quint32 n = 1;
    while (n < 2 * std::size(kWordRuns))
        n <<= 1;
    return n;
}();

quint32 runSlot(quint32 key)
{
    return ((key * 2654435761u) >> 8) & (kRunSlots - 1);
}
} // namespace

const ChineseTables& ChineseTables::get()
{
    static const ChineseTables tables;
    return tables;
}

bool ChineseTables::isBuilt()
{
    return g_built.load(std::memory_order_acquire);
}

ChineseTables::ChineseTables()
{
    for (const CharPair& p : kCharacterPairs)
        m_map[p.first - kFirstUnit] = p.second;
    // Overrides go in second so that they replace the pair for the same character.
    for (const CharPair& p : kCharacterOverrides)
        m_map[p.first - kFirstUnit] = p.second;
    m_mappedCount = int(std::count_if(std::begin(m_map), std::end(m_map), [](char16_t c) { return c != 0; }));

    m_phrases.reserve(std::size(kInterfacePhrases));
    for (const PhrasePair& p : kInterfacePhrases)
        m_phrases.push_back({QString::fromUtf16(p.simplified), QString::fromUtf16(p.traditional)});
    // The generator already sorts; keep the rule here too so a hand-edited table cannot break it.
    std::stable_sort(m_phrases.begin(), m_phrases.end(),
        [](const Phrase& a, const Phrase& b) { return a.simplified.size() > b.simplified.size(); });
    m_wordStarts.assign(65536 / 64, 0);
    m_runSlots.assign(kRunSlots, 0);
    for (quint32 i = 0; i < std::size(kWordRuns); ++i) {
        const WordRun& r = kWordRuns[i];
        const char16_t u = char16_t(r.firstTwoUnits >> 16);
        // One bit per UTF-16 unit: 0x4E2D sets bit 45 of word 312.
        m_wordStarts[u >> 6] |= quint64(1) << (u & 63);
        quint32 slot = runSlot(r.firstTwoUnits);
        while (m_runSlots[slot])
            slot = (slot + 1) & (kRunSlots - 1);
        // Stored as index + 1, because 0 marks an empty slot.
        m_runSlots[slot] = i + 1;
    }
    // Pairs with the acquire load in isBuilt(): a thread that reads true also sees the filled
    // tables.
    g_built.store(true, std::memory_order_release);
}

int ChineseTables::wordCount() const
{
    return int(std::size(kWordPhrases));
}

std::vector<bool> ChineseTables::traditionalUnits() const
{
    std::vector<bool> used(65536, false);
    for (int unit = kFirstUnit; unit <= kLastUnit; ++unit)
        used[traditionalOf(char16_t(unit))] = true;
    for (const WordPair& w : kWordPhrases) {
        const char16_t* traditional = kWordText + w.offset + w.length;
        for (int k = 0; k < w.length; ++k)
            used[traditional[k]] = true;
    }
    for (const Phrase& p : m_phrases)
        for (QChar c : p.traditional)
            used[c.unicode()] = true;
    return used;
}

int ChineseTables::longestWordAt(const char16_t* units, qsizetype size, const char16_t** traditional) const
{
    // The key needs two units, so a single remaining unit can never match.
    if (size < 2 || !(m_wordStarts[units[0] >> 6] & (quint64(1) << (units[0] & 63))))
        return 0;
    const quint32 key = (quint32(units[0]) << 16) | units[1];
    const WordRun* run = nullptr;
    for (quint32 slot = runSlot(key); m_runSlots[slot]; slot = (slot + 1) & (kRunSlots - 1)) {
        const WordRun& r = kWordRuns[m_runSlots[slot] - 1];
        if (r.firstTwoUnits == key) {
            run = &r;
            break;
        }
    }
    if (!run)
        return 0;
    int best = 0;
    for (int i = run->first; i < run->first + run->count; ++i) {
        const WordPair& w = kWordPhrases[i];
        const char16_t* simplified = kWordText + w.offset;
        // The key has already matched the first two units. The length test must come before the
        // comparison, which would otherwise read past the end of the text. When nothing matches,
        // *traditional is left unchanged.
        if (w.length > best && w.length <= size && std::equal(units + 2, units + w.length, simplified + 2)) {
            best = w.length;
            *traditional = simplified + w.length;
        }
    }
    return best;
}

} // namespace tavo
