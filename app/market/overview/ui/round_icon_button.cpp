/*
 * Paints the hover disc and then hands the same painter to the subclass's paintIcon. An icon
 * therefore inherits antialiasing and, under the pointer, the disc's brush without a pen, so it
 * must set its own.
 */
#include "market/overview/ui/round_icon_button.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

RoundIconButton::RoundIconButton(int size, QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void RoundIconButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.dark ? withOpacity(Qt::white, 0.08) : withOpacity(Qt::black, 0.05));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    paintIcon(p);
}

} // namespace tavo
