/*
 * Draws the tokens of a condition row as pills in one widget and turns mouse and key input into
 * requests. setBlocks reduces the tokens to text and colour, and arrange turns those into
 * rectangles that painting and hit testing both read, so the rectangles must be worked out again
 * whenever the texts, the font or the width change. A press on a block's body starts the hold
 * timer: if it runs out, startDrag takes over, while an earlier release counts as a click. The
 * widget does not reorder or delete blocks itself; it emits the request, and the shown row changes
 * only with the next setBlocks.
 */
#include "strategy/conditions/ui/row_block_list.h"

#include "platform/haptics.h"
#include "strategy/conditions/condition_row_model.h"
#include "strategy/conditions/ui/palette_block_button.h"
#include "strategy/conditions/ui/picker_sheet.h"
#include "widgets/ui/material_icon.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
constexpr double kPadLeft = 10;
constexpr double kPadRight = 10;
// Takes the place of kPadRight on a block with a close mark: the 14 px mark starts 3 px in, which
// leaves 5 px to the right edge.
constexpr double kCloseRoom = 22;
constexpr double kHintGap = 8;
// Used both to measure the hint in arrange and to draw it, so the text wraps at the same places
// and fits the height reserved for it.
constexpr int kHintFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

QFont blockFont()
{
    return ThemeTokens::current().bodyFont(13, 600);
}

QFont hintFont()
{
    return ThemeTokens::current().bodyFont(10);
}

QString hintSource()
{
    return QStringLiteral("提示：点击任意积木可修改参数，长按积木可拖动调整顺序");
}
} // namespace

RowBlockGhost::RowBlockGhost(const QString& text, const QColor& kind, bool dark, QWidget* parent)
    : QWidget(parent), m_text(text), m_kind(kind), m_dark(dark)
{
    setObjectName(QStringLiteral("rowBlockGhost"));
    // The ghost sits right under the pointer, so it must not take the mouse events that the list
    // needs to follow the drag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // There is no close mark on the ghost, so it can be narrower than the block it copies: a text
    // 40.3 wide gives ceil(10 + 40.3 + 10) = 61.
    const int w = int(std::ceil(kPadLeft + QFontMetricsF(blockFont()).horizontalAdvance(text) + kPadRight));
    // The two extra pixels of height hold the shadow; paintEvent takes them off again to get the
    // pill.
    resize(w, RowBlockList::kBlockHeight + 2);
}

QColor RowBlockGhost::fillColor() const
{
    return withOpacity(m_kind, kBlockGhostFill);
}

void RowBlockGhost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0, 0, 0, -2);
    // Lifted off the row: a shadow and an opaque base under the stronger tint.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, m_dark ? 90 : 36));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), 8, 8);
    // The pill's tint is translucent, so without this base the blocks beneath would show through
    // the ghost's text.
    p.setBrush(m_dark ? QColor::fromRgba(0xFF1E1E2E) : QColor(Qt::white));
    p.drawRoundedRect(pill, 8, 8);
    BlockPillLook look = BlockPillLook::of(m_kind, m_dark);
    look.fillOpacity = kBlockGhostFill;
    paintBlockPill(p, pill, look);
    p.setPen(blockPillInk(m_kind, m_dark));
    p.setFont(blockFont());
    p.drawText(pill.adjusted(kPadLeft, 0, -kPadRight, 0), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

RowBlockList::RowBlockList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rowBlocks"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, move events come only while a button is down, and the hover tint and
    // cursor would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the parent layout ask heightForWidth, since the number of lines depends on the width
    // given.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // One press can start one drag at most; the timer is armed again by the next press.
    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    connect(&m_hold, &QTimer::timeout, this, &RowBlockList::startDrag);
    RefreshHub::instance().add(this, this);
}

