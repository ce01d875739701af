/*
 * Supplies the corner radii of each scheme and blends two theme extensions field by field.
 * AppThemeExtension::lerp hands each field to a helper for its type, and all of them get the same
 * fraction t, so the parts of a theme move together. A t of 0 stands for the receiver and 1 for
 * the other theme.
 */
#include "theme/app_theme_extension.h"

namespace tavo {

namespace {
// t is not clamped here: 4 and 8 give 5 at t = 0.25, and a fraction outside 0..1 extrapolates.
qreal lerpD(qreal a, qreal b, double t) { return a + (b - a) * t; }
// The colour is kept; only the geometry shrinks or grows.
BoxShadow scaledBoxShadow(const BoxShadow& s, double f) { return {s.color, s.offset * f, s.blurRadius * f, s.spreadRadius * f}; }
} // namespace

ThemeRadii themeRadii(ThemeScheme scheme)
{
    switch (scheme) {
    case ThemeScheme::Amethyst: return {6, 10, 14, 18};
    case ThemeScheme::Sunset: return {3, 6, 10, 12};
    case ThemeScheme::Sakura: return {8, 14, 20, 26};
    case ThemeScheme::Emerald: return {5, 10, 12, 16};
    // These schemes share the fallback below, which equals the defaults of ThemeRadii.
    case ThemeScheme::Standard:
    case ThemeScheme::Rose:
    case ThemeScheme::Cyberpunk: break;
    }
    return {4, 8, 12, 16};
}

ThemeGradient lerpGradient(const ThemeGradient& a, const ThemeGradient& b, double t)
{
    return {mixColor(a.start, b.start, t), mixColor(a.end, b.end, t)};
}

BoxShadow lerpBoxShadow(const BoxShadow& a, const BoxShadow& b, double t)
{
    return {mixColor(a.color, b.color, t), a.offset + (b.offset - a.offset) * t, lerpD(a.blurRadius, b.blurRadius, t),
            lerpD(a.spreadRadius, b.spreadRadius, t)};
}

BoxShadows lerpBoxShadows(const BoxShadows& a, const BoxShadows& b, double t)
{
    BoxShadows out;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i)
        out << lerpBoxShadow(a[i], b[i], t);
    // At most one of the two loops below runs, for the longer list. With two shadows against one
    // at t = 0.25, the second keeps 0.75 of its size, so a blur of 8 becomes 6. The result has as
    // many entries as the longer list, even at t = 1.
    for (qsizetype i = common; i < a.size(); ++i)
        out << scaledBoxShadow(a[i], 1.0 - t);
    for (qsizetype i = common; i < b.size(); ++i)
        out << scaledBoxShadow(b[i], t);
    return out;
}

BoxBorder lerpBorder(const BoxBorder& a, const BoxBorder& b, double t)
{
    return {mixColor(a.color, b.color, t), lerpD(a.width, b.width, t)};
}

AppThemeExtension AppThemeExtension::lerp(const AppThemeExtension* other, double t) const
{
    if (!other)
        return *this;
    const AppThemeExtension& o = *other;
    // Starts from the struct's defaults, so a field added to the struct has to be blended here as
    // well or it shows its default during an animation.
    AppThemeExtension e;
    e.primaryGradient = lerpGradient(primaryGradient, o.primaryGradient, t);
    e.backgroundGradient = lerpGradient(backgroundGradient, o.backgroundGradient, t);
    e.softGradient = lerpGradient(softGradient, o.softGradient, t);
    e.secondaryGradient = lerpGradient(secondaryGradient, o.secondaryGradient, t);
    e.cardShadows = lerpBoxShadows(cardShadows, o.cardShadows, t);
    e.edgeShadows = lerpBoxShadows(edgeShadows, o.edgeShadows, t);
    e.borderColor = mixColor(borderColor, o.borderColor, t);
    e.subtleSurface = mixColor(subtleSurface, o.subtleSurface, t);
    e.cardColor = mixColor(cardColor, o.cardColor, t);
    e.tintColor = mixColor(tintColor, o.tintColor, t);
    e.radiusXs = lerpD(radiusXs, o.radiusXs, t);
    e.radiusSm = lerpD(radiusSm, o.radiusSm, t);
    e.radiusMd = lerpD(radiusMd, o.radiusMd, t);
    e.radiusLg = lerpD(radiusLg, o.radiusLg, t);
    e.cardBorder = lerpBorder(cardBorder, o.cardBorder, t);
    e.titleStyle = ThemeTextStyle::lerp(titleStyle, o.titleStyle, t);
    e.bodyStyle = ThemeTextStyle::lerp(bodyStyle, o.bodyStyle, t);
    e.numberStyle = ThemeTextStyle::lerp(numberStyle, o.numberStyle, t);
    return e;
}

} // namespace tavo
