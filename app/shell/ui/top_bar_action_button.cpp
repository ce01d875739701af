/*
 * Paints a round button whose tint follows the hover level and whose texts follow the language.
 * Label and colour are looked up at each use, so refresh() only has to rewrite the accessible name
 * and repaint; the constructor calls it once for the first name.
 */
#include "shell/ui/top_bar_action_button.h"

#include "widgets/ui/delayed_tooltip.h"
#include "shell/ui/shell_style.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

TopBarActionButton::TopBarActionButton(MaterialIconName glyph, QString label, Colour colour, QWidget* parent)
    : HoverFadeButton(parent), m_glyph(glyph), m_label(std::move(label)), m_colour(std::move(colour))
{
    setFixedSize(kSize, kSize);
    DelayedToolTip::install(this, 500, [this] { return toolTipText(); });
    RefreshHub::instance().add(this, this);
    refresh();
}

QString TopBarActionButton::label() const
{
    return localizeText(m_label);
}

void TopBarActionButton::setDotShown(bool shown)
{
    if (m_dot == shown)
        return;
    m_dot = shown;
    update();
}

void TopBarActionButton::refresh()
{
    setAccessibleName(label());
    update();
}

void TopBarActionButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor c = m_colour ? m_colour() : t.primary;
    const double h = hoverLevel();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    // At hover level 0.5 the fill is at 7.5 %, the ring at 20 % and the icon at 90 %; at 0 the
    // fill is fully transparent.
    p.setBrush(withOpacity(c, 0.15 * h));
    p.setPen(QPen(withOpacity(c, 0.10 + 0.20 * h), 1));
    p.drawEllipse(circle);
    if (showsFocusRing())
        shellstyle::paintFocusRing(p, QRectF(rect()), kSize / 2.0, t);
    paintMaterialIcon(p, QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), m_glyph, withOpacity(c, 0.8 + 0.2 * h));
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kDotColor));
        // At 36 px width the dot spans x 27 to 35 and y 1 to 9, inside the top right corner.
        p.drawEllipse(QRectF(width() - 9, 1, 8, 8));
    }
}

} // namespace tavo
