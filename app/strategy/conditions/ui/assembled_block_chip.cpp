/*
 * Draws one assembled block as a pill with a close mark, in a normal and a ghost form. The label
 * is worked out from the token by refreshText() and sets the width through sizeHint(). Drag and
 * drop states are set from outside and change only the look and the cursor. The chip itself tracks
 * just whether the pointer is over the close area.
 */
#include "strategy/conditions/ui/assembled_block_chip.h"
#include "widgets/ui/material_icon.h"

#include "strategy/conditions/assembled_blocks.h"
#include "strategy/conditions/ui/palette_block_button.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavo {

namespace {
constexpr int kChipPadLeft = 12;
// Shared by sizeHint(), closeRect() and the painting, so the text, the click area and the mark
// keep clear of each other.
constexpr int kChipCloseRoom = 26;
} // namespace

AssembledBlockChip::AssembledBlockChip(const ConditionToken& token, QColor kind, QColor accent, bool dark, bool ghost,
                                       QWidget* parent)
    : QWidget(parent), m_token(token), m_kind(kind), m_accent(accent), m_dark(dark), m_ghost(ghost)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(ghost ? Qt::NoFocus : Qt::TabFocus);
    // Without tracking, move events would come only with a button held, and the close mark could
    // not react to hovering.
    setMouseTracking(!ghost);
    // The ghost lies under the pointer, so mouse events must pass through it to what is below.
    if (ghost)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    else
        setCursor(Qt::OpenHandCursor);
    refreshText();
}

void AssembledBlockChip::refreshText()
{
    m_text = selectedBlockLabel(m_token);
    // The font is set before the geometry update because sizeHint() measures the text with it.
    setFont(ThemeTokens::current().bodyFont(13, 600));
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize AssembledBlockChip::sizeHint() const
{
    // A label 60 pixels wide gives 12 + 60 + 26 = 98.
    return QSize(kChipPadLeft + QFontMetrics(font()).horizontalAdvance(m_text) + kChipCloseRoom, kHeight);
}

QRect AssembledBlockChip::closeRect() const
{
    // Takes the full height of the right end, larger than the drawn circle, so it is easier to
    // hit.
    return QRect(width() - kChipCloseRoom, 0, kChipCloseRoom, height());
}

void AssembledBlockChip::setDragSource(bool source)
{
    if (source == m_dragSource)
        return;
    m_dragSource = source;
    setCursor(source ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    update();
}

void AssembledBlockChip::setDropTarget(bool target)
{
    if (target == m_dropTarget)
        return;
    m_dropTarget = target;
    update();
}

QColor AssembledBlockChip::fillColor() const
{
    return withOpacity(m_kind, m_ghost ? kBlockGhostFill : (m_dark ? 0.18 : 0.10));
}

QColor AssembledBlockChip::borderColor() const
{
    return m_dropTarget ? m_accent : withOpacity(m_kind, 0.45);
}

void AssembledBlockChip::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = closeRect().contains(event->position().toPoint());
    // Cursor and repaint change only when the pointer crosses the edge of the close area, not on
    // every move.
    if (over != m_closeHovered) {
        m_closeHovered = over;
        setCursor(over ? Qt::PointingHandCursor : (m_dragSource ? Qt::ClosedHandCursor : Qt::OpenHandCursor));
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void AssembledBlockChip::leaveEvent(QEvent* event)
{
    if (m_closeHovered) {
        m_closeHovered = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void AssembledBlockChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Applies to everything painted below, so a drag source fades as a whole.
    p.setOpacity(drawnOpacity());
    if (m_ghost) {
        // Lifted off the row.
        p.setPen(Qt::NoPen);
        // The shadow is drawn first, then an opaque base over it; the pill's fill is translucent
        // and would otherwise let the shadow and the row show through.
        p.setBrush(QColor(0, 0, 0, m_dark ? 90 : 36));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), 8, 8);
        p.setBrush(m_dark ? QColor::fromRgba(0xFF1E1E2E) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 8, 8);
    }
    BlockPillLook look = BlockPillLook::of(m_kind, m_dark);
    look.fillOpacity = fillColor().alphaF();
    look.border = borderColor();
    look.borderWidth = borderWidth();
    // The ghost's pill ends 2 pixels early, so at height 30 it covers 28 and the shadow shows
    // beneath.
    const QRectF pill = m_ghost ? QRectF(rect()).adjusted(0, 0, 0, -2) : QRectF(rect());
    paintBlockPill(p, pill, look);
    // The focus ring is left out while the chip is being dragged.
    if (hasFocus() && !m_dragSource) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(m_accent, 0.7), 1.2, Qt::DotLine));
        p.drawRoundedRect(pill.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
    }

    const QColor ink = blockPillInk(m_kind, m_dark);
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRectF(kChipPadLeft, pill.top(), width() - kChipPadLeft - kChipCloseRoom, pill.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_text);

    // The close mark: a small × in a circle that fills when pointed at.
    const QRectF mark(width() - kChipCloseRoom + 5, pill.center().y() - 7, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(m_kind, m_closeHovered ? 0.35 : 0.16));
    p.drawEllipse(mark);
    // The inset leaves a 10 pixel icon in the 14 pixel circle.
    paintMaterialIcon(p, mark.adjusted(2, 2, -2, -2), "close", m_closeHovered ? ink : withOpacity(ink, 0.8));
}

} // namespace tavo
