/*
 * Measures and paints a chip laid out from left to right as dot, optional label and value. size()
 * adds up the same paddings, gaps and font advances that paint() steps through, so a change to one
 * must be made in the other. The colour and opacity come from the input, while the fonts, the
 * muted label colour and the dark switch are read from the current theme on each call.
 */
#include "widgets/ui/label_value_chip.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
constexpr double kPadLeft = 6;
constexpr double kPadRight = 7;
constexpr double kDotGap = 4;
constexpr double kLabelGap = 3;
constexpr double kChipPadV = 3;

QFont labelFont(bool compact)
{
    return ThemeTokens::current().bodyFont(LabelValueChip::fontSize(compact), 500);
}

QFont chipValueFont(bool compact)
{
    return ThemeTokens::current().bodyFont(LabelValueChip::fontSize(compact), 700);
}
} // namespace

QSizeF LabelValueChip::size(const Input& input)
{
    const QFontMetricsF lm(labelFont(input.compact));
    const QFontMetricsF vm(chipValueFont(input.compact));
    // An empty label drops its gap too, so the value follows the dot directly.
    const double labelW = input.label.isEmpty() ? 0 : lm.horizontalAdvance(input.label) + kLabelGap;
    // Compact, with a label advance of 20 and a value advance of 30: 6 + 3.5 + 4 + 23 + 30 + 7 =
    // 73.5, rounded up to 74.
    const double w = kPadLeft + dotDiameter(input.compact) + kDotGap + labelW + vm.horizontalAdvance(input.value) + kPadRight;
    return {std::ceil(w), std::ceil(std::max(lm.height(), vm.height()) + 2 * kChipPadV)};
}

void LabelValueChip::paint(QPainter& p, const QRectF& box, const Input& input)
{
    const ThemeTokens& t = ThemeTokens::current();
    const double o = input.opacity;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(input.color, (t.dark ? 0.25 : 0.18) * o), 0.8));
    p.setBrush(withOpacity(input.color, (t.dark ? 0.08 : 0.05) * o));
    p.drawRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), cornerRadius(), cornerRadius());

    // The dot with a soft glow of its own colour.
    const double d = dotDiameter(input.compact);
    const QPointF centre(box.left() + kPadLeft + d / 2, box.center().y());
    p.setPen(Qt::NoPen);
    // The glow reaches 1.3 diameters from the centre: for a dot of 4.5 that is 5.85 around a
    // centre at 8.25, so it stays 2.4 inside the left edge.
    QRadialGradient glow(centre, d * 1.3);
    glow.setColorAt(0, withOpacity(input.color, 0.45 * o));
    glow.setColorAt(1, withOpacity(input.color, 0));
    p.setBrush(glow);
    p.drawEllipse(centre, d * 1.3, d * 1.3);
    p.setBrush(withOpacity(input.color, o));
    p.drawEllipse(centre, d / 2, d / 2);

    double x = box.left() + kPadLeft + d + kDotGap;
    if (!input.label.isEmpty()) {
        const QFont f = labelFont(input.compact);
        const double w = QFontMetricsF(f).horizontalAdvance(input.label);
        p.setFont(f);
        // The label does not follow the opacity in steps: below 1 it is drawn at 0.6, whatever the
        // value.
        p.setPen(withOpacity(t.textMuted, o < 1 ? 0.6 : 1));
        p.drawText(QRectF(x, box.top(), w + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, input.label);
        x += w + kLabelGap;
    }
    p.setFont(chipValueFont(input.compact));
    p.setPen(withOpacity(input.color, o));
    // The width is held at zero or more, since in a narrow box x can pass the right edge.
    p.drawText(QRectF(x, box.top(), std::max(0.0, box.right() - x), box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               input.value);
    p.restore();
}

} // namespace tavo
