/*
 * Measures and paints a rounded badge around a trimmed, localised name. The short overloads of
 * size() and paint() build the font and metrics from the input and hand over to the long ones,
 * which do the work. Both sides use the same paddings and the same emptiness test, so a box of the
 * size returned shows the text uncut. Nothing is stored here, but theme and font size are read on
 * each call, so a font held by a host must be made again when either changes.
 */
#include "widgets/ui/industry_badge.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <cmath>

namespace tavo {

namespace {
constexpr double kIndustryPadH = 5;
constexpr double kIndustryPadV = 1.5;
constexpr double kIndustryRadius = 4;

QFont industryBadgeFont(const IndustryBadge::Input& input)
{
    return ThemeTokens::current().bodyFont(input.fontSize, 600);
}
} // namespace

bool IndustryBadge::isEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed.toUpper() == QLatin1String("ETF");
}

QString IndustryBadge::displayText(const QString& text)
{
    return localizeName(text.trimmed());
}

QColor IndustryBadge::colorOf(const Input& input)
{
    return input.color.value_or(ThemeTokens::current().primary);
}

QFont IndustryBadge::font(const Input& input)
{
    return industryBadgeFont(input);
}

QSizeF IndustryBadge::size(const Input& input)
{
    if (isEmpty(input.text))
        return {0, 0};
    return size(input, QFontMetricsF(industryBadgeFont(input)));
}

QSizeF IndustryBadge::size(const Input& input, const QFontMetricsF& fm)
{
    if (isEmpty(input.text))
        return {0, 0};
    // The extra 1 keeps rounding from cutting a text that just fits: an advance of 30.2 gives
    // ceil(30.2 + 10 + 1) = 42, which leaves 32 for the text in paint().
    return {std::ceil(fm.horizontalAdvance(displayText(input.text)) + 2 * kIndustryPadH + 1), std::ceil(fm.height() + 2 * kIndustryPadV)};
}

void IndustryBadge::paint(QPainter& p, const QRectF& box, const Input& input)
{
    // Tested here as well as in the long overload, so no font is made for a badge that will not be
    // drawn.
    if (isEmpty(input.text) || box.width() <= 2 * kIndustryPadH)
        return;
    const QFont font = industryBadgeFont(input);
    paint(p, box, input, font, QFontMetricsF(font));
}

void IndustryBadge::paint(QPainter& p, const QRectF& box, const Input& input, const QFont& font, const QFontMetricsF& fm)
{
    // A box 10 wide or less has no room left between the two paddings of 5.
    if (isEmpty(input.text) || box.width() <= 2 * kIndustryPadH)
        return;
    const QColor c = colorOf(input);
    const QString text = fm.elidedText(displayText(input.text), Qt::ElideRight, box.width() - 2 * kIndustryPadH);
    // Right-aligned: a badge narrower than its box hugs the box's right edge.
    const double w = std::min(box.width(), std::ceil(fm.horizontalAdvance(text) + 2 * kIndustryPadH + 1));
    const double h = std::min(box.height(), std::ceil(fm.height() + 2 * kIndustryPadV));
    // In a box from 0 to 100 a badge 42 wide starts at 58; vertically it is centred.
    const QRectF badge(box.right() - w, box.center().y() - h / 2, w, h);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(input.bordered ? QPen(withOpacity(c, input.dark ? 0.35 : 0.28), 0.6) : QPen(Qt::NoPen));
    p.setBrush(withOpacity(c, input.dark ? 0.14 : 0.08));
    // Half the 0.6 pen is taken off each side, so the outline stays inside the badge.
    p.drawRoundedRect(badge.adjusted(0.3, 0.3, -0.3, -0.3), kIndustryRadius, kIndustryRadius);
    p.setFont(font);
    p.setPen(withOpacity(c, input.dark ? 0.9 : 0.8));
    p.drawText(badge.adjusted(kIndustryPadH, 0, -kIndustryPadH, 0), Qt::AlignVCenter | Qt::AlignRight, text);
    p.restore();
}

} // namespace tavo
