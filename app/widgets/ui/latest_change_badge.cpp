/*
 * Measures and paints a badge with a muted prefix followed by a signed percentage, whose sign
 * picks the colour of value, outline and fill. The short overloads of size() and paint() take
 * Fonts::current() and pass it to the long ones. size() and paint() walk the same paddings, gap
 * and advances, so they must change together. A host that keeps a Fonts must make it again when
 * the theme's fonts change.
 */
#include "widgets/ui/latest_change_badge.h"

#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <cmath>

namespace tavo {

namespace {
constexpr double kChangePadH = 4.5;
constexpr double kChangePadV = 1.5;
constexpr double kChangeGap = 2;
constexpr double kChangeRadius = 4;

QFont prefixFont()
{
    return ThemeTokens::current().bodyFont(LatestChangeBadge::kFontSize, 500);
}
QFont changeValueFont()
{
    return ThemeTokens::current().numberFont(LatestChangeBadge::kFontSize, 700);
}
} // namespace

QString LatestChangeBadge::prefix()
{
    return localizeText(QStringLiteral("现"));
}

QString LatestChangeBadge::valueText(const Input& input)
{
    return signedPercentText(input.latestChange);
}

LatestChangeBadge::Fonts LatestChangeBadge::Fonts::current()
{
    const QFont p = prefixFont();
    const QFont v = changeValueFont();
    // The metrics are made from the very fonts stored beside them, so measuring and drawing agree.
    return {p, v, QFontMetricsF(p), QFontMetricsF(v)};
}

QSizeF LatestChangeBadge::size(const Input& input)
{
    return size(input, Fonts::current());
}

QSizeF LatestChangeBadge::size(const Input& input, const Fonts& fonts)
{
    const QFontMetricsF& pm = fonts.prefixMetrics;
    const QFontMetricsF& vm = fonts.valueMetrics;
    // With a prefix advance of 10.5 and a value advance of 38: 4.5 + 10.5 + 2 + 38 + 4.5 + 1 =
    // 60.5, rounded up to 61. The 1 is slack for rounding.
    const double w = kChangePadH + pm.horizontalAdvance(prefix()) + kChangeGap + vm.horizontalAdvance(valueText(input)) + kChangePadH + 1;
    return {std::ceil(w), std::ceil(std::max(pm.height(), vm.height()) + 2 * kChangePadV)};
}

void LatestChangeBadge::paint(QPainter& p, const QRectF& box, const Input& input)
{
    paint(p, box, input, Fonts::current());
}

void LatestChangeBadge::paint(QPainter& p, const QRectF& box, const Input& input, const Fonts& fonts)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor c = colorBySign(input.dark, input.latestChange);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(c, input.dark ? 0.35 : 0.25), 0.6));
    p.setBrush(withOpacity(c, input.dark ? 0.14 : 0.08));
    // Inset by half the 0.6 pen, so the outline stays within the box.
    p.drawRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), kChangeRadius, kChangeRadius);
    const QString pre = prefix();
    const double pw = fonts.prefixMetrics.horizontalAdvance(pre);
    p.setFont(fonts.prefix);
    p.setPen(t.textMuted);
    p.drawText(QRectF(box.left() + kChangePadH, box.top(), pw + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, pre);
    p.setFont(fonts.value);
    p.setPen(c);
    // The value starts where size() counted it: with a prefix of 10.5, at 4.5 + 10.5 + 2 = 17 from
    // the left.
    const double x = box.left() + kChangePadH + pw + kChangeGap;
    // The width is held at zero or more for a box that ends before the value starts.
    p.drawText(QRectF(x, box.top(), std::max(0.0, box.right() - x), box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               valueText(input));
    p.restore();
}

} // namespace tavo
