#pragma once
// What painters and custom widgets read: the theme in effect (brightness, scheme, text scale)
// flattened into colours, radii, gradients, shadows and fonts. ThemeTokens::current() follows
// ThemeController; widgets read it in their refresh() or paintEvent().
#include "theme/theme_data.h"

#include <QColor>
#include <QFont>

namespace tavo {

struct ThemeTokens {
    bool dark = false;
    ThemeScheme scheme = ThemeScheme::Standard;
    double textScale = 1.0;

    // Scheme colours.
    QColor primary;     // themeAccentColor: filled controls, highlights, focus
    QColor onPrimary;   // text on primary fills
    QColor primaryDeep; // themeAccentDeepColor: text on primary-tinted backgrounds
    QColor accent;      // schemeAccentColor: attention (warnings, highlighted chips)
    QColor success;     // themeSuccessColor
    QColor error;       // the theme's error colour
    QColor danger;      // destructive actions: #E53935 dark, #EF5350 light
    QColor warning;     // #F59E0B
    QColor tint;

    // Surfaces.
    QColor pageBackground;
    QColor surface;       // dialogs, menus, popups
    QColor subtleSurface; // top bars, headers, quiet fills
    QColor cardColor;     // translucent in dark mode
    QColor containerHighest;
    QColor fieldFill;     // text inputs
    QColor scrim;         // black, for dimming

    // Ink and lines.
    QColor text;      // ink / light ink
    QColor textMuted; // ink muted / light ink muted
    QColor hint;      // placeholders
    QColor border;    // borderColor(): card, field and divider outlines
    QColor muted;     // mutedColor(): dialog card and menu outlines
    QColor divider;

    ThemeRadii radii;
    BoxBorder cardBorder;
    ThemeGradient primaryGradient;
    ThemeGradient backgroundGradient;
    ThemeGradient softGradient;
    ThemeGradient secondaryGradient;
    BoxShadows cardShadows;
    BoxShadows edgeShadows;

    ThemeTextStyle titleStyle;
    ThemeTextStyle bodyStyle;
    ThemeTextStyle mutedBodyStyle;
    ThemeTextStyle numberStyle;

    AppThemeData data;

    // Fonts at a logical size before the text scale; the scale is applied here.
    QFont titleFont(double size, std::optional<int> weight = std::nullopt) const;
    QFont bodyFont(double size, int weight = 400) const;
    QFont numberFont(double size, int weight = 400) const;
    // The number style in a monospace face (digits that line up, times that do not jitter).
    QFont monoFont(double size, int weight = 400) const;
    QFont font(const ThemeTextStyle& style) const { return style.toFont(textScale); }
    // A logical text size under the text scale.
    double scaled(double size) const { return size * textScale; }

    static ThemeTokens make(bool dark, ThemeScheme scheme, double textScale = 1.0);
    // The theme in effect now (cached until the brightness, scheme or text scale changes).
    static const ThemeTokens& current();
};

} // namespace tavo
