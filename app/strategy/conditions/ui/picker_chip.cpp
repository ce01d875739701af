/*
 * Implements the selectable pill and the tick box used in picker sheets, both painted by hand from
 * an accent colour and the neutral palette fixed at construction. The pill keeps its source text
 * and derives the shown text from it each time, so a refresh can localise it again. Changes of
 * selection or literal mode run through refresh, which updates font, button text, accessible name
 * and geometry together; hover only repaints. Selection is set by the owner: a click on the pill
 * does not change it here.
 */
#include "strategy/conditions/ui/picker_chip.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {
constexpr int kPaddingX = 14;
constexpr double kTextPx = 13;
} // namespace

PickerChip::PickerChip(const QString& text, QColor accent, bool dark, Look look, QWidget* parent)
    : QAbstractButton(parent), m_text(text), m_accent(accent), m_colors(PickerPalette::of(dark)), m_look(look)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    refresh();
}

// The constructor has already laid the chip out with localised text, so the switch needs a full
// refresh to recompute text and width.
void PickerChip::setLiteral(bool literal)
{
    m_literal = literal;
    refresh();
}

void PickerChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // Set before refresh, which picks weight 600 or 500 from it; the heavier font can widen the
    // chip, so a repaint alone would not do.
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    refresh();
}

QString PickerChip::displayedText() const
{
    return m_literal ? m_text : localizeText(m_text);
}

// Selection outranks hover: a chosen chip keeps its fill under the pointer, solid accent when
// Filled and accent at 0.16 when Tinted.
QColor PickerChip::fillColor() const
{
    if (m_selected)
        return m_look == Look::Filled ? m_accent : withOpacity(m_accent, 0.16);
    return m_hovered ? withOpacity(m_accent, 0.08) : m_colors.subtleFill;
}

QSize PickerChip::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(displayedText()) + 2 * kPaddingX, kHeight);
}

void PickerChip::refresh()
{
    QFont f = ThemeTokens::current().bodyFont(kTextPx, m_selected ? 600 : 500);
    setFont(f);
    setText(displayedText());
    setAccessibleName(displayedText());
    updateGeometry();
    update();
}

void PickerChip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PickerChip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PickerChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset leaves room for the thin border. At height 30 the pill is 29 high, so
    // the radius is 14.5 and the ends are full half circles.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = pill.height() / 2;
    QColor border = m_colors.outline;
    QColor ink = m_colors.text;
    if (m_selected) {
        border = m_accent;
        ink = m_look == Look::Filled ? QColor(Qt::white) : m_accent;
    } else if (m_hovered) {
        border = withOpacity(m_accent, 0.45);
    }
    p.setBrush(fillColor());
    p.setPen(QPen(border, m_selected ? 1.0 : 0.8));
    p.drawRoundedRect(pill, r, r);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(m_accent, 0.7), 1.4, Qt::DotLine));
        // The radius shrinks by the same 1.5 as the inset, so the focus ring runs parallel to the
        // edge: 26 high with radius 13.
        p.drawRoundedRect(pill.adjusted(1.5, 1.5, -1.5, -1.5), r - 1.5, r - 1.5);
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, displayedText());
}

TickBox::TickBox(QColor accent, bool dark, QWidget* parent)
    : QAbstractButton(parent), m_accent(accent), m_colors(PickerPalette::of(dark))
{
    // Lets the base class toggle the checked state on a click; paintEvent only reads it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void TickBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves a margin for the focus ring: the 22 px widget holds a 17 px box.
    const QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_accent);
        p.drawRoundedRect(box, 4, 4);
        QPainterPath tick;
        // The tick's points are fractions of the box, so it scales with it; in the 17 px box it
        // starts about 4.1 from the left and 8.8 from the top.
        tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(m_colors.muted, 1.6));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1.6 pen, so the empty box has the same outer size as the ticked one,
        // which is filled without a pen.
        p.drawRoundedRect(box.adjusted(0.8, 0.8, -0.8, -0.8), 4, 4);
    }
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(m_accent, 0.7), 1.2, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
}

} // namespace tavo