// Setting the same content again returns early and so leaves a running press or drag alone.
// Changed content cancels both without emitting a move, because their indexes refer to the old
// blocks.
void RowBlockList::setBlocks(const QList<ConditionToken>& tokens, bool dark, const QColor& accent)
{
    // Needs the whole row, so it is worked out before the loop and handed to the label of each
    // token.
    const bool hasOperator = std::any_of(tokens.cbegin(), tokens.cend(), [](const ConditionToken& t) { return t.type == TokenType::Operator; });
    QList<Block> blocks;
    blocks.reserve(tokens.size());
    for (const ConditionToken& t : tokens)
        blocks.append(Block{rowBlockLabel(t, hasOperator), rowBlockColor(t)});
    // An empty row equals the initial m_blocks, so the test on m_add makes sure a widget that has
    // never been laid out still gets its add chip.
    if (blocks == m_blocks && dark == m_dark && accent == m_accent && !m_add.isEmpty())
        return;
    if (m_dragging)
        endDrag();
    m_hold.stop();
    m_pressIndex = -1;
    // With an unchanged count the hovered index still names a block, so the hover survives an edit
    // of a text; otherwise it may point past the end and is dropped until the next mouse move.
    if (blocks.size() != m_blocks.size())
        m_hovered = -1;
    m_blocks = blocks;
    m_dark = dark;
    m_accent = accent;
    // Focus on the last of three blocks (2) moves to 1 when one is removed, and to the add chip
    // when none are left. The negative values -1 and kAddChip pass through untouched.
    if (m_focused >= int(m_blocks.size()))
        m_focused = m_blocks.isEmpty() ? kAddChip : int(m_blocks.size()) - 1;
    // Has to follow the assignment of m_blocks, whose texts and count decide the widths.
    arrange(width(), &m_rects, &m_add, &m_hint);
    updateGeometry();
    update();
}

// arrange fetches the fonts and the chip and hint texts anew, so their sizes may differ and the
// stored rectangles have to be replaced before the repaint.
void RowBlockList::refresh()
{
    arrange(width(), &m_rects, &m_add, &m_hint);
    updateGeometry();
    update();
}

QString RowBlockList::blockText(int i) const
{
    return i >= 0 && i < m_blocks.size() ? m_blocks.at(i).text : QString();
}

QColor RowBlockList::blockColor(int i) const
{
    return i >= 0 && i < m_blocks.size() ? m_blocks.at(i).color : QColor();
}

QRectF RowBlockList::blockRect(int i) const
{
    return i >= 0 && i < m_rects.size() ? m_rects.at(i) : QRectF();
}

// A lone block has no mark, so neither the mouse nor the Delete key can ask to remove the last
// one.
bool RowBlockList::hasCloseMark(int i) const
{
    return i >= 0 && i < m_blocks.size() && m_blocks.size() >= 2;
}

// The clickable area is the full height of the block and 22 wide, larger than the circle drawn in
// it. Without a mark the result is an empty rectangle, which contains no point, so callers can
// test it directly.
QRectF RowBlockList::closeRect(int i) const
{
    if (!hasCloseMark(i))
        return {};
    const QRectF r = blockRect(i);
    return QRectF(r.right() - kCloseRoom, r.top(), kCloseRoom, r.height());
}

QRectF RowBlockList::addChipRect() const
{
    return m_add;
}

QString RowBlockList::addChipText() const
{
    return localizeText(QStringLiteral("组件"));
}

QString RowBlockList::hintText() const
{
    return localizeText(hintSource());
}

double RowBlockList::blockWidth(const Block& b) const
{
    return kPadLeft + std::ceil(QFontMetricsF(blockFont()).horizontalAdvance(b.text)) + (m_blocks.size() >= 2 ? kCloseRoom : kPadRight);
}

