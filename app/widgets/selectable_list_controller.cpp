/*
 * Stores each change before notifying, so listeners read the new state. select notifies even when
 * the index stays the same; setSelectedIndex does not.
 */
#include "widgets/selectable_list_controller.h"

namespace tavo {

void SelectableListController::select(int index)
{
    m_selectedIndex = index;
    m_selectedFromOutside = true;
    notifyListeners();
}

void SelectableListController::reselect()
{
    ++m_reselectCount;
    notifyListeners();
}

void SelectableListController::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    notifyListeners();
}

} // namespace tavo
