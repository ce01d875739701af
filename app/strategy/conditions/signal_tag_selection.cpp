/*
 * Edits a tag mask so that it never becomes empty; toggle() goes through setTicked(), which holds
 * the rule.
 */
#include "strategy/conditions/signal_tag_selection.h"

#include "strategy/model/semantic_condition.h"

namespace tavo {

SignalTagSelection::SignalTagSelection(int mask, int shift)
    : m_mask(mask > 0 ? mask : 1), m_shift(shift)
{
}

void SignalTagSelection::toggle(int bit)
{
    setTicked(bit, !isTicked(bit));
}

bool SignalTagSelection::setTicked(int bit, bool ticked)
{
    // Asking for the state a bit already has reports no change.
    if (bit <= 0 || ticked == isTicked(bit))
        return false;
    const int next = ticked ? (m_mask | bit) : (m_mask & ~bit);
    // With mask 4, unticking 4 would leave 0, so it is refused.
    if (next == 0)
        return false; // at least one tag stays chosen
    m_mask = next;
    return true;
}

SignalTagChoice SignalTagSelection::choice() const
{
    return SignalTagChoice{m_mask, signalTagMaskLabel(m_mask), m_shift};
}

} // namespace tavo
