#pragma once
// How positions of the screening sidebar map to the main shell's page slots. The sidebar numbers
// its entries from 0 in display order: the four built-in strategies, the custom group (one entry
// per pinned strategy, or the single "add" entry when none is pinned), then the watchlist and
// the simulated portfolio.
#include <QList>
#include <cstdint>
#include <optional>

namespace tavo {

namespace SidebarIndex {

inline constexpr int kCustomSlot = 4;
inline constexpr int kWatchlistSlot = 5;
inline constexpr int kPortfolioSlot = 6;

// Entries of the custom group: the pinned count, or 1 for the "add" entry.
int customEntryCount(int pinnedCount);

// The highlighted entry for the shown slot; −1 for none (the "add" entry is never highlighted).
// On the custom slot: the selected strategy's entry when it is pinned, else none.
int selectedIndex(int pageSlot, const QList<std::int64_t>& pinnedSids, std::optional<std::int64_t> selectedSid);

struct Choice {
    enum Kind { Slot, PinnedStrategy, ManagePinned, Nothing };
    Kind kind = Nothing;
    int slot = -1;        // Slot
    int pinnedIndex = -1; // PinnedStrategy: position among the pinned strategies
};
// What a tap on the entry at `index` does.
Choice choiceFor(int index, int pinnedCount);

} // namespace SidebarIndex

} // namespace tavo
