#pragma once
// The selection of a SelectableList, owned by the page that shows the list (the list never
// deletes it). The page reads the selected index and the reselect count and can select a row.
#include "base/value_notifier.h"

namespace tavo {

class SelectableListController : public ChangeNotifier {
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    int selectedIndex() const { return m_selectedIndex; }
    int reselectCount() const { return m_reselectCount; }
    bool selectedFromOutside() const { return m_selectedFromOutside; }

    // A selection made by the page: the list scrolls the row into view once it hears of it.
    void select(int index);
    // The already selected row was chosen again.
    void reselect();

    // For the list: sets the index (listeners notified when it changed) without the
    // from-outside flag.
    void setSelectedIndex(int index);
    // For the list, after it has scrolled to the row; notifies nobody.
    void clearSelectedFromOutside() { m_selectedFromOutside = false; }

private:
    int m_selectedIndex = 0;
    int m_reselectCount = 0;
    bool m_selectedFromOutside = false;
};

} // namespace tavo
