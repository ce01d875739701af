#pragma once
// The free-assembly tab of the add-condition dialog: the blocks assembled so far, the palette they
// come from, and the confirm button that turns them into a new condition. Every block added,
// removed or cleared plays the light haptic; picking up and dropping a block the selection click;
// confirming the medium one. The row's grammar is not checked here: the editor reports a row
// that does not read as a condition when the strategy is validated.
#include "base/refresh_hub.h"
#include "strategy/conditions/ui/picker_sheet.h"
#include "strategy/model/condition_node.h"

#include <QWidget>

class QPushButton;

namespace tavo {

class BlockPalette;
class SelectedBlocksBox;

class BlockAssemblyTab : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit BlockAssemblyTab(const PickerContext& context, QWidget* parent = nullptr);

    const QList<ConditionToken>& blocks() const { return m_blocks; }
    SelectedBlocksBox* blocksBox() const { return m_box; }
    BlockPalette* palette() const { return m_palette; }
    QPushButton* confirmButton() const { return m_confirm; }

    void addBlock(const ConditionToken& token);
    void removeBlock(int index);
    void clearBlocks();
    void moveBlockTo(int from, int to);
    // The new leaf ("cond_" and a fresh id, copies of the blocks); nothing with no blocks.
    void confirm();

    void refresh() override;

Q_SIGNALS:
    void confirmed(const ConditionLeafPtr& leaf);
    // What the tab shows moved (blocks, category).
    void contentChanged();

private:
    void showBlocks();

    QColor m_accent;
    bool m_dark;
    QList<ConditionToken> m_blocks;
    SelectedBlocksBox* m_box;
    BlockPalette* m_palette;
    QPushButton* m_confirm;
};

} // namespace tavo