// Fills lines from left to right. With 200 available and blocks of 73 and 90, the first lands at x
// 0, the second at 79, and a chip of 60 would end at 235, so it wraps to x 0, y 36; the hint then
// starts at 36 + 28 + 8 = 72. An output pointer may be null, which lets heightForWidth measure
// without touching the stored rectangles.
int RowBlockList::arrange(int width, QList<QRectF>* rects, QRectF* add, QRectF* hint) const
{
    if (rects)
        rects->clear();
    const double avail = std::max(1, width);
    double x = 0;
    double y = 0;
    auto place = [&](double w) {
        // An item wider than the line is cut to it, and paintEvent elides a block's text to match.
        w = std::min(w, avail);
        // The test on x keeps an item that already starts a line from wrapping again and leaving
        // an empty line above it.
        if (x > 0 && x + w > avail) {
            x = 0;
            y += kBlockHeight + kLineSpacing;
        }
        const QRectF r(x, y, w, kBlockHeight);
        x += w + kSpacing;
        return r;
    };
    for (const Block& b : m_blocks) {
        const QRectF r = place(blockWidth(b));
        if (rects)
            rects->append(r);
    }
    // 14 for the icon and 4 for the gap after it; paintEvent offsets the text by the same 18.
    const QRectF addRect = place(kPadLeft + 14 + 4 + QFontMetricsF(blockFont()).horizontalAdvance(addChipText()) + kPadRight);
    if (add)
        *add = addRect;
    const double hintTop = y + kBlockHeight + kHintGap;
    // The box is tall enough not to limit the text, so the measured height is that of all the
    // wrapped lines.
    const QRectF hintBox = QFontMetricsF(hintFont()).boundingRect(QRectF(0, 0, avail, 10000), kHintFlags, hintText());
    if (hint)
        *hint = QRectF(0, hintTop, avail, hintBox.height());
    return int(std::ceil(hintTop + hintBox.height()));
}

int RowBlockList::heightForWidth(int width) const
{
    return arrange(width, nullptr, nullptr, nullptr);
}

// Asks for the width of one line, with 80 set aside for the add chip. The height comes from
// arrange, so it stays right even if the chip needs more and wraps.
QSize RowBlockList::sizeHint() const
{
    double w = 0;
    for (const Block& b : m_blocks)
        w += blockWidth(b) + kSpacing;
    w += 80;
    return QSize(int(w), heightForWidth(int(w)));
}

// A zero minimum width lets the parent squeeze the list, which then wraps instead of widening the
// card.
QSize RowBlockList::minimumSizeHint() const
{
    return QSize(0, kBlockHeight);
}

void RowBlockList::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrange(width(), &m_rects, &m_add, &m_hint);
}

double RowBlockList::blockOpacity(int i) const
{
    return m_dragging && i == m_pressIndex ? 0.3 : 1.0;
}

QColor RowBlockList::blockBorder(int i) const
{
    return m_dragging && i == m_target ? m_accent : withOpacity(blockColor(i), 0.45);
}

double RowBlockList::blockBorderWidth(int i) const
{
    return m_dragging && i == m_target ? 1.5 : 1.0;
}

void RowBlockList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PickerPalette colors = PickerPalette::of(m_dark);
    const QFont font = blockFont();
    p.setFont(font);
    for (int i = 0; i < m_blocks.size() && i < m_rects.size(); ++i) {
        const Block& b = m_blocks.at(i);
        const QRectF r = m_rects.at(i);
        p.save();
        p.setOpacity(blockOpacity(i));
        BlockPillLook look = BlockPillLook::of(b.color, m_dark);
        // Over the close mark only the mark lights up, which shows that a click there will not
        // edit the block.
        if (i == m_hovered && !m_dragging && !m_hoverOnClose)
            look.fillOpacity += 0.06;
        look.border = blockBorder(i);
        look.borderWidth = blockBorderWidth(i);
        paintBlockPill(p, r, look);
        const QColor ink = blockPillInk(b.color, m_dark);
        p.setPen(ink);
        const double right = hasCloseMark(i) ? kCloseRoom : kPadRight;
        const QRectF textBox(r.left() + kPadLeft, r.top(), std::max(0.0, r.width() - kPadLeft - right), r.height());
        // The half pixel absorbs rounding, so a text that just fits is not cut.
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font).elidedText(b.text, Qt::ElideRight, textBox.width() + 0.5));
        if (hasCloseMark(i)) {
            const bool over = i == m_hovered && m_hoverOnClose;
            const QRectF mark(r.right() - kCloseRoom + 3, r.center().y() - 7, 14, 14);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(b.color, over ? 0.35 : 0.16));
            p.drawEllipse(mark);
            paintMaterialIcon(p, mark, "close", over ? ink : withOpacity(ink, 0.8));
        }
        if (hasFocus() && i == m_focused) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withOpacity(m_accent, 0.8), 1.2, Qt::DotLine));
            p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
        }
        p.restore();
    }
    // The add chip, in the accent.
    const bool addHovered = m_hovered == kAddChip;
    p.setPen(QPen(withOpacity(m_accent, 0.5), 1, Qt::DashLine));
    p.setBrush(withOpacity(m_accent, addHovered ? 0.14 : 0.06));
    p.drawRoundedRect(m_add.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    paintMaterialIcon(p, QRectF(m_add.left() + kPadLeft, m_add.center().y() - 7, 14, 14), "add", m_accent);
    p.setPen(m_accent);
    p.drawText(m_add.adjusted(kPadLeft + 18, 0, -kPadRight, 0), Qt::AlignLeft | Qt::AlignVCenter, addChipText());
    if (hasFocus() && m_focused == kAddChip) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(m_accent, 0.8), 1.2, Qt::DotLine));
        p.drawRoundedRect(m_add.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
    }
    p.setFont(hintFont());
    p.setPen(colors.muted);
    p.drawText(m_hint, kHintFlags, hintText());
}

