/*
 * Keeps one dark flag and leaves the drawing to a painter object built for each paint; refresh()
 * compares the flag with the current theme and asks for a repaint only when it differs.
 */
#include "widgets/ui/themed_backdrop.h"

#include "widgets/ui/themed_background_painter.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

ThemedBackdrop::ThemedBackdrop(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    RefreshHub::instance().add(this, this);
    // m_dark starts as false, so this call picks up a dark theme.
    refresh();
}

void ThemedBackdrop::refresh()
{
    const ThemedBackgroundPainter next(ThemeTokens::current().dark);
    if (next.shouldRepaint(ThemedBackgroundPainter(m_dark))) {
        m_dark = next.isDark();
        update();
    }
}

void ThemedBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ThemedBackgroundPainter(m_dark).paint(p, QRectF(rect()));
}

} // namespace tavo
