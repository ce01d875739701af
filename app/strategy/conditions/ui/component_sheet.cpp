/*
 * Puts a palette under a header and passes its picks on as one chosen signal, whether they are
 * components or numbers. The header's close request becomes the dismissRequested of the base
 * class.
 */
#include "strategy/conditions/ui/component_sheet.h"

#include "platform/haptics.h"
#include "strategy/conditions/ui/block_palette.h"
#include "strategy/conditions/ui/sheet_header.h"

#include <QVBoxLayout>

namespace tavo {

ComponentSheet::ComponentSheet(const PickerContext& context, QWidget* parent)
    : PickerSheetContent(context, kSize, true, parent)
{
    setObjectName(QStringLiteral("ComponentSheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_header = new SheetHeader(QStringLiteral("选择要添加的组件"), context.isDark, this);
    connect(m_header, &SheetHeader::closeRequested, this, &PickerSheetContent::dismissRequested);
    col->addWidget(m_header);

    // The palette registers itself with the RefreshHub, so the sheet's own refresh() can stay
    // empty.
    m_palette = new BlockPalette(context, BlockPalette::Mode::Sheet, this);
    connect(m_palette, &BlockPalette::tokenPicked, this, [this](const ConditionToken& token) {
        // Played before the signal, since a receiver of chosen may close the sheet.
        hapticLightImpact();
        Q_EMIT chosen(token);
    });
    // The typed number closes the sheet without a haptic of its own.
    connect(m_palette, &BlockPalette::constantPicked, this, &ComponentSheet::chosen);
    connect(m_palette, &BlockPalette::contentChanged, this, &ComponentSheet::contentChanged);
    col->addWidget(m_palette, 1);
}

} // namespace tavo
