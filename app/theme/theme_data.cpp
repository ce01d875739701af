/*
 * Assembles one complete theme value from a brightness flag and a scheme. The palette gives the
 * primary and tint colours, the tint is mixed into fixed neutrals to make the surfaces, and radii,
 * borders, text styles, colour roles and control looks are filled in from those results. Later
 * steps read fields that earlier ones wrote, so the order of the numbered steps matters. Nothing
 * is cached: each call works the whole theme out again.
 */
#include "theme/theme_data.h"

#include "theme/colors.h"
#include "theme/theme_neutrals.h"

namespace tavo {

namespace {
QColor c(QRgb rgba) { return QColor::fromRgba(rgba); }
} // namespace

AppThemeData buildAppThemeData(bool dark, ThemeScheme scheme)
{
    const ThemePalette& pal = themePalette(scheme);
    const bool cyber = scheme == ThemeScheme::Cyberpunk;
    AppThemeData d;
    d.dark = dark;
    d.scheme = scheme;
    d.primary = c(dark ? pal.primaryDark : pal.primaryLight);
    d.tint = c(dark ? pal.tintDark : pal.tintLight);
    const QColor& tint = d.tint;

    // 1. Surfaces, each a neutral tinted a little toward the scheme.
    d.surface = mixColor(c(dark ? neutral::night : neutral::white), tint,
        dark ? (cyber ? 0.025 : 0.04) : (cyber ? 0.03 : 0.02));
    d.pageBackground = mixColor(c(dark ? neutral::night : neutral::paleGrey), tint,
        dark ? (cyber ? 0.02 : 0.03) : (cyber ? 0.025 : 0.015));
    d.subtleSurface = mixColor(c(dark ? neutral::ink : neutral::paper), tint, cyber ? 0.025 : (dark ? 0.04 : 0.015));
    // In dark mode the card starts at 80 % opacity. The mix moves alpha toward the opaque tint as
    // well, so 0.8 becomes 0.8 + 0.2 × 0.05 = 0.81 (0.805 for cyberpunk) and the card stays
    // slightly see-through.
    d.cardColor = mixColor(dark ? withOpacity(c(neutral::ink), 0.8) : c(neutral::white), tint,
        dark && !cyber ? 0.05 : 0.025);
    d.containerHighest = mixColor(c(dark ? neutral::slate : neutral::paper), tint, dark ? 0.02 : 0.03);
    d.borderColor = tavo::borderColor(dark);
    d.dividerColor = d.borderColor;

    // 2., 3. Radii and the card border.
    d.radii = themeRadii(scheme);
    // withOpacity replaces alpha instead of multiplying it, so the ordinary border ends at alpha
    // 128 whatever alpha borderColor(dark) returned.
    if (cyber)
        d.cardBorder = {dark ? withOpacity(c(neutral::glowIndigo), 0.2) : withOpacity(c(pal.primaryLight), 0.3), 1.0};
    else
        d.cardBorder = {withOpacity(d.borderColor, 0.5), 0.8};

    // 4. Text styles.
    const ThemeTextStyle title = themeTitleTextStyle(dark, scheme);
    const ThemeTextStyle body = themeBodyTextStyle(dark, false, scheme);
    const ThemeTextStyle mutedBody = themeBodyTextStyle(dark, true, scheme);
    const ThemeTextStyle number = themeNumberTextStyle(dark, std::nullopt, std::nullopt, std::nullopt, scheme);

    // 5. Colour roles from the primary colour, with the roles the app sets itself.
    d.colorScheme = colorSchemeFromSeed(d.primary, dark);
    // These roles must follow colorSchemeFromSeed, whose result overwrites the whole struct. The
    // two surface roles reuse the tinted colours of step 1.
    d.colorScheme.primary = d.primary;
    d.colorScheme.onPrimary = c(neutral::white);
    d.colorScheme.error = c(dark ? neutral::errorDark : neutral::errorLight);
    d.colorScheme.surface = d.surface;
    d.colorScheme.surfaceContainerHighest = d.containerHighest;

    // 6. Controls.
    d.topBar = {d.subtleSurface, 0, QColor(Qt::transparent), dark};
    d.navigationBar = {d.surface, withOpacity(d.primary, dark ? 0.15 : 0.12)};
    d.card = {d.cardColor, tint, 0, d.radii.md, d.cardBorder};
    d.dialog = {d.surface, 0, d.radii.lg, d.cardBorder};
    const QColor ink = c(dark ? neutral::lightInk : neutral::ink);
    d.filledButton = {d.primary, c(neutral::white), {}, 0, 24, 16, 16.0, 600, d.radii.sm};
    d.outlinedButton = {QColor(Qt::transparent), ink, {d.borderColor, 1}, 0, 24, 16, 16.0, 500, d.radii.sm};
    d.textButton = {QColor(Qt::transparent), d.primary, {}, 0, 8, 4, std::nullopt, 600, d.radii.sm};
    d.input.fill = c(dark ? neutral::slate : neutral::fieldFill);
    d.input.paddingH = 16;
    d.input.paddingV = 12;
    // Built from an empty style that borrows just the body family, so hints carry no letter
    // spacing or weight.
    d.input.hintStyle = ThemeTextStyle{}.withSize(14).withColor(c(dark ? neutral::lightInkMuted : neutral::hintGrey));
    d.input.hintStyle.family = body.family;
    d.input.radius = d.radii.sm;
    d.input.border = {d.borderColor, 1};
    d.input.focusedBorder = {d.primary, 1.5};
    // withSize returns copies: title and body themselves stay without a size and enter the
    // extension that way below.
    d.textTheme = {title.withSize(20), title.withSize(18), body.withSize(16), body.withSize(14), mutedBody.withSize(12),
                   mutedBody.withSize(11)};

    // 7. The extension.
    AppThemeExtension& e = d.extension;
    // The sources are easy to mix up: softGradient comes from schemeAccentGradient, cardShadows
    // from themeCardShadows and edgeShadows from schemeCardShadow.
    e.primaryGradient = schemeGradient(dark, scheme);
    e.backgroundGradient = schemeBackgroundGradient(dark, scheme);
    e.softGradient = schemeAccentGradient(dark, scheme);
    e.secondaryGradient = schemeSecondaryGradient(dark, scheme);
    e.cardShadows = themeCardShadows(dark, scheme);
    e.edgeShadows = schemeCardShadow(dark, scheme);
    e.borderColor = d.borderColor;
    e.subtleSurface = d.subtleSurface;
    e.cardColor = d.cardColor;
    e.tintColor = tint;
    e.radiusXs = d.radii.xs;
    e.radiusSm = d.radii.sm;
    e.radiusMd = d.radii.md;
    e.radiusLg = d.radii.lg;
    e.cardBorder = d.cardBorder;
    e.titleStyle = title;
    e.bodyStyle = body;
    e.numberStyle = number;
    return d;
}

} // namespace tavo
