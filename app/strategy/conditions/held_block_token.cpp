/*
 * Guards a dialog's edits to one block by comparing the row's token with a kept copy before each
 * change.
 */
#include "strategy/conditions/held_block_token.h"

namespace tavo {

HeldBlockToken::HeldBlockToken(ConditionLeafPtr row, int index) : m_row(std::move(row)), m_index(index)
{
    // A bad index drops the row, so isCurrent() stays false.
    if (m_row && m_index >= 0 && m_index < m_row->tokens.size())
        m_token = m_row->tokens.at(m_index);
    else
        m_row.reset();
}

bool HeldBlockToken::isCurrent() const
{
    return m_row && m_index >= 0 && m_index < m_row->tokens.size() && m_row->tokens.at(m_index) == m_token;
}

bool HeldBlockToken::write(const std::function<void(ConditionToken&)>& change)
{
    if (!isCurrent())
        return false;
    ConditionToken& t = m_row->tokens[m_index];
    change(t);
    // Without this new copy the dialog's next write would be refused.
    m_token = t;
    return true;
}

bool HeldBlockToken::remove()
{
    if (!isCurrent())
        return false;
    m_row->tokens.removeAt(m_index);
    m_row.reset();
    return true;
}

} // namespace tavo
