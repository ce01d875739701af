#pragma once
// The complete theme of one scheme and brightness as a plain value: colour roles, surfaces,
// radii, text theme, the looks of the standard controls and the application extension.
// buildAppThemeData is pure; the Qt form (palette, style sheet) is made from it in shell/ui.
#include "theme/app_theme_extension.h"
#include "theme/seed_color_scheme.h"
#include "theme/theme_palette.h"
#include "theme/theme_text_style.h"

#include <QColor>

namespace tavo {

struct ThemeButtonLook {
    QColor background;     // transparent for outlined and text buttons
    QColor foreground;
    BoxBorder outline;     // width 0: none
    qreal elevation = 0;
    qreal paddingH = 0;
    qreal paddingV = 0;
    std::optional<double> textSize;
    int textWeight = 400;
    qreal radius = 0;
    friend bool operator==(const ThemeButtonLook&, const ThemeButtonLook&) = default;
};

struct ThemeInputLook {
    QColor fill;
    qreal paddingH = 16;
    qreal paddingV = 12;
    ThemeTextStyle hintStyle;
    qreal radius = 8;
    BoxBorder border;        // default and enabled
    BoxBorder focusedBorder;
    bool floatingLabelAuto = true;
    bool labelAlignedStart = true;
    bool dense = false;
    bool collapsed = false;
    bool labelAlignedWithHint = false;
    friend bool operator==(const ThemeInputLook&, const ThemeInputLook&) = default;
};

struct ThemeTopBarLook {
    QColor background;
    qreal elevation = 0;
    QColor surfaceTint;            // transparent
    bool lightStatusIcons = false; // the overlay style follows the brightness
    friend bool operator==(const ThemeTopBarLook&, const ThemeTopBarLook&) = default;
};

struct ThemeNavigationBarLook {
    QColor background;
    QColor indicator;
    friend bool operator==(const ThemeNavigationBarLook&, const ThemeNavigationBarLook&) = default;
};

struct ThemeCardLook {
    QColor color;
    QColor shadowColor;
    qreal elevation = 0;
    qreal radius = 0;
    BoxBorder side;
    friend bool operator==(const ThemeCardLook&, const ThemeCardLook&) = default;
};

struct ThemeDialogLook {
    QColor background;
    qreal elevation = 0;
    qreal radius = 0;
    BoxBorder side;
    friend bool operator==(const ThemeDialogLook&, const ThemeDialogLook&) = default;
};

struct ThemeTextTheme {
    ThemeTextStyle titleLarge;  // title style at 20
    ThemeTextStyle titleMedium; // title style at 18
    ThemeTextStyle bodyLarge;   // body style at 16
    ThemeTextStyle bodyMedium;  // body style at 14
    ThemeTextStyle bodySmall;   // muted body style at 12
    ThemeTextStyle labelSmall;  // muted body style at 11
    friend bool operator==(const ThemeTextTheme&, const ThemeTextTheme&) = default;
};

struct AppThemeData {
    bool dark = false;
    ThemeScheme scheme = ThemeScheme::Standard;
    ThemeColorScheme colorScheme;

    QColor primary;
    QColor tint;
    QColor surface;
    QColor pageBackground;
    QColor subtleSurface;
    QColor cardColor;
    QColor containerHighest;
    QColor borderColor;
    QColor dividerColor;
    ThemeRadii radii;
    BoxBorder cardBorder;

    ThemeTopBarLook topBar;
    ThemeNavigationBarLook navigationBar;
    ThemeCardLook card;
    ThemeDialogLook dialog;
    ThemeButtonLook filledButton;
    ThemeButtonLook outlinedButton;
    ThemeButtonLook textButton;
    ThemeInputLook input;
    ThemeTextTheme textTheme;

    // Exactly one extension: the application's own.
    AppThemeExtension extension;

    friend bool operator==(const AppThemeData&, const AppThemeData&) = default;
};

AppThemeData buildAppThemeData(bool dark, ThemeScheme scheme);

} // namespace tavo
