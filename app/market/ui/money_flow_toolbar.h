#pragma once
// The toolbar of the money-flow tab, one row that scrolls sideways when the window is narrow: the
// tab's title and, at its end, the chip that opens the sector panorama directory.
#include "widgets/ui/arrow_scroll_strip.h"

#include <functional>

class QLabel;

namespace tavo {

class ThemeDirectoryChip;

class MoneyFlowToolbar : public ArrowScrollStrip {
    Q_OBJECT
public:
    // level: the tab's level filter, handed to the directory ("all" when none is given).
    explicit MoneyFlowToolbar(std::function<QString()> level = {}, QWidget* parent = nullptr);
    ThemeDirectoryChip* directoryChip() const { return m_directory; }
    // Puts a control of the tab between the title and the directory chip.
    void insertControl(QWidget* control);
    void refresh() override;

private:
    QLabel* m_icon;
    QLabel* m_title;
    ThemeDirectoryChip* m_directory;
};

} // namespace tavo
