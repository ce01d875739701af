/*
 * Supplies the text, colour, size and painting of a small strategy chip through static functions
 * that keep no state between calls. label and color both look the key up in one table through
 * knownOf and fall back when it has no entry. size and paint use the same label and font, so a box
 * of the measured size fits the drawn text.
 */
#include "widgets/ui/strategy_type_chip.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <cmath>

namespace tavo {

namespace {
constexpr double kTypeChipPadH = 5;
constexpr double kTypeChipPadV = 1.5;
constexpr double kTypeChipRadius = 4;

struct Known {
    const char* key;
    const char* label;
    QRgb dark;
    QRgb light;
};

const Known* knownOf(const QString& key)
{
    // Static, so the pointer returned into the table stays valid after the call.
    static const Known table[] = {
        {"bl", "倍量", 0xFFA78BFA, 0xFF7C3AED}, {"yd", "异动", 0xFFF472B6, 0xFFDB2777},
        {"b1", "B1", 0xFF60A5FA, 0xFF2563EB},   {"b2", "B2", 0xFFC084FC, 0xFF9333EA},
        {"zxt", "砖型", 0xFFFBBF24, 0xFFD97706},
    };
    const QString lower = key.toLower();
    for (const Known& k : table)
        if (lower == QLatin1String(k.key))
            return &k;
    return nullptr;
}

QFont chipFont()
{
    return ThemeTokens::current().bodyFont(StrategyTypeChip::kFontSize, 700);
}
} // namespace

QString StrategyTypeChip::label(const QString& key)
{
    if (const Known* k = knownOf(key))
        return localizeText(QString::fromUtf8(k->label));
    return key.toUpper();
}

QColor StrategyTypeChip::color(const QString& key, bool dark)
{
    if (const Known* k = knownOf(key))
        return QColor::fromRgba(dark ? k->dark : k->light);
    return QColor::fromRgba(dark ? 0xFF9CA3AF : 0xFF4B5563);
}

QSizeF StrategyTypeChip::size(const Input& input)
{
    if (input.key.isEmpty())
        return {0, 0};
    const QFontMetricsF fm(chipFont());
    // Both sides are rounded up to whole pixels, with one spare pixel in the width: text 20 wide
    // and 12 high gives 31 by 15.
    return {std::ceil(fm.horizontalAdvance(label(input.key)) + 2 * kTypeChipPadH + 1), std::ceil(fm.height() + 2 * kTypeChipPadV)};
}

void StrategyTypeChip::paint(QPainter& p, const QRectF& box, const Input& input)
{
    if (input.key.isEmpty())
        return;
    const bool dark = ThemeTokens::current().dark;
    const QColor c = color(input.key, dark);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, withOpacity(c, dark ? 0.24 : 0.14));
    g.setColorAt(1, withOpacity(c, dark ? 0.10 : 0.05));
    p.setPen(QPen(withOpacity(c, dark ? 0.45 : 0.35), 0.6));
    p.setBrush(g);
    // Insetting by half of the 0.6 pen width keeps the whole outline inside the box.
    p.drawRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), kTypeChipRadius, kTypeChipRadius);
    p.setFont(chipFont());
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, label(input.key));
    p.restore();
}

} // namespace tavo
