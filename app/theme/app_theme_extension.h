#pragma once
// The application's own part of the theme data: gradients, shadows, surfaces, radii, the card
// border and the three text styles of one scheme and brightness.
#include "theme/theme_palette.h"
#include "theme/theme_text_style.h"

#include <QColor>

namespace tavo {

// Corner radii of one scheme (logical pixels, all four corners).
struct ThemeRadii {
    qreal xs = 4;
    qreal sm = 8;
    qreal md = 12;
    qreal lg = 16;
    friend bool operator==(const ThemeRadii&, const ThemeRadii&) = default;
};

ThemeRadii themeRadii(ThemeScheme scheme);

// Four equal sides.
struct BoxBorder {
    QColor color;
    qreal width = 0;
    friend bool operator==(const BoxBorder&, const BoxBorder&) = default;
};

struct AppThemeExtension {
    ThemeGradient primaryGradient;
    ThemeGradient backgroundGradient;
    ThemeGradient softGradient;
    ThemeGradient secondaryGradient;
    BoxShadows cardShadows;
    BoxShadows edgeShadows;
    QColor borderColor;
    QColor subtleSurface;
    QColor cardColor;
    QColor tintColor;
    qreal radiusXs = 4;
    qreal radiusSm = 8;
    qreal radiusMd = 12;
    qreal radiusLg = 16;
    BoxBorder cardBorder;
    ThemeTextStyle titleStyle;
    ThemeTextStyle bodyStyle;
    ThemeTextStyle numberStyle;

    // Every field interpolated at t (used while one theme animates into another). Without an
    // extension to move toward (nullptr) the receiver comes back unchanged.
    AppThemeExtension lerp(const AppThemeExtension* other, double t) const;

    friend bool operator==(const AppThemeExtension&, const AppThemeExtension&) = default;
};

ThemeGradient lerpGradient(const ThemeGradient& a, const ThemeGradient& b, double t);
BoxShadow lerpBoxShadow(const BoxShadow& a, const BoxShadow& b, double t);
// Pairwise; a shadow without a partner shrinks away (or grows in) with the fraction.
BoxShadows lerpBoxShadows(const BoxShadows& a, const BoxShadows& b, double t);
BoxBorder lerpBorder(const BoxBorder& a, const BoxBorder& b, double t);

} // namespace tavo
