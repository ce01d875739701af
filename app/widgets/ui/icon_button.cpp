/*
 * Draws a round icon button whose look comes from its hover, pressed and focus state at each
 * paint. The setters here store a value and ask for a repaint. Theme colours are read while
 * painting, so none are kept in the button.
 */
#include "widgets/ui/icon_button.h"
#include "widgets/ui/pressed_shrink.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

IconButton::IconButton(MaterialIconName icon, int size, int iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_size(size), m_iconSize(iconSize)
{
    setCursor(Qt::PointingHandCursor);
    // Tab gives the focus but a click does not, so using the mouse does not bring up the focus
    // ring.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(size, size);
}

void IconButton::setIcon(MaterialIconName icon)
{
    m_icon = icon;
    update();
}

void IconButton::setInk(std::function<QColor()> ink)
{
    m_ink = std::move(ink);
    update();
}

void IconButton::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void IconButton::enterEvent(QEnterEvent* e)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void IconButton::leaveEvent(QEvent* e)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void IconButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This comes before any drawing so that circle, ring and icon shrink together.
    shrinkWhilePressed(p, *this, isDown(), m_pressedScale);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor bg = t.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // A filled button goes from 0.08 to 0.14 under the pointer; a plain one is invisible until
    // hovered or pressed.
    bg.setAlphaF(m_filled ? (m_hovered ? 0.14 : 0.08) : (m_hovered || isDown() ? 0.08 : 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawEllipse(r);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(t.primary, 0.8), 1.5));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
    // The ink function is called at every paint, so it can return a different colour each time.
    const QColor ink = m_ink ? m_ink() : t.textMuted;
    const qreal s = m_iconSize;
    paintMaterialIcon(p, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s), m_icon, ink);
}

} // namespace tavo
