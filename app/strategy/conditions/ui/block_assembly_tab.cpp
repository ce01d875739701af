/*
 * Holds the row of tokens being assembled and turns it into a condition leaf on confirm. Palette
 * picks and the box's remove, clear and move requests arrive as signals, change m_blocks and end
 * in showBlocks, which hands the whole list back to the box and then updates the confirm button.
 * The box asks for changes; m_blocks is the list that counts.
 */
#include "strategy/conditions/ui/block_assembly_tab.h"

#include "platform/haptics.h"
#include "strategy/conditions/assembled_blocks.h"
#include "strategy/conditions/ui/block_palette.h"
#include "strategy/conditions/ui/selected_blocks_box.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

BlockAssemblyTab::BlockAssemblyTab(const PickerContext& context, QWidget* parent)
    : QWidget(parent), m_accent(context.accentColor), m_dark(context.isDark)
{
    setObjectName(QStringLiteral("blockAssembly"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    m_box = new SelectedBlocksBox(context, this);
    connect(m_box, &SelectedBlocksBox::removeRequested, this, &BlockAssemblyTab::removeBlock);
    connect(m_box, &SelectedBlocksBox::clearRequested, this, &BlockAssemblyTab::clearBlocks);
    connect(m_box, &SelectedBlocksBox::moveRequested, this, &BlockAssemblyTab::moveBlockTo);
    connect(m_box, &SelectedBlocksBox::dragStarted, this, [] { hapticSelectionClick(); });
    // showBlocks emits nothing itself, so a change of the blocks is announced only through the
    // box's chipsChanged.
    connect(m_box, &SelectedBlocksBox::chipsChanged, this, &BlockAssemblyTab::contentChanged);
    col->addWidget(m_box);

    m_palette = new BlockPalette(context, BlockPalette::Mode::Assembly, this);
    connect(m_palette, &BlockPalette::tokenPicked, this, &BlockAssemblyTab::addBlock);
    // Constants take the same slot as other tokens, so here they get the light haptic too.
    connect(m_palette, &BlockPalette::constantPicked, this, &BlockAssemblyTab::addBlock);
    connect(m_palette, &BlockPalette::contentChanged, this, &BlockAssemblyTab::contentChanged);
    col->addWidget(m_palette, 1);

    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("assembleConfirm"));
    // In a dialog, Enter pressed in another field can click an auto-default button; with this off,
    // Enter in the palette's constant field does not confirm the row.
    m_confirm->setAutoDefault(false);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setFixedHeight(46);
    connect(m_confirm, &QPushButton::clicked, this, &BlockAssemblyTab::confirm);
    col->addWidget(m_confirm);

    // Comes last because refresh() writes to m_confirm, which has no value until it is created
    // above.
    RefreshHub::instance().add(this, this);
    refresh();
}

void BlockAssemblyTab::addBlock(const ConditionToken& token)
{
    hapticLightImpact();
    m_blocks.append(token);
    showBlocks();
}

void BlockAssemblyTab::removeBlock(int index)
{
    // Checked before the haptic, so an index with no block gives no feedback: with three blocks 0
    // to 2 pass and 3 is dropped.
    if (index < 0 || index >= m_blocks.size())
        return;
    hapticLightImpact();
    m_blocks.removeAt(index);
    showBlocks();
}

void BlockAssemblyTab::clearBlocks()
{
    hapticLightImpact();
    m_blocks.clear();
    showBlocks();
}

void BlockAssemblyTab::moveBlockTo(int from, int to)
{
    // When moveBlock returns false, neither the haptic nor the redraw follows.
    if (!moveBlock(m_blocks, from, to))
        return;
    hapticSelectionClick();
    showBlocks();
}

void BlockAssemblyTab::confirm()
{
    if (m_blocks.isEmpty())
        return;
    hapticMediumImpact();
    QList<ConditionToken> tokens;
    // The leaf is built from copies and m_blocks is not cleared, so a second confirm makes another
    // leaf with an id of its own.
    for (const ConditionToken& t : m_blocks)
        tokens << copyToken(t);
    Q_EMIT confirmed(ConditionLeaf::create(newConditionId(), std::move(tokens)));
}

void BlockAssemblyTab::showBlocks()
{
    m_box->setBlocks(m_blocks);
    refresh();
}

// Also runs after every block change, so the button's text, icon and enabled state follow
// m_blocks. The accent and the dark flag were taken at construction and stay as they were.
void BlockAssemblyTab::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool any = !m_blocks.isEmpty();
    m_confirm->setEnabled(any);
    m_confirm->setText(assembleConfirmText(int(m_blocks.size())));
    m_confirm->setIcon(any ? materialIcon("check_circle", QColor(Qt::white)) : QIcon());
    m_confirm->setIconSize(QSize(18, 18));
    m_confirm->setFont(t.bodyFont(15, 700));
    const PickerPalette c = PickerPalette::of(m_dark);
    // HexArgb keeps the alpha of the disabled fill: in dark mode it becomes #16ffffff, where a
    // plain name() would give an opaque #ffffff.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; }"
                                            "QPushButton:hover { background: %2; }"
                                            "QPushButton:pressed { background: %3; }"
                                            "QPushButton:disabled { background: %4; color: %5; }")
                                 .arg(m_accent.name(), m_accent.lighter(110).name(), m_accent.darker(112).name(),
                                      (m_dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 18)).name(QColor::HexArgb),
                                      c.muted.name()));
}

} // namespace tavo
