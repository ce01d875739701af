/*
 * Paints a round close button by hand, with the circle depending on hover and focus and its
 * colours read from the current theme at each paint.
 */
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/material_icon.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

DialogCloseButton::DialogCloseButton(QWidget* parent, Hover hover) : QAbstractButton(parent), m_hover(hover)
{
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint on enter and leave, which the underMouse() test in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
}

void DialogCloseButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        p.setPen(hasFocus() ? QPen(withOpacity(t.primary, 0.8), 1.5) : Qt::NoPen);
        p.setBrush(m_hover == Hover::Muted ? withOpacity(t.textMuted, 0.12) : withOpacity(t.text, 0.06));
        // The inset leaves room for the ring, which reaches 0.75 px beyond the circle.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QPointF c = QRectF(rect()).center();
    paintMaterialIcon(p, QRectF(c.x() - 9, c.y() - 9, 18, 18), "close", t.textMuted);
}

} // namespace tavo
