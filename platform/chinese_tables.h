#pragma once
// Simplified/traditional Chinese tables: the character map (one-to-one Unihan pairs turned
// around, then the hand-kept overrides) and the interface phrases with Taiwan wording.
// Built once, on first use, and kept for the life of the process; safe to read from any thread.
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

private:
    ChineseTables();

    char16_t m_map[kLastUnit - kFirstUnit + 1] = {};
    int m_mappedCount = 0;
    std::vector<Phrase> m_phrases;
};

} // namespace tavo
