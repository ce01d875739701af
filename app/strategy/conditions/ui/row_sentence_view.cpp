/*
 * Lays out a sentence of words and slots as a list of rectangles, paints from that list and
 * hit-tests against it. The rectangles run parallel to the parts, index for index, and are rebuilt
 * when the parts, the width or the theme change. Hover, press and keyboard focus are kept as part
 * indices, with -1 for none. Mouse and keyboard both end in the same signal, which carries the
 * role of the chosen slot.
 */
#include "strategy/conditions/ui/row_sentence_view.h"

#include "strategy/conditions/ui/picker_sheet.h"
#include "widgets/ui/material_icon.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
constexpr double kSlotPadLeft = 10;
// Holds the 14 wide arrow, which starts 18 from the chip's right edge and so leaves 4 free after
// it.
constexpr double kArrowRoom = 20;

QFont wordFont()
{
    return ThemeTokens::current().bodyFont(13, 500);
}

QFont slotFont()
{
    return ThemeTokens::current().bodyFont(13, 600);
}
} // namespace

RowSentenceView::RowSentenceView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rowSentence"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Tab focus only: a click on a slot opens it without moving the keyboard focus here.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    RefreshHub::instance().add(this, this);
}

// An unchanged call returns early, unless no rectangles exist yet. The hover, press and focus
// indices survive when the number of parts stays the same, so editing a slot's text does not lose
// the user's place; with another count they could point at a different part or past the end, and
// are reset.
void RowSentenceView::setParts(const QList<SentencePart>& parts, bool dark, const QColor& accent)
{
    if (parts == m_parts && dark == m_dark && accent == m_accent && !m_rects.isEmpty())
        return;
    const bool sameShape = parts.size() == m_parts.size();
    m_parts = parts;
    m_dark = dark;
    m_accent = accent;
    if (!sameShape)
        m_focused = m_hovered = m_pressed = -1;
    arrange(width(), &m_rects);
    updateGeometry();
    update();
}

// Text widths depend on the current theme fonts, so the parts are placed again before the repaint.
void RowSentenceView::refresh()
{
    arrange(width(), &m_rects);
    updateGeometry();
    update();
}

// Widths are rounded up so a fraction of a pixel does not cut the text. A slot whose text measures
// 40.2 takes 10 + 41 + 20 = 71.
double RowSentenceView::partWidth(const SentencePart& part) const
{
    if (!part.role)
        return std::ceil(QFontMetricsF(wordFont()).horizontalAdvance(part.text));
    return kSlotPadLeft + std::ceil(QFontMetricsF(slotFont()).horizontalAdvance(part.text)) + kArrowRoom;
}

// Fills lines from left to right and, with null rects, only measures. At width 200, parts of 90,
// 71 and 60 go to x 0, then 96; the third would span 173 to 233, so it starts a new line at y 36,
// and the height is 36 + 28 = 64.
int RowSentenceView::arrange(int width, QList<QRectF>* rects) const
{
    if (rects)
        rects->clear();
    if (m_parts.isEmpty())
        return 0;
    const double avail = std::max(1, width);
    double x = 0;
    double y = 0;
    for (const SentencePart& part : m_parts) {
        // A part wider than the whole line is cut to it; its text is elided when it is a slot.
        const double w = std::min(partWidth(part), avail);
        // The x > 0 test keeps the first part of a line from wrapping again.
        if (x > 0 && x + w > avail) {
            x = 0;
            y += kSlotHeight + kLineSpacing;
        }
        if (rects)
            rects->append(QRectF(x, y, w, kSlotHeight));
        x += w + kSpacing;
    }
    return int(y) + kSlotHeight;
}

int RowSentenceView::heightForWidth(int width) const
{
    return arrange(width, nullptr);
}

// Asks for everything on one line. The loop adds a gap after each part, so the last one is taken
// off, and the max keeps an empty sentence at 0 instead of -6.
QSize RowSentenceView::sizeHint() const
{
    double w = 0;
    for (const SentencePart& p : m_parts)
        w += partWidth(p) + kSpacing;
    return QSize(int(std::ceil(std::max(0.0, w - kSpacing))), kSlotHeight);
}

// Zero width lets a layout squeeze the sentence; the height for the real width comes from
// heightForWidth.
QSize RowSentenceView::minimumSizeHint() const
{
    return QSize(0, m_parts.isEmpty() ? 0 : kSlotHeight);
}

void RowSentenceView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrange(width(), &m_rects);
}

QList<SlotRole> RowSentenceView::slotRoles() const
{
    QList<SlotRole> out;
    for (const SentencePart& p : m_parts)
        if (p.role)
            out << *p.role;
    return out;
}

// Finds the first part with this role. Plain words have no role and so compare unequal to any
// role. If a role occurs twice, the lookups by role see just the first.
int RowSentenceView::slotIndexOf(SlotRole role) const
{
    for (int i = 0; i < m_parts.size(); ++i)
        if (m_parts.at(i).role == role)
            return i;
    return -1;
}