// Returns a block index, kAddChip, or -1 for a gap. A drag passes its own block as except, which
// also rules out the add chip, so a drop target is another block or nothing.
int RowBlockList::itemAt(const QPointF& pos, int except) const
{
    for (int i = 0; i < m_rects.size(); ++i)
        if (i != except && m_rects.at(i).contains(pos))
            return i;
    if (except < 0 && m_add.contains(pos))
        return kAddChip;
    return -1;
}

void RowBlockList::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_pressIndex = itemAt(e->position());
    m_pressGlobal = e->globalPosition().toPoint();
    m_pressOnClose = m_pressIndex >= 0 && closeRect(m_pressIndex).contains(e->position());
    if (m_pressIndex >= 0) {
        // Remembers where in the block it was grabbed, so that the ghost can hang from the pointer
        // at the same spot.
        m_pressOffset = e->position() - m_rects.at(m_pressIndex).topLeft();
        m_focused = m_pressIndex;
        // A press on the close mark never starts the hold, so it cannot turn into a drag.
        if (!m_pressOnClose)
            m_hold.start();
    }
    e->accept();
}

void RowBlockList::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging) {
        updateDrag(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    if (m_pressIndex >= 0 && m_hold.isActive()
        && (e->globalPosition().toPoint() - m_pressGlobal).manhattanLength() > QApplication::startDragDistance()) {
        // Moving off before the hold is up is neither a long press nor a click.
        m_hold.stop();
        m_pressIndex = -1;
    }
    const int over = itemAt(e->position());
    const bool onClose = over >= 0 && closeRect(over).contains(e->position());
    if (over != m_hovered || onClose != m_hoverOnClose) {
        m_hovered = over;
        m_hoverOnClose = onClose;
        setCursor(over == -1 ? Qt::ArrowCursor : (over == kAddChip || onClose ? Qt::PointingHandCursor : Qt::OpenHandCursor));
        update();
    }
    e->accept();
}

void RowBlockList::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    e->accept();
    // Read before the timer is stopped. Despite its name it is true for a short press: released
    // after 90 ms, the timer is still running and the press is a click; once it has fired, there
    // is a drag instead.
    const bool wasHeld = m_hold.isActive();
    m_hold.stop();
    const int pressed = m_pressIndex;
    const bool onClose = m_pressOnClose;
    m_pressIndex = -1;
    if (m_dragging) {
        const int to = itemAt(mapFromGlobal(e->globalPosition().toPoint()), pressed);
        m_pressIndex = pressed;
        endDrag();
        m_pressIndex = -1;
        // Emitted after the drag is over, so a slot may call setBlocks at once. Both indexes count
        // in the order shown before the move; a release over a gap, the chip or the block itself
        // moves nothing.
        if (to >= 0) {
            hapticSelectionClick();
            Q_EMIT moveRequested(pressed, to);
        }
        return;
    }
    if (pressed == kAddChip && itemAt(e->position()) == kAddChip) {
        Q_EMIT addRequested();
        return;
    }
    if (pressed < 0 || itemAt(e->position()) != pressed)
        return;
    if (onClose) {
        // Sliding from the mark onto the block's text before the release cancels the removal.
        if (closeRect(pressed).contains(e->position()))
            Q_EMIT removeRequested(pressed);
        return;
    }
    if (wasHeld)
        Q_EMIT blockTapped(pressed);
}

