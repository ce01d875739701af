/*
 * Shows the assembled blocks as chips and turns mouse and key events on them into requests,
 * without changing the list itself. The owner answers a request by calling setBlocks, which throws
 * the chips away and builds new ones. An event filter on the chips records a press and starts the
 * hold timer; if the timer runs out, startDrag creates the ghost, moves go through updateDrag, and
 * the release ends the drag and asks for the move. The press record, the drag flag and the chip
 * indices belong together, so they are reset whenever the blocks are replaced or the box is
 * hidden.
 */
#include "strategy/conditions/ui/selected_blocks_box.h"

#include "strategy/conditions/assembled_blocks.h"
#include "strategy/conditions/ui/assembled_block_chip.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/wrap_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {
constexpr int kBoxPad = 12;
constexpr int kChipGap = 8;
// The body shows three lines of chips at most, then scrolls.
constexpr int kBodyMaxHeight = 3 * 30 + 2 * kChipGap;
} // namespace

SelectedBlocksBox::SelectedBlocksBox(const PickerContext& context, QWidget* parent)
    : QWidget(parent), m_accent(context.accentColor), m_dark(context.isDark), m_colors(PickerPalette::of(context.isDark))
{
    setObjectName(QStringLiteral("selectedBlocks"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(kBoxPad, 10, kBoxPad, kBoxPad);
    col->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("selectedBlocksHeading"));
    m_heading->setWordWrap(true);
    head->addWidget(m_heading, 1);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("selectedBlocksClear"));
    // Keeps Enter in a surrounding dialog from pressing this button.
    m_clear->setAutoDefault(false);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFlat(true);
    connect(m_clear, &QPushButton::clicked, this, &SelectedBlocksBox::clearRequested);
    head->addWidget(m_clear, 0, Qt::AlignVCenter);
    col->addLayout(head);

    m_example = new QLabel(this);
    m_example->setObjectName(QStringLiteral("selectedBlocksExample"));
    m_example->setTextFormat(Qt::PlainText); // keeps the double blanks between the examples
    m_example->setWordWrap(true);
    col->addWidget(m_example);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("selectedBlocksScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipHost = new QWidget;
    m_chipHost->setObjectName(QStringLiteral("selectedBlocksChips"));
    m_wrap = new WrapLayout(m_chipHost, kChipGap, kChipGap);
    m_wrap->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes ownership of the host, which was created without a parent.
    m_scroll->setWidget(m_chipHost);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#selectedBlocksChips { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(m_scroll);

    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    connect(&m_hold, &QTimer::timeout, this, &SelectedBlocksBox::startDrag);

    RefreshHub::instance().add(this, this);
    // Comes last, since it reaches refresh, which uses the labels, button, scroll area and wrap
    // layout made above.
    setBlocks({});
}

void SelectedBlocksBox::setBlocks(const QList<ConditionToken>& blocks)
{
    // The drag ends while m_chips still holds the chips it marked. The hold is stopped as well, or
    // its timeout could pick up a block by an index from the old list.
    if (m_dragging)
        endDrag();
    m_hold.stop();
    m_press = Press{};
    m_blocks = blocks;
    // Old chips go later: this may run from inside one of their own events.
    for (AssembledBlockChip* chip : m_chips) {
        // Without the filter, an old chip waiting for deletion no longer reports events here.
        chip->removeEventFilter(this);
        chip->hide();
        chip->deleteLater();
    }
    // takeAt hands the layout item to the caller. Deleting it frees the item alone; the chip
    // widget is freed by deleteLater above.
    while (QLayoutItem* item = m_wrap->takeAt(0))
        delete item;
    m_chips.clear();
    for (int i = 0; i < m_blocks.size(); ++i) {
        const ConditionToken& t = m_blocks.at(i);
        auto* chip = new AssembledBlockChip(t, blockKindColor(t.type, m_accent), m_accent, m_dark, false, m_chipHost);
        chip->setObjectName(QStringLiteral("assembledBlock%1").arg(i));
        chip->installEventFilter(this);
        // Shown now, not on the layout's next turn: the body's height counts it at once.
        chip->show();
        m_wrap->addWidget(chip);
        m_chips.append(chip);
    }
    // The order matters: refresh updates the chips' texts and the visible parts, fitBody then
    // measures, and listeners hear of the new chips last.
    refresh();
    fitBody();
    Q_EMIT chipsChanged();
}

QColor SelectedBlocksBox::outlineColor() const
{
    return m_blocks.isEmpty() ? m_colors.outline : withOpacity(m_accent, 0.4);
}

// Switches between the two looks of the box: empty shows the muted heading and the example,
// otherwise the clear button and the chips appear. Texts, fonts and colours are all set anew, so
// it can be called at any time after construction.
void SelectedBlocksBox::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool empty = m_blocks.isEmpty();
    m_heading->setText(assembledBlocksHeading(int(m_blocks.size())));
    m_heading->setFont(t.bodyFont(13, empty ? 500 : 600));
    m_heading->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg((empty ? m_colors.muted : m_colors.text).name()));
    m_clear->setText(localizeText(QStringLiteral("清空")));
    m_clear->setFont(t.bodyFont(13, 600));
    // The hover and pressed tints need HexArgb; the plain colour name would drop their opacity and
    // paint them solid.
    m_clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 2px 8px;"
                                          " border-radius: 8px; }"
                                          "QPushButton:hover { background: %2; }"
                                          "QPushButton:pressed { background: %3; }")
                               .arg(m_accent.name(), withOpacity(m_accent, 0.10).name(QColor::HexArgb),
                                    withOpacity(m_accent, 0.18).name(QColor::HexArgb)));
    m_clear->setVisible(!empty);
    m_example->setText(localizeText(QStringLiteral("例如依次点选：[收盘价]  [>=]  [MA20]  或  [倍量]  [==]  [2]")));
    m_example->setFont(t.bodyFont(12));
    m_example->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_colors.muted.name()));
    m_example->setVisible(empty);
    m_scroll->setVisible(!empty);
    for (AssembledBlockChip* chip : m_chips)
        chip->refreshText();
    update();
}

