/*
 * Builds the title, body and number styles of a scheme and turns such a style into a font. A style
 * keeps the family text its scheme names, and fontFamiliesFor translates that text into concrete
 * families when toFont runs. Size and weight may stay absent until a caller sets them; the
 * conversions then use 14 and 400. Styles are values: the with functions return changed copies,
 * and lerp blends two styles into a third.
 */
#include "theme/theme_text_style.h"

#include "theme/theme_neutrals.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

struct Typography {
    QString titleFamily;
    int titleWeight;
    double titleSpacing;
    QString bodyFamily;
    double bodySpacing;
};

// The switch has no default, so a compiler can warn about an unhandled scheme. The return after it
// serves values outside the enum with the standard typography, matching the palette lookup.
Typography typographyOf(ThemeScheme scheme)
{
    const QString pf = pingFangFamilyStack();
    switch (scheme) {
    case ThemeScheme::Standard: return {pf, 700, -0.3, pf, -0.1};
    case ThemeScheme::Amethyst: return {QStringLiteral("Georgia, serif"), 700, 0.2, QStringLiteral("Georgia, serif"), 0.1};
    case ThemeScheme::Sunset: return {QStringLiteral("Inter, sans-serif"), 800, 0.5, QStringLiteral("Inter, sans-serif"), 0};
    case ThemeScheme::Sakura:
        return {QStringLiteral("system-ui, sans-serif"), 700, -0.1, QStringLiteral("system-ui, sans-serif"), 0};
    case ThemeScheme::Emerald: return {QStringLiteral("PingFang SC, sans-serif"), 600, 0, pf, -0.1};
    case ThemeScheme::Rose: return {QStringLiteral("Impact, sans-serif"), 900, -0.5, pf, -0.1};
    case ThemeScheme::Cyberpunk: return {pf, 800, -0.2, pf, -0.1};
    }
    return {pf, 700, -0.3, pf, -0.1};
}

QColor inkFor(bool dark, bool muted)
{
    if (muted)
        return QColor::fromRgba(dark ? neutral::lightInkMuted : neutral::inkMuted);
    return QColor::fromRgba(dark ? neutral::lightInk : neutral::ink);
}

const QString kSans = QStringLiteral("Noto Sans CJK SC");
const QString kSerif = QStringLiteral("Noto Serif CJK SC");
const QString kCondensed = QStringLiteral("DejaVu Sans Condensed");
// Its Latin digits share one advance width by default, which is what "tnum" asks for.
const QString kFigures = QStringLiteral("Noto Sans CJK SC");
const QString kFiguresFallback = QStringLiteral("DejaVu Sans");

// Takes one bare name, without quotes or commas. Any name not listed here becomes the sans family,
// so a new serif or condensed face must be added to these tests.
QString mapFamily(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("georgia") || n == QLatin1String("serif") || n == QLatin1String("times new roman"))
        return kSerif;
    if (n == QLatin1String("impact"))
        return kCondensed;
    // PingFang SC, Inter, system-ui, -apple-system, Segoe UI, Roboto, Helvetica, Arial, sans-serif ...
    return kSans;
}

double lerpValue(double a, double b, double t) { return a + (b - a) * t; }

// With both values present the result is interpolated. With one absent there is nothing to blend,
// so it switches half way: from 14 to absent, t = 0.4 gives 14 and t = 0.5 gives absent.
template <class T>
std::optional<T> lerpOpt(const std::optional<T>& a, const std::optional<T>& b, double t)
{
    if (a && b)
        return T(lerpValue(double(*a), double(*b), t));
    return t < 0.5 ? a : b;
}

// Fades a shadow by shrinking its offset and blur toward zero; its colour and alpha stay.
TextShadow scaledTextShadow(const TextShadow& s, double f) { return {s.color, s.offset * f, s.blurRadius * f}; }

} // namespace

QString pingFangFamilyStack()
{
    return QStringLiteral(
        "PingFang SC, -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, \"Helvetica Neue\", Arial, sans-serif");
}

QString numericFamilyStack()
{
    return QStringLiteral("Inter, -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, Helvetica, Arial, sans-serif");
}

// "Georgia, serif" maps to the serif family twice, is kept once, and gets the sans family
// appended: two entries. The PingFang stack collapses to the sans family alone.
QStringList fontFamiliesFor(const QString& familyValue)
{
    QStringList out;
    // The whole text is compared, so a numeric stack with one character changed would be handled
    // as an ordinary list and lose the figures fallback.
    if (familyValue == numericFamilyStack()) {
        // Qt 6.4 cannot switch on "tnum": the figures font must draw every digit at one width.
        out << kFigures << kFiguresFallback;
    } else {
        const QStringList parts = familyValue.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString part : parts) {
            part = part.trimmed();
            // The size test stops a lone quote from counting as both the opening and the closing
            // one.
            if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
                part = part.mid(1, part.size() - 2);
            // A blank entry would otherwise map to the sans family and could take a place ahead of
            // the wanted one.
            if (part.isEmpty())
                continue;
            const QString mapped = mapFamily(part);
            if (!out.contains(mapped))
                out << mapped;
        }
    }
    // Chinese glyphs always have a home.
    if (!out.contains(kSans))
        out << kSans;
    return out;
}

ThemeTextStyle ThemeTextStyle::withSize(double value) const
{
    ThemeTextStyle s = *this;
    s.size = value;
    return s;
}

