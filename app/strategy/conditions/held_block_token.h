#pragma once
// A block as an open dialog holds it. Tokens are values in their row, so a dialog keeps the row,
// the block's place and the token as it last saw or wrote it; it writes only while the row still
// holds that very token there. A block moved, removed or changed by something else meanwhile is
// left alone, and the dialog's later taps change nothing.
#include "strategy/model/condition_node.h"

#include <functional>

namespace tavo {

class HeldBlockToken {
public:
    HeldBlockToken() = default;
    HeldBlockToken(ConditionLeafPtr row, int index);

    const ConditionLeafPtr& row() const { return m_row; }
    int index() const { return m_index; }
    // The token as last seen or written (what the dialog shows).
    const ConditionToken& token() const { return m_token; }
    // The row still holds that token at its place.
    bool isCurrent() const;

    // Changes the row's token and keeps the result; false (nothing written) when it is not current.
    bool write(const std::function<void(ConditionToken&)>& change);
    // Takes the block out of its row; false when it is not current.
    bool remove();

private:
    ConditionLeafPtr m_row;
    int m_index = -1;
    ConditionToken m_token;
};

} // namespace tavo
