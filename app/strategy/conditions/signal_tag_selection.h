#pragma once
// The working copy of the signal tag picker: a tag mask that always keeps at least one bit, and
// a day offset. Bits the tag table does not list stay in the mask untouched.
#include "strategy/conditions/condition_picker_results.h"

namespace tavo {

class SignalTagSelection {
public:
    // A mask of 0 or less starts as 1 (the first tag).
    SignalTagSelection(int mask, int shift);

    int mask() const { return m_mask; }
    int shift() const { return m_shift; }
    bool isTicked(int bit) const { return (m_mask & bit) != 0; }

    // Adds an unset bit; removes a set one unless it is the last bit of the mask.
    void toggle(int bit);
    // Ticks or unticks one bit by the same rule; true when the mask changed.
    bool setTicked(int bit, bool ticked);
    void setShift(int shift) { m_shift = shift; }

    // The mask, its label (the tag names joined by "/") and the offset.
    SignalTagChoice choice() const;

private:
    int m_mask;
    int m_shift;
};

} // namespace tavo
