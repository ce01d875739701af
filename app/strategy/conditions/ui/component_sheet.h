#pragma once
// The component sheet "选择要添加的组件": one block to append to a condition row. The same
// categories, palette, offsets and token rules as the free assembly, but the first pick closes the
// sheet with that one token: a chip or an indicator row (with the light haptic), or a typed
// number by "添加数值" (without one). A text that is not a number keeps the sheet open.
#include "strategy/conditions/ui/picker_sheet.h"
#include "strategy/model/condition_token.h"

namespace tavo {

class BlockPalette;
class SheetHeader;

class ComponentSheet : public PickerSheetContent {
    Q_OBJECT
public:
    static constexpr PickerSheetSize kSize{560, 0.78};

    explicit ComponentSheet(const PickerContext& context, QWidget* parent = nullptr);

    SheetHeader* header() const { return m_header; }
    BlockPalette* palette() const { return m_palette; }

    void refresh() override {}

Q_SIGNALS:
    void chosen(const ConditionToken& token);
    // What the sheet shows moved (another category).
    void contentChanged();

private:
    SheetHeader* m_header;
    BlockPalette* m_palette;
};

} // namespace tavo
