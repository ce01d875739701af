#pragma once
// "全部板块目录": the bordered chip in the accent colour that opens the sector panorama directory at
// the level its owner filters by.
#include "market/ui/board_choice_chip.h"

#include <functional>

namespace tavo {

class ThemeDirectoryChip : public BoardChoiceChip {
    Q_OBJECT
public:
    // level: the level filter the directory starts at; "all" when none is given.
    explicit ThemeDirectoryChip(std::function<QString()> level = {}, QWidget* parent = nullptr);
    void refresh() override;

private:
    std::function<QString()> m_level;
};

} // namespace tavo