// Sets the height of the chip area from the lines the chips need at the current width. A box 324
// wide leaves 300 inside; a wanted height of 144 is cut to 106, which is 3 * 30 + 2 * 8, and the
// rest scrolls. The lower bound is one chip's height.
void SelectedBlocksBox::fitBody()
{
    if (m_blocks.isEmpty())
        return;
    // The body takes the box's inner width (the scroll area's own may be stale while hidden);
    // past three lines it scrolls, and its bar takes room of its own.
    const int inner = std::max(1, width() - 2 * kBoxPad);
    int wanted = m_wrap->heightForWidth(inner);
    if (wanted > kBodyMaxHeight)
        wanted = kBodyMaxHeight;
    m_scroll->setFixedHeight(std::max(wanted, AssembledBlockChip::kHeight));
}

void SelectedBlocksBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitBody();
}

void SelectedBlocksBox::hideEvent(QHideEvent* event)
{
    // A drag does not outlive the box being shown (the tab switched, the sheet closed).
    m_hold.stop();
    if (m_dragging)
        endDrag();
    m_press = Press{};
    QWidget::hideEvent(event);
}

void SelectedBlocksBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(m_blocks.isEmpty() ? m_colors.subtleFill : withOpacity(m_accent, m_dark ? 0.06 : 0.035));
    p.setPen(QPen(outlineColor(), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Works in global coordinates, as the pointer and the chips are measured from different widgets.
// The chip at except is skipped, so a block is not its own drop target; -1 means no other chip is
// there.
int SelectedBlocksBox::chipAt(const QPoint& global, int except) const
{
    for (int i = 0; i < m_chips.size(); ++i) {
        if (i == except)
            continue;
        const AssembledBlockChip* chip = m_chips.at(i);
        if (chip->isVisible() && QRect(chip->mapToGlobal(QPoint(0, 0)), chip->size()).contains(global))
            return i;
    }
    return -1;
}

// Runs when the hold timer fires. The index is checked because the press may have gone by then.
void SelectedBlocksBox::startDrag()
{
    if (m_press.index < 0 || m_press.index >= m_chips.size())
        return;
    m_dragging = true;
    AssembledBlockChip* chip = m_chips.at(m_press.index);
    chip->setDragSource(true);
    const ConditionToken& t = m_blocks.at(m_press.index);
    // The ghost is a child of the window, not of the chip host, so the scroll area does not clip
    // it when it is carried outside.
    m_ghost = new AssembledBlockChip(t, blockKindColor(t.type, m_accent), m_accent, m_dark, true, window());
    m_ghost->setObjectName(QStringLiteral("assembledBlockGhost"));
    m_ghost->resize(chip->width(), chip->height() + 2);
    m_ghost->show();
    m_ghost->raise();
    // The pointer may have drifted a little during the hold, so the ghost starts at the last known
    // position, not at the press.
    updateDrag(m_lastGlobal);
    Q_EMIT dragStarted(m_press.index);
}

void SelectedBlocksBox::updateDrag(const QPoint& global)
{
    m_lastGlobal = global;
    // Keeps the ghost under the pointer at the spot where the chip was taken: pointer at (200,
    // 100) in the window and offset (12, 8) put its top left at (188, 92).
    if (m_ghost)
        m_ghost->move(m_ghost->parentWidget()->mapFromGlobal(global) - m_press.offset);
    m_target = chipAt(global, m_press.index);
    // With no target m_target is -1, which equals no index, so this also clears the earlier mark.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setDropTarget(i == m_target);
}

// Undoes what startDrag and updateDrag set up, but leaves m_press to the caller. Deleting a null
// ghost does nothing, so it may run without one.
void SelectedBlocksBox::endDrag()
{
    m_dragging = false;
    m_target = -1;
    delete m_ghost;
    m_ghost = nullptr;
    for (AssembledBlockChip* chip : m_chips) {
        chip->setDragSource(false);
        chip->setDropTarget(false);
    }
}

// Handles events of the current chips only. Qt sends moves and the release to the widget that took
// the press, so during a drag the watched chip remains the source even when the pointer is over
// another one.
bool SelectedBlocksBox::eventFilter(QObject* watched, QEvent* event)
{
    auto* chip = qobject_cast<AssembledBlockChip*>(watched);
    const int index = chip ? int(m_chips.indexOf(chip)) : -1;
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a quick pair as a double click; handling it alike lets two
    // fast clicks on close marks both count.
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        m_press.index = index;
        m_press.global = e->globalPosition().toPoint();
        m_press.offset = e->position().toPoint();
        m_press.onClose = chip->closeRect().contains(e->position().toPoint());
        m_lastGlobal = m_press.global;
        // A press on the close mark starts no hold, so it cannot turn into a drag.
        if (!m_press.onClose)
            m_hold.start();
        chip->setFocus(Qt::MouseFocusReason);
        e->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_press.index < 0)
            return false; // hover: the chip follows the pointer over its close mark
        const QPoint global = e->globalPosition().toPoint();
        if (m_dragging) {
            updateDrag(global);
        } else {
            m_lastGlobal = global;
            // Moving off before the hold is up is not a long press.
            if (m_hold.isActive() && (global - m_press.global).manhattanLength() > QApplication::startDragDistance())
                m_hold.stop();
        }
        e->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || m_press.index < 0)
            return false;
        m_hold.stop();
        // The press is copied and cleared before any signal, because the owner may rebuild the
        // chips while handling it.
        const Press press = m_press;
        m_press = Press{};
        e->accept();
        if (m_dragging) {
            const int from = press.index;
            // The target is looked up afresh at the release point. Over empty space or the source
            // chip it is -1, and the drag ends without a move.
            const int to = chipAt(e->globalPosition().toPoint(), from);
            endDrag();
            if (to >= 0)
                Q_EMIT moveRequested(from, to);
            return true;
        }
        // Press and release must both be on the same chip's close mark, so sliding off it cancels
        // the removal.
        if (press.onClose && press.index == index && chip->closeRect().contains(e->position().toPoint()))
            Q_EMIT removeRequested(index);
        return true;
    }
    case QEvent::KeyPress: {
        // From the keyboard: Delete removes the block, Ctrl+Left / Ctrl+Right move it.
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
            Q_EMIT removeRequested(index);
            return true;
        }
        if ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
            // From index 2, Ctrl+Left asks for a move to 1. At either end the target is out of
            // range and nothing moves, but the key is still consumed.
            const int to = index + (e->key() == Qt::Key_Left ? -1 : 1);
            if (to >= 0 && to < m_chips.size()) {
                Q_EMIT moveRequested(index, to);
                // The owner may have rebuilt the chips during the signal, so the size is checked
                // again and the focus goes to whichever chip now stands at the new place. Repeated
                // presses can thus carry a block along.
                if (to < m_chips.size())
                    m_chips.at(to)->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace tavo
