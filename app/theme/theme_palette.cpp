/*
 * Turns a scheme and a brightness flag into colours, gradients and shadows by reading one row of a
 * constant table. Every lookup finds its row through indexOf, which sends an out-of-range scheme
 * to the first row, so a lookup has no failure case. The light or dark member of a pair is then
 * picked, and the gradient and shadow functions adjust alpha or mix in the scheme's tint. The
 * colour helpers at the end are shared with the code that builds themes and text styles.
 */
#include "theme/theme_palette.h"

#include <QLinearGradient>
#include <QRectF>
#include <cmath>

namespace tavo {

namespace {

// Rows follow the order of ThemeScheme and values the field order of ThemePalette. Mind the fourth
// pair: the dark gradient's end comes before its start, so in the standard row 0xFF38BDF8 is
// gradientDarkEnd and 0xFF0284C7 is gradientDarkStart.
constexpr ThemePalette kPalettes[] = {
    // standard
    {0xFF2563EB, 0xFF38BDF8, 0xFF1D4ED8, 0xFFBAE6FD, 0xFF3B82F6, 0xFF2563EB, 0xFF38BDF8, 0xFF0284C7,
     0xFF60A5FA, 0xFF2563EB, 0xFF7DD3FC, 0xFF0369A1, 0xFF10B981, 0xFF34D399, 0xFFF59E0B, 0xFFFBBF24,
     0xFF2563EB, 0xFF38BDF8, 0xFFEFF6FF, 0xFFDBEAFE, 0xFF141F32, 0xFF0E1624},
    // amethyst
    {0xFF8B5CF6, 0xFFC084FC, 0xFF7C3AED, 0xFFE9D5FF, 0xFFA78BFA, 0xFF7C3AED, 0xFF8B5CF6, 0xFF581C87,
     0xFFC084FC, 0xFF8B5CF6, 0xFFA78BFA, 0xFF6D28D9, 0xFF10B981, 0xFF34D399, 0xFFF59E0B, 0xFFFBBF24,
     0xFF8B5CF6, 0xFFC084FC, 0xFFF5F3FF, 0xFFEDE9FE, 0xFF1E152A, 0xFF160F20},
    // sunset
    {0xFFF97316, 0xFFFBBF24, 0xFFEA580C, 0xFFFCD34D, 0xFFFB923C, 0xFFF97316, 0xFFF59E0B, 0xFFB45309,
     0xFFFBBF24, 0xFFF97316, 0xFFFCD34D, 0xFFD97706, 0xFF10B981, 0xFFA3E635, 0xFFEA580C, 0xFFF97316,
     0xFFF97316, 0xFFFBBF24, 0xFFFFF7ED, 0xFFFFEDD5, 0xFF261C10, 0xFF1D150B},
    // sakura
    {0xFFEC4899, 0xFFF472B6, 0xFFDB2777, 0xFFFBCFE8, 0xFFF472B6, 0xFFEC4899, 0xFFEC4899, 0xFF9D174D,
     0xFFFBCFE8, 0xFFF472B6, 0xFFF472B6, 0xFFBE185D, 0xFF10B981, 0xFF34D399, 0xFFFB923C, 0xFFFDBA74,
     0xFFEC4899, 0xFFF472B6, 0xFFFDF2F8, 0xFFFCE7F3, 0xFF24141E, 0xFF1B0E16},
    // emerald
    {0xFF059669, 0xFF34D399, 0xFF047857, 0xFFA7F3D0, 0xFF10B981, 0xFF059669, 0xFF34D399, 0xFF065F46,
     0xFF6EE7B7, 0xFF10B981, 0xFFA7F3D0, 0xFF059669, 0xFF059669, 0xFF34D399, 0xFFF59E0B, 0xFFFBBF24,
     0xFF059669, 0xFF34D399, 0xFFECFDF5, 0xFFD1FAE5, 0xFF12241C, 0xFF0B1A13},
    // rose
    {0xFFE11D48, 0xFFFB7185, 0xFFBE123C, 0xFFFECDD3, 0xFFF43F5E, 0xFFE11D48, 0xFFFB7185, 0xFF9F1239,
     0xFFFDA4AF, 0xFFF43F5E, 0xFFFECDD3, 0xFFE11D48, 0xFF10B981, 0xFF34D399, 0xFFFBBF24, 0xFFFDBA74,
     0xFFE11D48, 0xFFFB7185, 0xFFFFF1F2, 0xFFFFE4E6, 0xFF261217, 0xFF1C0B10},
    // cyberpunk
    {0xFF4F46E5, 0xFF818CF8, 0xFF0284C7, 0xFF8B5CF6, 0xFF4F46E5, 0xFF38BDF8, 0xFF6366F1, 0xFF38BDF8,
     0xFF38BDF8, 0xFF6366F1, 0xFF38BDF8, 0xFF8B5CF6, 0xFF10B981, 0xFF34D399, 0xFFF59E0B, 0xFFFBBF24,
     0xFF6366F1, 0xFF6366F1, 0xFFF8FAFC, 0xFFF1F5F9, 0xFF0F172A, 0xFF030712},
};

// Plain pointers to literals let the table be constexpr; the QString values are made at each
// lookup.
struct SchemeInfo {
    const char* name;
    const char16_t* label;
    const char* icon; // a Material icon name
};

// Shares its index with kPalettes, and indexOf checks the bounds of kPalettes alone, so this table
// needs a row for each palette, in the same order.
constexpr SchemeInfo kSchemes[] = {
    {"standard", u"经典蓝", "water_drop"},
    {"amethyst", u"紫罗兰", "auto_awesome"},
    {"sunset", u"赤霞橙", "wb_twilight"},
    {"sakura", u"樱花粉", "favorite"},
    {"emerald", u"翡翠绿", "eco"},
    {"rose", u"玫瑰红", "local_florist"},
    {"cyberpunk", u"量子科技", "bolt"},
};

// A value cast from outside the enum, such as 7 or -1, gives 0, the standard scheme, instead of
// reading past the tables.
int indexOf(ThemeScheme scheme)
{
    const int i = int(scheme);
    return i >= 0 && i < int(std::size(kPalettes)) ? i : 0;
}

QColor argb(QRgb value) { return QColor::fromRgba(value); }

} // namespace

// Written out by hand: a scheme left out of this list could not be found by themeSchemeFromName,
// even with its table rows in place.
QList<ThemeScheme> allThemeSchemes()
{
    return {ThemeScheme::Standard, ThemeScheme::Amethyst, ThemeScheme::Sunset, ThemeScheme::Sakura,
        ThemeScheme::Emerald, ThemeScheme::Rose, ThemeScheme::Cyberpunk};
}

QString themeSchemeName(ThemeScheme scheme) { return QString::fromLatin1(kSchemes[indexOf(scheme)].name); }
QString themeSchemeLabel(ThemeScheme scheme) { return QString::fromUtf16(kSchemes[indexOf(scheme)].label); }
QString themeSchemeIconName(ThemeScheme scheme) { return QString::fromLatin1(kSchemes[indexOf(scheme)].icon); }

// An unknown name gives nullopt rather than the standard scheme, so the caller chooses the
// fallback. "Sakura" does not match "sakura".
std::optional<ThemeScheme> themeSchemeFromName(const QString& name)
{
    for (ThemeScheme s : allThemeSchemes()) {
        if (name == QLatin1String(kSchemes[indexOf(s)].name))
            return s;
    }
    return std::nullopt;
}

const ThemePalette& themePalette(ThemeScheme scheme) { return kPalettes[indexOf(scheme)]; }

// Reads the primary pair; the palette's accent pair is returned by schemeAccentColor.
QColor themeAccentColor(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    return argb(dark ? p.primaryDark : p.primaryLight);
}

QColor themeAccentDeepColor(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    return argb(dark ? p.deepDark : p.deepLight);
}

QColor themeSuccessColor(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    return argb(dark ? p.successDark : p.successLight);
}

QColor schemeAccentColor(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    return argb(dark ? p.accentDark : p.accentLight);
}

QColor schemeTintColor(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    return argb(dark ? p.tintDark : p.tintLight);
}

// The end points are the corners of this rect in its own coordinates, so a gradient made for one
// rect does not fit another that is moved or resized.
QLinearGradient ThemeGradient::toLinearGradient(const QRectF& rect) const
{
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    g.setSpread(QGradient::PadSpread);
    return g;
}

ThemeGradient schemeGradient(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    // In dark mode the end colour drops to alpha 204 (80 %), letting what lies beneath show
    // through toward the bottom-right; the light gradient is opaque.
    if (dark)
        return {argb(p.gradientDarkStart), withAlpha(argb(p.gradientDarkEnd), 204)};
    return {argb(p.gradientLightStart), argb(p.gradientLightEnd)};
}

ThemeGradient schemeSecondaryGradient(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    if (dark)
        return {argb(p.secondaryDarkStart), argb(p.secondaryDarkEnd)};
    return {argb(p.secondaryLightStart), argb(p.secondaryLightEnd)};
}

// Despite the name, this uses the palette's soft pairs, not its accent pair.
ThemeGradient schemeAccentGradient(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    if (dark)
        return {argb(p.softDarkStart), argb(p.softDarkEnd)};
    return {argb(p.softLightStart), argb(p.softLightEnd)};
}

ThemeGradient schemeBackgroundGradient(bool dark, ThemeScheme scheme)
{
    // The tint shifts the neutrals only slightly. For standard light, the red of the white start
    // moves from 255 toward 37 by 0.03, which gives about 248.
    const QColor tint = schemeTintColor(dark, scheme);
    if (dark)
        return {mixColor(argb(0xFF2D3748), tint, 0.03), mixColor(argb(0xFF1A202C), tint, 0.02)};
    return {mixColor(argb(0xFFFFFFFF), tint, 0.03), mixColor(argb(0xFFF7FAFC), tint, 0.02)};
}

// Two layers: a black shadow dropped by 2 and a wider, fainter halo in the scheme's tint. The dark
// values are stronger, with black at alpha 77 against 20.
BoxShadows themeCardShadows(bool dark, ThemeScheme scheme)
{
    const QColor black = argb(0xFF000000);
    const QColor tint = schemeTintColor(dark, scheme);
    if (dark)
        return {{withAlpha(black, 77), {0, 2}, 8, 0}, {withAlpha(tint, 13), {0, 0}, 12, 1}};
    return {{withAlpha(black, 20), {0, 2}, 8, 0}, {withAlpha(tint, 8), {0, 0}, 12, 1}};
}

BoxShadows schemeCardShadow(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    // Only dark cyberpunk gets a centred glow. The other cases get a hard line at alpha 51, as a
    // shadow with offset 1 and no blur shows just as an edge below the box.
    if (scheme == ThemeScheme::Cyberpunk && dark)
        return {{withAlpha(argb(p.primaryDark), 128), {0, 0}, 12, 1}};
    return {{withAlpha(argb(dark ? p.gradientDarkStart : p.gradientLightStart), 51), {0, 1}, 0, 0}};
}

BoxShadows schemeIndicatorShadow(bool dark, ThemeScheme scheme)
{
    const ThemePalette& p = themePalette(scheme);
    // Here cyberpunk glows in both brightnesses, unlike in schemeCardShadow. The dark line of the
    // other schemes also takes the gradient's end colour, not its start.
    if (scheme == ThemeScheme::Cyberpunk)
        return {{withAlpha(argb(dark ? p.deepDark : p.deepLight), 153), {0, 0}, 8, 1}};
    return {{withAlpha(argb(dark ? p.gradientDarkEnd : p.gradientLightStart), 77), {0, 1}, 0, 0}};
}

// Alpha is interpolated like the other channels, without premultiplying, so mixing an opaque
// colour into a translucent one makes it more opaque. t is not clamped; callers keep it in 0..1.
QColor mixColor(const QColor& from, const QColor& toward, double t)
{
    auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    QColor out;
    out.setRgbF(lerp(from.redF(), toward.redF()), lerp(from.greenF(), toward.greenF()),
        lerp(from.blueF(), toward.blueF()), lerp(from.alphaF(), toward.alphaF()));
    return out;
}

// The old alpha is discarded, not scaled, and values outside 0..255 are clamped.
QColor withAlpha(const QColor& color, int alpha)
{
    QColor c = color;
    c.setAlpha(qBound(0, alpha, 255));
    return c;
}

QColor withOpacity(const QColor& color, double opacity)
{
    return withAlpha(color, int(std::lround(255.0 * qBound(0.0, opacity, 1.0))));
}

} // namespace tavo
