#include "widgets/ui/dialog_close_button.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

DialogCloseButton::DialogCloseButton(QWidget* parent, Hover hover) : QAbstractButton(parent), m_hover(hover)
{
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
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
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    p.setPen(QPen(t.textMuted, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
    p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
}

} // namespace tavo
