/*
 * Applies an ordered list of phrase replacements to a text while searching only for phrases that
 * could be present. The constructor builds a bitmap and a sorted index of first code units. apply
 * gathers candidate pairs through addCandidates, runs them in list order, and after a replacement
 * adds the later pairs that its new text may have made possible.
 */
#include "text/phrase_replacer.h"

#include <algorithm>

namespace tavo {

PhraseReplacer::PhraseReplacer(QList<Pair> orderedPairs)
{
    m_pairs.reserve(orderedPairs.size());
    for (auto& p : orderedPairs) {
        if (!p.first.isEmpty())
            m_pairs.push_back(std::move(p));
    }
    if (m_pairs.isEmpty())
        return;
    m_firstUnitBits.assign(65536 / 64, 0);
    for (int i = 0; i < m_pairs.size(); ++i) {
        const char16_t u = m_pairs[i].first.at(0).unicode();
        // One bit per UTF-16 unit: 0x4E2D (20013) sets bit 45 of word 312.
        m_firstUnitBits[u >> 6] |= quint64(1) << (u & 63);
        auto it = std::lower_bound(m_byFirstUnit.begin(), m_byFirstUnit.end(), u,
            [](const auto& e, char16_t key) { return e.first < key; });
        if (it == m_byFirstUnit.end() || it->first != u)
            it = m_byFirstUnit.insert(it, {u, {}});
        it->second.push_back(i);
    }
}

void PhraseReplacer::addCandidates(QStringView units, int after, std::vector<int>& out) const
{
    for (QChar c : units) {
        const char16_t u = c.unicode();
        if (!(m_firstUnitBits[u >> 6] & (quint64(1) << (u & 63))))
            continue;
        // A set bit guarantees an entry, so the result needs no check against end().
        auto it = std::lower_bound(m_byFirstUnit.begin(), m_byFirstUnit.end(), u,
            [](const auto& e, char16_t key) { return e.first < key; });
        for (int index : it->second) {
            if (index > after)
                out.push_back(index);
        }
    }
}

QString PhraseReplacer::apply(const QString& text) const
{
    // Without pairs the bitmap has no words, so addCandidates must not be reached.
    if (m_pairs.isEmpty() || text.isEmpty())
        return text;

    // A phrase can only be present at its turn if its first unit is in the original text or in
    // a replacement made before it, so those pairs are the only ones worth a search.
    std::vector<int> candidates;
    addCandidates(text, -1, candidates);
    if (candidates.empty())
        return text;
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    QString result = text;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const int index = candidates[k];
        const Pair& pair = m_pairs[index];
        if (!result.contains(pair.first))
            continue;
        result.replace(pair.first, pair.second);
        const std::size_t before = candidates.size();
        // Only pairs after index may join; earlier ones have had their turn, and a replacement
        // that holds its own phrase is not searched again.
        addCandidates(pair.second, index, candidates);
        if (candidates.size() != before) {
            // Entries up to k are done and stay put. With {1, 4} at k = 0, adding 4 and 3 leaves
            // the tail 4, 4, 3, which becomes 3, 4.
            std::sort(candidates.begin() + k + 1, candidates.end());
            candidates.erase(std::unique(candidates.begin() + k + 1, candidates.end()), candidates.end());
        }
    }
    return result;
}

} // namespace tavo
