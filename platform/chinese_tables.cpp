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

#include "data/chinese_tables.inc"

std::atomic<bool> g_built{false};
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
    // The Unihan pairs run traditional -> simplified; the map needs them turned around.
    for (const CharPair& p : kOneToOnePairs)
        m_map[p.second - kFirstUnit] = p.first;
    for (const CharPair& p : kCharacterOverrides)
        m_map[p.first - kFirstUnit] = p.second;
    m_mappedCount = int(std::count_if(std::begin(m_map), std::end(m_map), [](char16_t c) { return c != 0; }));

    m_phrases.reserve(std::size(kInterfacePhrases));
    for (const PhrasePair& p : kInterfacePhrases)
        m_phrases.push_back({QString::fromUtf16(p.simplified), QString::fromUtf16(p.traditional)});
    // The generator already sorts; keep the rule here too so a hand-edited table cannot break it.
    std::stable_sort(m_phrases.begin(), m_phrases.end(),
        [](const Phrase& a, const Phrase& b) { return a.simplified.size() > b.simplified.size(); });
    g_built.store(true, std::memory_order_release);
}

} // namespace tavo
