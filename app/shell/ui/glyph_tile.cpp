/*
 * Paints one icon in the accent colour on a faint rounded square of that colour, taking the theme
 * anew at each paint.
 */
#include "shell/ui/glyph_tile.h"

#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

GlyphTile::GlyphTile(MaterialIconName glyph, int size, QWidget* parent) : QWidget(parent), m_glyph(glyph)
{
    setFixedSize(size, size);
}

void GlyphTile::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.primary, t.dark ? 0.16 : 0.10));
    // With 28 % off each side, a 50 px tile leaves 22 px for the icon.
    const qreal inset = width() * 0.28;
    p.drawRoundedRect(QRectF(rect()), width() * 0.3, width() * 0.3);
    paintMaterialIcon(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_glyph, t.primary);
}

} // namespace tavo
