#pragma once
// A full set of colour roles generated from one seed colour: the tonal-spot scheme of the
// Material 3 colour system (hue, chroma and tone in the CAM16 / L* space), at standard contrast.
#include <QColor>
#include <vector>

namespace tavo {

struct ThemeColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant, surfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

    friend bool operator==(const ThemeColorScheme&, const ThemeColorScheme&) = default;
};

// Served from the precomputed table for the palette's seeds (the full computation takes a few
// milliseconds, which start-up should not pay), computed for any other seed.
ThemeColorScheme colorSchemeFromSeed(const QColor& seed, bool dark);
// Always computed.
ThemeColorScheme computeColorSchemeFromSeed(const QColor& seed, bool dark);
bool isPrecomputedColorScheme(const QColor& seed, bool dark);
// Every colour role in the precomputed table's order.
using ColorSchemeRole = QColor ThemeColorScheme::*;
const std::vector<ColorSchemeRole>& colorSchemeRoles();

// Hue (degrees), chroma and tone (L*, 0..100) of a colour.
struct HctColor {
    double hue = 0;
    double chroma = 0;
    double tone = 0;
};
HctColor hctFromColor(const QColor& color);
// The sRGB colour of that tone and hue with the chroma closest to the one asked that fits in sRGB.
QColor colorFromHct(double hue, double chroma, double tone);

} // namespace tavo
