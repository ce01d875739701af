/*
 * Draws a small selectable pill and computes its size. The setters store a state and then ask for
 * a new layout, a repaint or both, depending on whether the state can change the width. Size and
 * painting share the label font and the padding, so a change to one must be matched in the other
 * or the label is cut. Hover and selection are plain flags that the paint code turns into colours.
 */
#include "market/ui/board_choice_chip.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <cmath>

namespace tavo {

namespace {
constexpr int kChipPadding = 9;
}

BoardChoiceChip::BoardChoiceChip(const QString& label, std::function<QColor()> color, QWidget* parent)
    : QAbstractButton(parent), m_color(std::move(color))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
}

void BoardChoiceChip::setLabel(const QString& label)
{
    if (label == text())
        return;
    setText(label);
    updateGeometry();
    update();
}

// Selection changes through this setter; nothing in this class calls it on a click, and it emits
// no signal of its own.
void BoardChoiceChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateGeometry(); // the selected label is bolder
    update();
}

void BoardChoiceChip::setIcon(MaterialIconName icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void BoardChoiceChip::setChipHeight(int height)
{
    m_height = height;
    updateGeometry();
}

// The weight depends on the selection, so sizeHint() and paintEvent() both take the font from here
// to agree on the label's width.
QFont BoardChoiceChip::labelFont() const
{
    return ThemeTokens::current().bodyFont(12, m_selected ? 600 : 500);
}

QSize BoardChoiceChip::sizeHint() const
{
    const qreal textW = QFontMetricsF(labelFont()).horizontalAdvance(text());
    // 18 px is the 15 px icon plus a 3 px gap, the same step paintEvent() moves the label by. A
    // label 40.3 px wide with an icon gives 41 + 18 + 18 = 77 px.
    const int iconW = m_icon.isNull() ? 0 : 18;
    return QSize(int(std::ceil(textW)) + 2 * kChipPadding + iconW, m_height);
}

// A new theme may bring another font size as well as other colours, so the chip is measured again
// and not just repainted.
void BoardChoiceChip::refresh()
{
    updateGeometry();
    update();
}

void BoardChoiceChip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BoardChoiceChip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BoardChoiceChip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    // A height of 28 gives a box of 27 and a radius of 13.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    const QColor colour = m_color();
    QColor ink, fill, border;
    if (m_selected) {
        ink = colour;
        fill = withOpacity(colour, t.dark ? 0.2 : 0.1);
        border = withOpacity(colour, 0.85);
    } else {
        ink = t.textMuted;
        const QColor base = t.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        fill = withOpacity(base, m_hovered ? (t.dark ? 0.09 : 0.06) : (t.dark ? 0.05 : 0.03));
        border = withOpacity(base, t.dark ? 0.1 : 0.08);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(t.primary, 0.8), 1.5));
        // The ring's radius shrinks by the same 1.5 px as its box, which keeps it parallel to the
        // border.
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5, radius - 1.5);
    }
    qreal x = kChipPadding;
    if (!m_icon.isNull()) {
        paintMaterialIcon(p, QRectF(x, (height() - 15) / 2.0, 15, 15), m_icon, ink);
        x += 18;
    }
    p.setFont(labelFont());
    p.setPen(ink);
    // At the hinted width this leaves the rounded-up label width plus 1 px of slack.
    p.drawText(QRectF(x, 0, width() - x - kChipPadding + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace tavo
