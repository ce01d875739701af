/*
 * Draws one line across the middle of a fixed-height strip; the colour is read at each paint, so a
 * refresh needs only a repaint.
 */
#include "widgets/ui/thin_divider.h"

#include "theme/colors.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

ThinDivider::ThinDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
}

void ThinDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor(ThemeTokens::current().dark), 0.6));
    const qreal y = height() / 2.0;
    // Below 20 px of width the right end stays at 10, so the line never runs backwards.
    p.drawLine(QPointF(10, y), QPointF(std::max(10, width() - 10), y));
}

} // namespace tavo
