#pragma once
// Simplified/traditional Chinese tables: the interface phrases with Taiwan wording, the words
// whose traditional form depends on the word (taken from OpenCC's dictionaries) and the
// character map (OpenCC's first choice, then the hand-kept overrides). Built once, on first use,
// and kept for the life of the process; safe to read from any thread.
#include <QString>
#include <vector>

namespace tavo {

class ChineseTables {
public:
    static constexpr char16_t kFirstUnit = 0x4E00;
    static constexpr char16_t kLastUnit = 0x9FFF;

    struct Phrase {
        QString simplified;
        QString traditional;
    };

    static const ChineseTables& get();
    // True once get() has built the tables (conversion of non-Chinese text never does).
    static bool isBuilt();

    // The traditional form of a simplified code unit; the unit itself when it has none.
    char16_t traditionalOf(char16_t unit) const
    {
        if (unit < kFirstUnit || unit > kLastUnit)
            return unit;
        const char16_t t = m_map[unit - kFirstUnit];
        return t ? t : unit;
    }
    int mappedCount() const { return m_mappedCount; }

    // Longest phrase first (equal lengths in the generated order).
    const std::vector<Phrase>& interfacePhrases() const { return m_phrases; }

    // The longest word at the start of `units` (at most `size` units long, at least two): its
    // length, with its traditional form (of the same length) in `traditional`; 0 when none.
    int longestWordAt(const char16_t* units, qsizetype size, const char16_t** traditional) const;
    int wordCount() const;

    // Whether a code unit is used by the traditional side of a character pair, a word or an
    // interface phrase: a simplified unit that is not may never remain in converted text.
    std::vector<bool> traditionalUnits() const;

private:
    ChineseTables();

    char16_t m_map[kLastUnit - kFirstUnit + 1] = {};
    std::vector<quint64> m_wordStarts; // 65536 bits: does a word begin with this unit
    // Open addressing over the words' first two units: index + 1 of their run, 0 for none.
    std::vector<quint32> m_runSlots;
    int m_mappedCount = 0;
    std::vector<Phrase> m_phrases;
};

} // namespace tavo
