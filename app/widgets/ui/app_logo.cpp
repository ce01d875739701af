/*
 * Paints a word and, to its right, a rounded badge in one widget of fixed size. The fonts, the
 * badge's place and the size hint are worked out on each call from m_size and the current theme,
 * so a theme change needs only refresh, which sets the new size and repaints. badgeRect and
 * sizeHint repeat the same proportions and have to change together, or the badge would no longer
 * fit the widget.
 */
#include "widgets/ui/app_logo.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/text_shadow_effect.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tavo {

namespace {
const QString kWord = QStringLiteral("Tavo");
const QString kBadge = QStringLiteral("量化");
} // namespace

AppLogo::AppLogo(double size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    refresh();
}

QFont AppLogo::wordFont() const
{
    const ThemeTokens& t = ThemeTokens::current();
    ThemeTextStyle s = t.titleStyle.withSize(m_size).withWeight(700).withHeight(1.0);
    s.letterSpacing = -0.5;
    return s.toFont(t.textScale);
}

QFont AppLogo::badgeFont() const
{
    const ThemeTokens& t = ThemeTokens::current();
    ThemeTextStyle s = t.titleStyle.withSize(badgeTextSize()).withWeight(500).withHeight(1.2);
    s.letterSpacing = 0.2;
    s.shadows.clear();
    // Pixel sizes are whole numbers: keep the fractional 0.38 × size through a point size.
    QFont f = s.toFont(t.textScale);
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // A point is 1/72 inch, so pixels become points by 72 / dpi: size 20 at text scale 1 wants 7.6
    // pixels, which is 5.7 points at 96 dpi.
    f.setPointSizeF(badgeTextSize() * t.textScale * 72.0 / dpi);
    return f;
}

QRectF AppLogo::badgeRect() const
{
    const QFontMetricsF wm(wordFont());
    const QFontMetricsF bm(badgeFont());
    const double scale = ThemeTokens::current().textScale;
    const double wordW = wm.horizontalAdvance(kWord);
    // Padding is 0.15 × m_size at each side and 0.02 × m_size above and below. At size 20 and
    // scale 1 the badge is its text plus 6 wide, 7.6 × 1.2 + 0.8 = 9.92 high, and starts 2 after
    // the word.
    const double bw = bm.horizontalAdvance(localizeText(kBadge)) + 2 * 0.15 * m_size;
    const double bh = badgeTextSize() * scale * 1.2 + 2 * 0.02 * m_size;
    const double x = wordW + 0.1 * m_size;
    return QRectF(x, (height() - bh) / 2, bw, bh);
}

void AppLogo::refresh()
{
    applyTextShadows(this, ThemeTokens::current().titleStyle);
    updateGeometry();
    // The hint depends on the theme's fonts and the localized badge text, so the fixed size is set
    // anew at each refresh.
    setFixedSize(sizeHint());
    update();
}

QSize AppLogo::sizeHint() const
{
    const QFontMetricsF wm(wordFont());
    const QFontMetricsF bm(badgeFont());
    const double scale = ThemeTokens::current().textScale;
    const double wordW = wm.horizontalAdvance(kWord);
    const double bw = bm.horizontalAdvance(localizeText(kBadge)) + 2 * 0.15 * m_size;
    const double h = std::max(m_size * scale * 1.0, badgeTextSize() * scale * 1.2 + 2 * 0.02 * m_size);
    // Line height 1.0 clips nothing of the word's glyphs: leave room for its ink.
    return {int(std::ceil(wordW + 0.1 * m_size + bw + 1)), int(std::ceil(std::max(h, wm.height())))};
}

void AppLogo::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor accent = themeAccentColor(t.dark, t.scheme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QFont wf = wordFont();
    const QFontMetricsF wm(wf);
    p.setFont(wf);
    p.setPen(t.dark ? QColor(Qt::white) : accent);
    p.drawText(QRectF(0, 0, wm.horizontalAdvance(kWord) + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, kWord);

    const QRectF badge = badgeRect();
    QColor fill = accent;
    fill.setAlphaF(t.dark ? 0.20 : 0.10);
    QColor line = accent;
    line.setAlphaF(t.dark ? 0.40 : 0.20);
    const qreal r = 0.1 * m_size;
    p.setPen(QPen(line, 0.5));
    p.setBrush(fill);
    // The pen is 0.5 wide and centred on the path, so an inset of 0.25 keeps the whole outline
    // inside the badge.
    p.drawRoundedRect(badge.adjusted(0.25, 0.25, -0.25, -0.25), r, r);
    p.setFont(badgeFont());
    p.setPen(accent);
    p.drawText(badge, Qt::AlignCenter, localizeText(kBadge));
}

} // namespace tavo
