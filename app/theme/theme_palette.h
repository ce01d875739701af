#pragma once
// The seven colour schemes and their palettes, and the lookups that turn (dark flag, scheme)
// into a colour, a gradient or box shadows. Constant tables and pure functions only.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

class QLinearGradient;
class QRectF;

namespace tavo {

// Order is fixed: the scheme picker lists them so and the palette table follows it.
enum class ThemeScheme { Standard, Amethyst, Sunset, Sakura, Emerald, Rose, Cyberpunk };

QList<ThemeScheme> allThemeSchemes();
// The text stored in the preferences ("standard", "amethyst", ...).
QString themeSchemeName(ThemeScheme scheme);
// The picker's label in simplified Chinese; pass it through localizeText to show it.
QString themeSchemeLabel(ThemeScheme scheme);
// The picker's icon, a name from the app's icon set.
QString themeSchemeIconName(ThemeScheme scheme);
// Exact, case-sensitive match of a stored name.
std::optional<ThemeScheme> themeSchemeFromName(const QString& name);

// 22 opaque colours as eleven light/dark pairs (0xAARRGGBB).
struct ThemePalette {
    QRgb primaryLight, primaryDark;
    QRgb deepLight, deepDark;
    QRgb gradientLightStart, gradientLightEnd;
    QRgb gradientDarkEnd, gradientDarkStart;
    QRgb secondaryLightStart, secondaryLightEnd;
    QRgb secondaryDarkStart, secondaryDarkEnd;
    QRgb successLight, successDark;
    QRgb accentLight, accentDark;
    QRgb tintLight, tintDark;
    QRgb softLightStart, softLightEnd;
    QRgb softDarkStart, softDarkEnd;
};

const ThemePalette& themePalette(ThemeScheme scheme);

QColor themeAccentColor(bool dark, ThemeScheme scheme = ThemeScheme::Standard);
QColor themeAccentDeepColor(bool dark, ThemeScheme scheme);
QColor themeSuccessColor(bool dark, ThemeScheme scheme = ThemeScheme::Standard);
QColor schemeAccentColor(bool dark, ThemeScheme scheme = ThemeScheme::Standard);
QColor schemeTintColor(bool dark, ThemeScheme scheme = ThemeScheme::Standard);

// A two-stop linear gradient from the top-left to the bottom-right corner, stops at 0 and 1,
// the end colours continuing beyond the corners.
struct ThemeGradient {
    QColor start;
    QColor end;

    QLinearGradient toLinearGradient(const QRectF& rect) const;
    friend bool operator==(const ThemeGradient&, const ThemeGradient&) = default;
};

ThemeGradient schemeGradient(bool dark, ThemeScheme scheme);
ThemeGradient schemeSecondaryGradient(bool dark, ThemeScheme scheme);
ThemeGradient schemeAccentGradient(bool dark, ThemeScheme scheme = ThemeScheme::Standard);
ThemeGradient schemeBackgroundGradient(bool dark, ThemeScheme scheme = ThemeScheme::Standard);

// A box shadow with the normal blur style.
struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal spreadRadius = 0;
    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};
using BoxShadows = QList<BoxShadow>;

BoxShadows themeCardShadows(bool dark, ThemeScheme scheme = ThemeScheme::Standard);
BoxShadows schemeCardShadow(bool dark, ThemeScheme scheme = ThemeScheme::Standard);
BoxShadows schemeIndicatorShadow(bool dark, ThemeScheme scheme);

// Per-channel linear interpolation of alpha, red, green and blue (each in 0..1) by t.
QColor mixColor(const QColor& from, const QColor& toward, double t);
// The colour with its alpha replaced by alpha/255.
QColor withAlpha(const QColor& color, int alpha);
// An opacity fraction as alpha: round(255 × opacity), so 50 % is 128.
QColor withOpacity(const QColor& color, double opacity);

} // namespace tavo
