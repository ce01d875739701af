#pragma once
// Text styles as plain values: colour, the literal font-family value, optional size and weight,
// letter spacing, line height, text shadows and tabular figures. The three lookups give the
// title, body and number styles of a scheme; toFont() turns a style into a QFont on this system.
#include "theme/theme_palette.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

struct TextShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

struct ThemeTextStyle {
    QColor color;
    // The family value exactly as the scheme names it ("Georgia, serif", the PingFang stack, ...);
    // fontFamiliesFor() maps it to the families installed here.
    QString family;
    std::optional<double> size;   // logical pixels, before the text scale
    std::optional<int> weight;    // 100..900
    double letterSpacing = 0;     // logical pixels
    std::optional<double> height; // line height as a multiple of the size
    QList<TextShadow> shadows;
    bool tabularFigures = false;

    ThemeTextStyle withSize(double value) const;
    ThemeTextStyle withWeight(int value) const;
    ThemeTextStyle withColor(const QColor& value) const;
    ThemeTextStyle withHeight(double value) const;

    // The pixel size after the text scale (at least 1); 14 when the style has no size.
    int pixelSize(double textScale = 1.0) const;
    // A font for this system: mapped families (with per-glyph fallback), the scaled pixel size,
    // the weight (400 when absent) and the letter spacing.
    QFont toFont(double textScale = 1.0) const;
    // The height of one line in pixels: size × height factor, else the font's own line spacing.
    qreal lineHeightPx(double textScale = 1.0) const;

    // Colours, sizes, weights, spacing and shadows interpolated; family and figure style switch
    // half way, as a text cannot be half in one family.
    static ThemeTextStyle lerp(const ThemeTextStyle& a, const ThemeTextStyle& b, double t);

    friend bool operator==(const ThemeTextStyle&, const ThemeTextStyle&) = default;
};

// The family values the schemes use.
QString pingFangFamilyStack();
QString numericFamilyStack();

// Installed families for a family value, in preference order: the sans families map to
// Noto Sans CJK SC, the serif ones to Noto Serif CJK SC and the condensed display face to
// DejaVu Sans Condensed; the figures stack maps to Noto Sans CJK SC too, whose digits all share
// one advance width. Noto Sans CJK SC always ends the list for Chinese glyphs.
QStringList fontFamiliesFor(const QString& familyValue);

// Title: no size (callers set it); light ink or ink; family, weight and spacing of the scheme;
// cyberpunk dark adds a faint indigo glow.
ThemeTextStyle themeTitleTextStyle(bool dark, ThemeScheme scheme = ThemeScheme::Standard);
// Body: no size or weight; muted gives the muted inks.
ThemeTextStyle themeBodyTextStyle(bool dark, bool muted = false, ThemeScheme scheme = ThemeScheme::Standard);
// Figures: the numeric stack with tabular digits; the given colour, size and weight when given.
ThemeTextStyle themeNumberTextStyle(bool dark, std::optional<QColor> color = std::nullopt,
    std::optional<double> size = std::nullopt, std::optional<int> weight = std::nullopt,
    ThemeScheme scheme = ThemeScheme::Standard);

} // namespace tavo
