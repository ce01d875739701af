/*
 * Translates both ways between page slots and flat sidebar positions. Both directions size the
 * custom group with customEntryCount(), so they agree on where the last two entries sit.
 */
#include "shell/sidebar_index.h"

namespace tavo::SidebarIndex {

int customEntryCount(int pinnedCount)
{
    return pinnedCount > 0 ? pinnedCount : 1;
}

int selectedIndex(int pageSlot, const QList<std::int64_t>& pinnedSids, std::optional<std::int64_t> selectedSid)
{
    const int n = customEntryCount(int(pinnedSids.size()));
    if (pageSlot >= 0 && pageSlot < kCustomSlot)
        return pageSlot;
    if (pageSlot == kCustomSlot) {
        if (pinnedSids.isEmpty())
            return -1;
        // A strategy that is not pinned has no entry to light up.
        const qsizetype at = selectedSid ? pinnedSids.indexOf(*selectedSid) : -1;
        // With pinned ids 7, 9 and 12 and 9 selected, at is 1 and entry 5 lights up.
        return at >= 0 ? kCustomSlot + int(at) : -1;
    }
    if (pageSlot == kWatchlistSlot)
        return kCustomSlot + n;
    if (pageSlot == kPortfolioSlot)
        return kCustomSlot + n + 1;
    return -1;
}

Choice choiceFor(int index, int pinnedCount)
{
    const int n = customEntryCount(pinnedCount);
    if (index >= 0 && index < kCustomSlot)
        return {Choice::Slot, index, -1};
    if (index >= kCustomSlot && index < kCustomSlot + n) {
        if (pinnedCount > 0)
            return {Choice::PinnedStrategy, -1, index - kCustomSlot};
        return {Choice::ManagePinned, -1, -1};
    }
    // Three pinned strategies take entries 4 to 6, so 7 is the watchlist and 8 the portfolio; with
    // none pinned these are 5 and 6.
    if (index == kCustomSlot + n)
        return {Choice::Slot, kWatchlistSlot, -1};
    if (index == kCustomSlot + n + 1)
        return {Choice::Slot, kPortfolioSlot, -1};
    return {};
}

} // namespace tavo::SidebarIndex