void RowBlockList::leaveEvent(QEvent* e)
{
    m_hovered = -1;
    m_hoverOnClose = false;
    update();
    QWidget::leaveEvent(e);
}

void RowBlockList::hideEvent(QHideEvent* e)
{
    // A drag does not outlive the blocks being shown.
    m_hold.stop();
    if (m_dragging)
        endDrag();
    // Forgets the press, so a release arriving later does nothing.
    m_pressIndex = -1;
    QWidget::hideEvent(e);
}

// Runs when the hold timer fires. The ghost is a child of the window rather than of the list, so
// it can be carried beyond the list's edges without being clipped.
void RowBlockList::startDrag()
{
    if (m_pressIndex < 0 || m_pressIndex >= m_blocks.size())
        return;
    hapticSelectionClick();
    m_dragging = true;
    const Block& b = m_blocks.at(m_pressIndex);
    m_ghost = new RowBlockGhost(b.text, b.color, m_dark, window());
    m_ghost->show();
    m_ghost->raise();
    // Places the ghost straight away; otherwise it would wait in the window's corner until the
    // mouse moves.
    updateDrag(QCursor::pos());
    Q_EMIT dragStarted(m_pressIndex);
}

void RowBlockList::updateDrag(const QPoint& global)
{
    // Grabbed at (12, 9) within the block, with the pointer at (200, 100) in the window, the ghost
    // goes to (188, 91).
    if (m_ghost)
        m_ghost->move(m_ghost->parentWidget()->mapFromGlobal(global) - m_pressOffset.toPoint());
    const int target = itemAt(mapFromGlobal(global), m_pressIndex);
    if (target != m_target) {
        m_target = target;
        update();
    }
}

// Deleting through the QPointer also clears it, and does no harm if the window has already
// destroyed the ghost. m_pressIndex is left to the callers, each of which resets it.
void RowBlockList::endDrag()
{
    m_dragging = false;
    m_target = -1;
    delete m_ghost;
    update();
}

void RowBlockList::focusInEvent(QFocusEvent* e)
{
    if (m_focused == -1 || m_focused >= m_blocks.size())
        m_focused = m_blocks.isEmpty() ? kAddChip : 0;
    update();
    QWidget::focusInEvent(e);
}

void RowBlockList::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void RowBlockList::keyPressEvent(QKeyEvent* e)
{
    // The add chip comes after the last block.
    const int n = int(m_blocks.size());
    // Puts blocks and chip on one scale: with three blocks they are 0 to 2 and the chip is 3. A
    // focus of -1 counts as the first block.
    int at = m_focused == kAddChip ? n : std::clamp(m_focused, 0, n);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = e->key() == Qt::Key_Left ? -1 : 1;
        if (ctrl) {
            if (at < n && at + step >= 0 && at + step < n) {
                // Set before the signal, so the focus is already on the block's new place when a
                // slot supplies the reordered row.
                m_focused = at + step;
                Q_EMIT moveRequested(at, at + step);
            }
            // Also reached at either end of the row, so Ctrl with an arrow never falls back to
            // moving the focus.
            return;
        }
        at = std::clamp(at + step, 0, n);
        m_focused = at == n ? kAddChip : at;
        update();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (at == n)
            Q_EMIT addRequested();
        else
            Q_EMIT blockTapped(at);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (at < n && hasCloseMark(at))
            Q_EMIT removeRequested(at);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace tavo