QRectF RowSentenceView::slotRect(SlotRole role) const
{
    const int i = slotIndexOf(role);
    return i >= 0 && i < m_rects.size() ? m_rects.at(i) : QRectF();
}

QString RowSentenceView::slotText(SlotRole role) const
{
    const int i = slotIndexOf(role);
    return i >= 0 ? m_parts.at(i).text : QString();
}

QColor RowSentenceView::slotFill(SlotRole role) const
{
    return withOpacity(slotColor(slotKindOf(role)), m_dark ? 0.16 : 0.08);
}

QColor RowSentenceView::slotBorder(SlotRole role) const
{
    return withOpacity(slotColor(slotKindOf(role)), m_dark ? 0.35 : 0.25);
}

// Plain words give -1 as empty space does, so an index of 0 or more from here has a role that can
// be dereferenced.
int RowSentenceView::partIndexAt(const QPointF& pos) const
{
    for (int i = 0; i < m_rects.size() && i < m_parts.size(); ++i)
        if (m_parts.at(i).role && m_rects.at(i).contains(pos))
            return i;
    return -1;
}

void RowSentenceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PickerPalette colors = PickerPalette::of(m_dark);
    const QFont wf = wordFont();
    const QFont sf = slotFont();
    for (int i = 0; i < m_parts.size() && i < m_rects.size(); ++i) {
        const SentencePart& part = m_parts.at(i);
        const QRectF r = m_rects.at(i);
        if (!part.role) {
            p.setFont(wf);
            p.setPen(colors.muted);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, part.text);
            continue;
        }
        const QColor kind = slotColor(slotKindOf(*part.role));
        QColor fill = slotFill(*part.role);
        // Pressed is tested before hovered, since a slot under the held button is usually both.
        if (i == m_pressed)
            fill = withOpacity(kind, m_dark ? 0.28 : 0.18);
        else if (i == m_hovered)
            fill = withOpacity(kind, m_dark ? 0.22 : 0.13);
        p.setPen(QPen(slotBorder(*part.role), 1));
        p.setBrush(fill);
        // The half pixel inset keeps the 1 wide border inside the slot's rectangle and lined up
        // with the pixels.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QColor ink = m_dark ? kind.lighter(130) : kind.darker(115);
        p.setFont(sf);
        p.setPen(ink);
        const QRectF textBox(r.left() + kSlotPadLeft, r.top(), std::max(0.0, r.width() - kSlotPadLeft - kArrowRoom), r.height());
        // The extra 0.5 absorbs rounding, so text that just fits its box is not elided.
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(sf).elidedText(part.text, Qt::ElideRight, textBox.width() + 0.5));
        paintMaterialIcon(p, QRectF(r.right() - kArrowRoom + 2, r.center().y() - 7, 14, 14), "expand_more", ink);
        if (hasFocus() && i == m_focused) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withOpacity(m_accent, 0.8), 1.2, Qt::DotLine));
            p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 10, 10);
        }
    }
}

void RowSentenceView::mouseMoveEvent(QMouseEvent* e)
{
    const int i = partIndexAt(e->position());
    if (i != m_hovered) {
        m_hovered = i;
        setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void RowSentenceView::leaveEvent(QEvent* e)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(e);
}

void RowSentenceView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_pressed = partIndexAt(e->position());
    update();
    e->accept();
}

void RowSentenceView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    // The press is cleared before the signal, because a receiver may replace the parts. The slot
    // opens only if the release lands on the index that was pressed, and that hit test uses the
    // current parts, so the role read afterwards exists.
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    e->accept();
    if (pressed >= 0 && partIndexAt(e->position()) == pressed)
        Q_EMIT slotActivated(*m_parts.at(pressed).role);
}

void RowSentenceView::focusInEvent(QFocusEvent* e)
{
    // Coming back by Tab keeps the earlier slot if it is still one; otherwise the first slot is
    // taken, or -1 when there are only words.
    if (m_focused < 0 || m_focused >= m_parts.size() || !m_parts.at(m_focused).role) {
        m_focused = -1;
        for (int i = 0; i < m_parts.size() && m_focused < 0; ++i)
            if (m_parts.at(i).role)
                m_focused = i;
    }
    update();
    QWidget::focusInEvent(e);
}

void RowSentenceView::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void RowSentenceView::keyPressEvent(QKeyEvent* e)
{
    QList<int> slots_;
    for (int i = 0; i < m_parts.size(); ++i)
        if (m_parts.at(i).role)
            slots_ << i;
    if (slots_.isEmpty())
        return QWidget::keyPressEvent(e);
    // Position within the list of slots, not of parts. A focus that is not on a slot gives -1,
    // raised to 0. With slots at parts 1, 3 and 4 and the focus on 3, at is 1; Right moves to part
    // 4, and a further Right stays there.
    qsizetype at = std::max<qsizetype>(0, slots_.indexOf(m_focused));
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        at = std::clamp<qsizetype>(at + (e->key() == Qt::Key_Left ? -1 : 1), 0, slots_.size() - 1);
        m_focused = slots_.at(at);
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT slotActivated(*m_parts.at(slots_.at(at)).role);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace tavo
