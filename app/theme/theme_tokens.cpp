/*
 * Builds flat ThemeTokens values from the theme data and hands out the one that matches the
 * controller's brightness, scheme and text scale. make() does the whole construction; current()
 * runs it once per combination and then returns the stored value. The font helpers apply the text
 * scale to a copy of a style, so the stored styles stay unscaled.
 */
#include "theme/theme_tokens.h"

#include "theme/colors.h"
#include "theme/theme_controller.h"
#include "theme/theme_neutrals.h"

#include <map>
#include <memory>
#include <tuple>

namespace tavo {

// Without a weight the title style keeps its own, whereas bodyFont() and numberFont() replace the
// style's weight on each call, with 400 by default.
QFont ThemeTokens::titleFont(double size, std::optional<int> weight) const
{
    ThemeTextStyle s = titleStyle.withSize(size);
    if (weight)
        s.weight = *weight;
    return s.toFont(textScale);
}

QFont ThemeTokens::bodyFont(double size, int weight) const
{
    return bodyStyle.withSize(size).withWeight(weight).toFont(textScale);
}

QFont ThemeTokens::numberFont(double size, int weight) const
{
    return numberStyle.withSize(size).withWeight(weight).toFont(textScale);
}

QFont ThemeTokens::monoFont(double size, int weight) const
{
    QFont f = numberFont(size, weight);
    // Size and weight carry over from the number font and only the families are replaced; the hint
    // steers Qt to another fixed-width face if neither family is found.
    f.setStyleHint(QFont::Monospace);
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    return f;
}

ThemeTokens ThemeTokens::make(bool dark, ThemeScheme scheme, double textScale)
{
    ThemeTokens t;
    t.data = buildAppThemeData(dark, scheme);
    const AppThemeData& d = t.data;
    t.dark = dark;
    t.scheme = scheme;
    // Zero, negative and NaN scales become 1.0. current() applies the same rule to its key, so the
    // key and the stored textScale compare equal.
    t.textScale = textScale > 0 ? textScale : 1.0;

    t.primary = d.primary;
    t.onPrimary = d.colorScheme.onPrimary;
    t.primaryDeep = themeAccentDeepColor(dark, scheme);
    t.accent = schemeAccentColor(dark, scheme);
    t.success = themeSuccessColor(dark, scheme);
    t.error = d.colorScheme.error;
    t.danger = QColor::fromRgba(dark ? 0xFFE53935 : 0xFFEF5350);
    t.warning = QColor::fromRgba(0xFFF59E0B);
    t.tint = d.tint;

    t.pageBackground = d.pageBackground;
    t.surface = d.surface;
    t.subtleSurface = d.subtleSurface;
    t.cardColor = d.cardColor;
    t.containerHighest = d.containerHighest;
    t.fieldFill = d.input.fill;
    t.scrim = QColor::fromRgba(neutral::black);

    t.text = QColor::fromRgba(dark ? neutral::lightInk : neutral::ink);
    t.textMuted = QColor::fromRgba(dark ? neutral::lightInkMuted : neutral::inkMuted);
    t.hint = d.input.hintStyle.color;
    t.border = d.borderColor;
    t.muted = mutedColor(dark);
    t.divider = d.dividerColor;

    t.radii = d.radii;
    t.cardBorder = d.cardBorder;
    t.primaryGradient = d.extension.primaryGradient;
    t.backgroundGradient = d.extension.backgroundGradient;
    t.softGradient = d.extension.softGradient;
    t.secondaryGradient = d.extension.secondaryGradient;
    t.cardShadows = d.extension.cardShadows;
    t.edgeShadows = d.extension.edgeShadows;

    t.titleStyle = d.extension.titleStyle;
    t.bodyStyle = d.extension.bodyStyle;
    t.mutedBodyStyle = themeBodyTextStyle(dark, true, scheme);
    t.numberStyle = d.extension.numberStyle;
    return t;
}

const ThemeTokens& ThemeTokens::current()
{
    // One value per (brightness, scheme, scale) ever used, kept for the whole run, so a reference
    // taken before a theme change stays valid.
    struct Key {
        bool dark;
        ThemeScheme scheme;
        double scale;
        bool operator<(const Key& o) const
        {
            return std::tie(dark, scheme, scale) < std::tie(o.dark, o.scheme, o.scale);
        }
    };
    static std::map<Key, std::unique_ptr<ThemeTokens>> cache;
    static const ThemeTokens* last = nullptr;
    const ThemeController& tc = ThemeController::instance();
    const Key key{tc.isDark(), tc.scheme(), tc.textScaleFactor() > 0 ? tc.textScaleFactor() : 1.0};
    // Repeated calls under an unchanged theme end here without a map lookup. Comparing doubles
    // exactly works because textScale was stored from this same key.
    if (last && last->dark == key.dark && last->scheme == key.scheme && last->textScale == key.scale)
        return *last;
    // operator[] adds an empty slot for a new key; if make() throws, the slot stays null and the
    // next call tries again.
    auto& slot = cache[key];
    if (!slot)
        slot = std::make_unique<ThemeTokens>(make(key.dark, key.scheme, key.scale));
    last = slot.get();
    return *last;
}

} // namespace tavo