ThemeTextStyle ThemeTextStyle::withWeight(int value) const
{
    ThemeTextStyle s = *this;
    s.weight = value;
    return s;
}

ThemeTextStyle ThemeTextStyle::withColor(const QColor& value) const
{
    ThemeTextStyle s = *this;
    s.color = value;
    return s;
}

ThemeTextStyle ThemeTextStyle::withHeight(double value) const
{
    ThemeTextStyle s = *this;
    s.height = value;
    return s;
}

// Rounded to whole pixels: size 16 at scale 1.15 is 18.4 and gives 18. The minimum of 1 is needed
// because QFont rejects a pixel size of zero or less.
int ThemeTextStyle::pixelSize(double textScale) const
{
    return std::max(1, int(std::lround(size.value_or(14.0) * textScale)));
}

// Colour, shadows and line height have no place in a QFont, so drawing code must take them from
// the style.
QFont ThemeTextStyle::toFont(double textScale) const
{
    QFont f;
    f.setFamilies(fontFamiliesFor(family));
    f.setPixelSize(pixelSize(textScale));
    // Qt 6 weights use the same 100..900 scale, so the number can be cast directly once clamped.
    f.setWeight(QFont::Weight(std::clamp(weight.value_or(400), 100, 900)));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

qreal ThemeTextStyle::lineHeightPx(double textScale) const
{
    // Uses the unrounded size, not pixelSize: size 14 at scale 1.1 with height 1.5 gives 23.1,
    // although the font itself is 15 pixels.
    if (height)
        return size.value_or(14.0) * textScale * *height;
    return QFontMetricsF(toFont(textScale)).lineSpacing();
}

ThemeTextStyle ThemeTextStyle::lerp(const ThemeTextStyle& a, const ThemeTextStyle& b, double t)
{
    // The copy decides family and tabularFigures, with b winning at exactly 0.5; the other fields
    // are recomputed below.
    ThemeTextStyle s = t < 0.5 ? a : b;
    s.color = mixColor(a.color, b.color, t);
    s.size = lerpOpt(a.size, b.size, t);
    // Unlike size, a single missing weight counts as 400: from 700 to absent at t = 0.5 gives 550,
    // which rounds to 600. If both are absent, the weight stays absent.
    if (a.weight || b.weight) {
        // Weights step by hundreds, as fonts do.
        const double w = lerpValue(a.weight.value_or(400), b.weight.value_or(400), t);
        s.weight = std::clamp(int(std::lround(w / 100.0)) * 100, 100, 900);
    }
    s.letterSpacing = lerpValue(a.letterSpacing, b.letterSpacing, t);
    s.height = lerpOpt(a.height, b.height, t);
    s.shadows.clear();
    // Shadows are paired by position. Surplus ones in a shrink away and surplus ones in b grow in,
    // so a glow of blur 6 fading to none has blur 4.5 at t = 0.25.
    const qsizetype common = std::min(a.shadows.size(), b.shadows.size());
    for (qsizetype i = 0; i < common; ++i) {
        const TextShadow& x = a.shadows[i];
        const TextShadow& y = b.shadows[i];
        s.shadows << TextShadow{mixColor(x.color, y.color, t), x.offset + (y.offset - x.offset) * t,
                                lerpValue(x.blurRadius, y.blurRadius, t)};
    }
    for (qsizetype i = common; i < a.shadows.size(); ++i)
        s.shadows << scaledTextShadow(a.shadows[i], 1.0 - t);
    for (qsizetype i = common; i < b.shadows.size(); ++i)
        s.shadows << scaledTextShadow(b.shadows[i], t);
    return s;
}

ThemeTextStyle themeTitleTextStyle(bool dark, ThemeScheme scheme)
{
    const Typography ty = typographyOf(scheme);
    ThemeTextStyle s;
    s.color = inkFor(dark, false);
    s.family = ty.titleFamily;
    s.weight = ty.titleWeight;
    s.letterSpacing = ty.titleSpacing;
    // The glow has no offset, so it surrounds the letters evenly; opacity 0.22 becomes alpha 56.
    if (dark && scheme == ThemeScheme::Cyberpunk)
        s.shadows << TextShadow{withOpacity(QColor::fromRgba(neutral::glowIndigo), 0.22), {0, 0}, 6};
    return s;
}

// Weight stays absent, so toFont draws body text at 400 unless a caller sets one.
ThemeTextStyle themeBodyTextStyle(bool dark, bool muted, ThemeScheme scheme)
{
    const Typography ty = typographyOf(scheme);
    ThemeTextStyle s;
    s.color = inkFor(dark, muted);
    s.family = ty.bodyFamily;
    s.letterSpacing = ty.bodySpacing;
    return s;
}

// The scheme affects only the letter spacing here. The family must be exactly
// numericFamilyStack(), since fontFamiliesFor recognises figures by that text and not by
// tabularFigures.
ThemeTextStyle themeNumberTextStyle(bool dark, std::optional<QColor> color, std::optional<double> size,
    std::optional<int> weight, ThemeScheme scheme)
{
    ThemeTextStyle s;
    s.color = color.value_or(inkFor(dark, false));
    s.size = size;
    s.weight = weight;
    s.family = numericFamilyStack();
    s.tabularFigures = true;
    s.letterSpacing = scheme == ThemeScheme::Cyberpunk ? -0.1 : -0.2;
    return s;
}

} // namespace tavo
