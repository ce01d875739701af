/*
 * Paints a flat, rounded button by hand from a Look that its owner hands in. The setters store
 * their values and ask for a new layout, and those that change the drawing also ask for a repaint.
 * sizeHint and paintEvent have to count the same padding, icons, gaps and trailing room, since the
 * text gets what paintEvent has left after them. The enter and leave events keep a hover flag,
 * which affects nothing but the fill.
 */
#include "backtest/ui/setup_pill.h"

#include "theme/theme_tokens.h"

#include <QFontMetrics>
#include <QPainter>

namespace tavo {

namespace {

constexpr int kIcon = 15;
constexpr int kGap = 5;

} // namespace

SetupPill::SetupPill(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void SetupPill::setLook(const Look& look)
{
    m_look = look;
    setFixedHeight(look.height);
    setSizePolicy(look.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void SetupPill::setLeadingIcon(std::optional<MaterialIconName> icon, std::optional<QColor> color)
{
    m_leading = icon;
    m_leadingColor = color;
    updateGeometry();
    update();
}

void SetupPill::setTrailingIcon(std::optional<MaterialIconName> icon, std::optional<QColor> color)
{
    m_trailing = icon;
    m_trailingColor = color;
    updateGeometry();
    update();
}

void SetupPill::setTrailingRoom(int room)
{
    m_trailingRoom = room;
    updateGeometry();
}

QFont SetupPill::textFont() const
{
    return ThemeTokens::current().bodyFont(m_look.fontSize, m_look.weight);
}

QSize SetupPill::sizeHint() const
{
    const QFontMetrics fm(textFont());
    int w = m_look.padding * 2 + fm.horizontalAdvance(text()) + m_trailingRoom;
    // The gap separates icon and text, so it drops out when there is no text. With padding 10, a
    // leading icon and a text 40 wide, the hint is 20 + 40 + 15 + 5 = 80.
    if (m_leading)
        w += kIcon + (text().isEmpty() ? 0 : kGap);
    if (m_trailing)
        w += kIcon + kGap;
    return {w, m_look.height};
}

QSize SetupPill::minimumSizeHint() const
{
    if (!m_look.expand)
        return sizeHint();
    // An expanding pill may shrink until there is room for little more than two icons; paintEvent
    // then elides the text.
    return {m_look.padding * 2 + kIcon * 2 + m_trailingRoom, m_look.height};
}

void SetupPill::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SetupPill::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SetupPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the 1 px outline on pixel centres, which keeps it
    // sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A fully transparent hoverFill means that the pill keeps its normal fill under the pointer.
    const QColor fill = m_hovered && m_look.hoverFill.alpha() > 0 ? m_look.hoverFill : m_look.fill;
    p.setPen(m_look.border.alpha() > 0 ? QPen(m_look.border, 1) : Qt::NoPen);
    p.setBrush(fill);
    const double r = std::min(m_look.radius, box.height() / 2);
    p.drawRoundedRect(box, r, r);

    QRectF inner = QRectF(rect()).adjusted(m_look.padding, 0, -m_look.padding - m_trailingRoom, 0);
    const qreal iconTop = (height() - kIcon) / 2.0;
    if (m_leading) {
        paintMaterialIcon(p, QRectF(inner.left(), iconTop, kIcon, kIcon), *m_leading, m_leadingColor.value_or(m_look.text));
        inner.setLeft(inner.left() + kIcon + kGap);
    }
    if (m_trailing) {
        paintMaterialIcon(p, QRectF(inner.right() - kIcon, iconTop, kIcon, kIcon), *m_trailing, m_trailingColor.value_or(m_look.text));
        inner.setRight(inner.right() - kIcon - kGap);
    }
    if (text().isEmpty())
        return;
    p.setFont(textFont());
    p.setPen(m_look.text);
    const QFontMetrics fm(p.font());
    // The cast to int drops any fraction, so the extra pixel keeps a text that just fits from
    // being elided.
    const QString shown = fm.elidedText(text(), Qt::ElideRight, int(inner.width()) + 1);
    p.drawText(inner, Qt::AlignVCenter | (m_look.expand ? Qt::AlignLeft : Qt::AlignHCenter), shown);
}

} // namespace tavo
