/*
 * Measures and paints a hit count as a small rounded badge. The short overloads make the font from
 * the input and pass it on, so both routes share one layout and one drawing. A host that calls the
 * long overloads should measure and paint with the same font, or the number may not fit its box.
 */
#include "widgets/ui/hit_count_badge.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <cmath>

namespace tavo {

namespace {
constexpr double kHitCountPadH = 5;
constexpr double kHitCountPadV = 1;
constexpr double kHitCountRadius = 4;

QFont hitCountFont(const HitCountBadge::Input& input)
{
    return ThemeTokens::current().numberFont(input.fontSize, 700);
}
} // namespace

QFont HitCountBadge::font(const Input& input)
{
    return hitCountFont(input);
}

QSizeF HitCountBadge::size(const Input& input)
{
    return size(input, QFontMetricsF(hitCountFont(input)));
}

QSizeF HitCountBadge::size(const Input& input, const QFontMetricsF& fm)
{
    // With a font height of 14 the badge is 16 high and at least 18 wide; a text advance of 20
    // gives ceil(20 + 10 + 1) = 31.
    const double h = std::ceil(fm.height() + 2 * kHitCountPadV);
    // A single digit still makes a round-ish badge.
    return {std::max(h + 2, std::ceil(fm.horizontalAdvance(text(input)) + 2 * kHitCountPadH + 1)), h};
}

void HitCountBadge::paint(QPainter& p, const QRectF& box, const Input& input)
{
    paint(p, box, input, hitCountFont(input));
}

void HitCountBadge::paint(QPainter& p, const QRectF& box, const Input& input, const QFont& font)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor c = t.primary;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(c, t.dark ? 0.40 : 0.30), 0.6));
    p.setBrush(withOpacity(c, t.dark ? 0.16 : 0.09));
    // The inset is half the 0.6 pen, which keeps the whole stroke inside the box.
    p.drawRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), kHitCountRadius, kHitCountRadius);
    p.setFont(font);
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, text(input));
    p.restore();
}

} // namespace tavo
