/*
 * Stores each change first and signals it afterwards, so a slot that reads the state back finds
 * the new value. The setters return early on an equal value, which spares repaints while the
 * pointer rests on one row.
 */
#include "market/boards/board_view_state.h"

namespace tavo {

BoardViewState::BoardViewState(QObject* parent) : QObject(parent) {}

void BoardViewState::setTabIndex(int index)
{
    if (index == m_tabIndex)
        return;
    m_tabIndex = index;
    // Cleared before tabIndexChanged, whose slots therefore find no row selected.
    setSelectedCode(std::nullopt);
    Q_EMIT tabIndexChanged(index);
}

void BoardViewState::setSelectedCode(const std::optional<QString>& code)
{
    if (code == m_selected)
        return;
    // Read before the overwrite, as the old row needs repainting too.
    const QString before = m_selected.value_or(QString());
    m_selected = code;
    Q_EMIT selectionChanged(before, code.value_or(QString()));
}

void BoardViewState::setHoveredCode(const std::optional<QString>& code)
{
    if (code == m_hovered)
        return;
    const QString before = m_hovered.value_or(QString());
    m_hovered = code;
    Q_EMIT hoverChanged(before, code.value_or(QString()));
}

void BoardViewState::toggleExpanded(const QString& code)
{
    if (!m_expanded.remove(code))
        m_expanded.insert(code);
    Q_EMIT expandedChanged(code);
}

} // namespace tavo
