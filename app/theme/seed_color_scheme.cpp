/*
 * Converts colours between sRGB and hue, chroma and tone, and builds a set of theme colours from
 * one seed. The forward path runs through linear light and XYZ, then to CAM16 for hue and chroma
 * and to L* for tone. The way back has no closed formula here, so colorFromHct searches the Lab
 * plane of the wanted tone. colorSchemeFromSeed prefers a table row and otherwise computes the
 * roles from the seed's hue.
 */
#include "theme/seed_color_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavo {

namespace {

constexpr double kPi = 3.14159265358979323846;
using Vec3 = std::array<double, 3>;

double linearized(double channel) // 0..1 sRGB to 0..1 linear
{
    // The threshold is 12.92 * 0.0031308, the image of the one in delinearized, so both functions
    // switch branch at the same colour.
    return channel <= 0.040449936 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double delinearized(double linear)
{
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

Vec3 xyzFromLinear(const Vec3& l)
{
    // Y is scaled so that white (1, 1, 1) gives 100, since the middle row sums to 1.
    return {100 * (0.41233895 * l[0] + 0.35762064 * l[1] + 0.18051042 * l[2]),
            100 * (0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2]),
            100 * (0.01932141 * l[0] + 0.11916382 * l[1] + 0.95034478 * l[2])};
}

// Undoes xyzFromLinear. Channels may come out below 0 or above 1, which is how inGamut recognises
// a colour that sRGB cannot show.
Vec3 linearFromXyz(const Vec3& x)
{
    const double X = x[0] / 100, Y = x[1] / 100, Z = x[2] / 100;
    return {3.2413774792388685 * X - 1.5376652402851851 * Y - 0.49885366846268053 * Z,
            -0.9691452513005321 * X + 1.8758853451067872 * Y + 0.04156585616912061 * Z,
            0.05562093689691305 * X - 0.20395524564742123 * Y + 1.0571799111220335 * Z};
}

constexpr Vec3 kWhite = {95.047, 100.0, 108.883};
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// The two branches meet at kEpsilon: the cube root of 216/24389 is 6/29, and (8 + 16) / 116 is
// 6/29 too. labInvF switches at the same point.
double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116; }
double labInvF(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116 * ft - 16) / kKappa;
}

// A Y of 100 gives 116 - 16 = 100, and a Y of 0 gives 16 - 16 = 0.
double lstarFromY(double y) { return 116 * labF(y / 100) - 16; }
double yFromLstar(double lstar) { return 100 * labInvF((lstar + 16) / 116); }

Vec3 xyzFromLab(double l, double a, double b)
{
    // fy depends on l alone, so Y and with it the tone stay fixed whatever a and b are. The search
    // in colorFromHct relies on this.
    const double fy = (l + 16) / 116;
    const double fx = a / 500 + fy;
    const double fz = fy - b / 200;
    return {labInvF(fx) * kWhite[0], labInvF(fy) * kWhite[1], labInvF(fz) * kWhite[2]};
}

// CAM16 under the default viewing conditions: D65, background L* 50, average surround,
// adapting luminance of a 50 L* grey under 200 lux.
struct Viewing {
    double n, aw, nbb, ncb, c, nc, fl, z;
    Vec3 rgbD;
};

const Viewing& viewing()
{
    // Built at the first call and only read afterwards; nothing in it depends on the colour being
    // converted.
    static const Viewing v = [] {
        Viewing out{};
        const double la = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const double bgY = yFromLstar(50.0);
        const double f = 1.0; // average surround
        out.c = 0.69;
        out.nc = f;
        // The same matrix as in camFromXyz; the two have to stay equal, because colours are
        // measured against this white.
        const Vec3 rgbW = {0.401288 * kWhite[0] + 0.650173 * kWhite[1] - 0.051461 * kWhite[2],
                           -0.250268 * kWhite[0] + 1.204414 * kWhite[1] + 0.045854 * kWhite[2],
                           -0.002079 * kWhite[0] + 0.048952 * kWhite[1] + 0.953127 * kWhite[2]};
        // Degree of adaptation to the white point: at 1 each channel is scaled by 100 / rgbW[i],
        // at 0 it is left as it is.
        const double d = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-la - 42.0) / 92.0)), 0.0, 1.0);
        for (int i = 0; i < 3; ++i)
            out.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * la + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        out.fl = k4 * la + 0.1 * k4F * k4F * std::cbrt(5.0 * la);
        out.n = bgY / kWhite[1];
        out.z = 1.48 + std::sqrt(out.n);
        out.nbb = 0.725 / std::pow(out.n, 0.2);
        out.ncb = out.nbb;
        Vec3 rgbA{};
        // White goes through the same scaling and compression as a colour does in camFromXyz. Its
        // achromatic response aw is the reference for lightness there, so a change to the formula
        // belongs in both places.
        for (int i = 0; i < 3; ++i) {
            const double af = std::pow(out.fl * out.rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * af / (af + 27.13);
        }
        out.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * out.nbb;
        return out;
    }();
    return v;
}

// Hue in degrees from 0 up to 360, and CAM16 chroma. Lightness is left out because tone is taken
// from L* instead.
struct Cam {
    double hue;
    double chroma;
};

// Adapts the colour to the white point, compresses each channel, and reads the hue as the angle of
// the two opponent axes a and b. Chroma then follows from their length, corrected for hue,
// brightness and background.
Cam camFromXyz(const Vec3& xyz)
{
    const Viewing& v = viewing();
    const Vec3 rc = {0.401288 * xyz[0] + 0.650173 * xyz[1] - 0.051461 * xyz[2],
                     -0.250268 * xyz[0] + 1.204414 * xyz[1] + 0.045854 * xyz[2],
                     -0.002079 * xyz[0] + 0.048952 * xyz[1] + 0.953127 * xyz[2]};
    Vec3 ra{};
    for (int i = 0; i < 3; ++i) {
        const double rd = v.rgbD[i] * rc[i];
        // The power is taken of the magnitude and the sign put back afterwards: a negative base
        // with a fractional exponent would give NaN, and colours outside sRGB can have negative
        // channels.
        const double af = std::pow(v.fl * std::abs(rd) / 100.0, 0.42);
        ra[i] = (rd < 0 ? -1 : 1) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * ra[0] - 12.0 * ra[1] + ra[2]) / 11.0;
    const double b = (ra[0] + ra[1] - 2.0 * ra[2]) / 9.0;
    const double u = (20.0 * ra[0] + 20.0 * ra[1] + 21.0 * ra[2]) / 20.0;
    const double p2 = (40.0 * ra[0] + 20.0 * ra[1] + ra[2]) / 20.0;
    double hue = std::atan2(b, a) * 180.0 / kPi;
    if (hue < 0)
        hue += 360.0;
    const double ac = p2 * v.nbb;
    // The lower bound of 0 keeps the fractional power defined when the response is negative.
    const double j = 100.0 * std::pow(std::max(0.0, ac / v.aw), v.c * v.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * v.nc * v.ncb;
    // The 0.305 keeps the divisor above zero for black, where u is 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, v.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0)};
}

double wrapDegrees(double d)
{
    // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

double hueDifference(double target, double actual) // signed, -180..180
{
    // Takes the short way round: from 350 to 10 the raw -340 wraps to 20, and from 10 to 350 the
    // 340 becomes -20.
    double d = wrapDegrees(target - actual);
    return d > 180 ? d - 360 : d;
}

bool inGamut(const Vec3& lin)
{
    // Lets rounding in the matrices pass, so that colours on the edge of sRGB are not rejected.
    constexpr double tol = 1e-7;
    return std::all_of(lin.begin(), lin.end(), [](double c) { return c >= -tol && c <= 1 + tol; });
}

QColor fromLinear(const Vec3& lin)
{
    // The inner clamp takes back what the tolerance of inGamut lets through before the curve is
    // applied.
    auto ch = [](double l) { return std::clamp(int(std::lround(delinearized(std::clamp(l, 0.0, 1.0)) * 255)), 0, 255); };
    return QColor(ch(lin[0]), ch(lin[1]), ch(lin[2]));
}

QColor tone(double hue, double chroma, double t) { return colorFromHct(hue, chroma, t); }

} // namespace

HctColor hctFromColor(const QColor& color)
{
    const Vec3 lin = {linearized(color.redF()), linearized(color.greenF()), linearized(color.blueF())};
    const Vec3 xyz = xyzFromLinear(lin);
    const Cam cam = camFromXyz(xyz);
    // Tone comes from Y alone, so it does not depend on the viewing conditions. The alpha of the
    // colour is ignored.
    return {cam.hue, cam.chroma, lstarFromY(xyz[1])};
}

QColor colorFromHct(double hue, double chroma, double t)
{
    // At the ends of the tone scale only black and white exist, so hue and chroma no longer
    // matter.
    if (t <= 0.0001)
        return QColor(0, 0, 0);
    if (t >= 99.9999)
        return QColor(255, 255, 255);
    hue = wrapDegrees(hue);
    // Walk the plane of constant L*: find the Lab angle whose CAM16 hue is the one asked, then the
    // largest Lab radius whose chroma does not exceed the one asked and stays inside sRGB.
    double theta = hue;
    // Turns the Lab angle by the hue error that is left until it is below 0.005 degrees or 12
    // rounds are over: with 30 asked and 34 measured, theta goes back by 4. theta is shared, so
    // each call starts from the angle found for the previous radius.
    auto solveTheta = [&](double r) {
        for (int i = 0; i < 12; ++i) {
            const double rad = theta * kPi / 180.0;
            const Cam cam = camFromXyz(xyzFromLab(t, r * std::cos(rad), r * std::sin(rad)));
            const double diff = hueDifference(hue, cam.hue);
            theta = wrapDegrees(theta + diff);
            if (std::abs(diff) < 0.005)
                break;
        }
    };
    // Uses the theta that solveTheta left behind, so the angle has to be solved for the same
    // radius first.
    auto linearAt = [&](double r) {
        const double rad = theta * kPi / 180.0;
        return linearFromXyz(xyzFromLab(t, r * std::cos(rad), r * std::sin(rad)));
    };
    // lo is the largest radius accepted so far, starting at the grey of radius 0, and hi is the
    // upper bound. Forty halvings narrow 180 to less than a billionth. A chroma near zero skips
    // the search and returns that grey.
    double lo = 0, hi = 180;
    if (chroma > 0.0001) {
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            solveTheta(mid);
            const Vec3 lin = linearAt(mid);
            // The bisection treats both conditions as holding up to some radius and failing beyond
            // it, so whichever limit comes first decides.
            const bool ok = inGamut(lin) && camFromXyz(xyzFromLinear(lin)).chroma <= chroma;
            (ok ? lo : hi) = mid;
        }
        // The last round may have left theta solved for a rejected radius, so it is solved again
        // for the accepted one.
        solveTheta(lo);
    }
    return fromLinear(linearAt(lo));
}

const std::vector<ColorSchemeRole>& colorSchemeRoles()
{
    using S = ThemeColorScheme;
    // The order is part of the table's format: entry i of a row is written to member i here.
    // Moving or adding a role needs new rows.
    static const std::vector<ColorSchemeRole> roles = {
        &S::primary, &S::onPrimary, &S::primaryContainer, &S::onPrimaryContainer,
        &S::secondary, &S::onSecondary, &S::secondaryContainer, &S::onSecondaryContainer,
        &S::tertiary, &S::onTertiary, &S::tertiaryContainer, &S::onTertiaryContainer,
        &S::error, &S::onError, &S::errorContainer, &S::onErrorContainer,
        &S::surface, &S::onSurface, &S::onSurfaceVariant, &S::surfaceVariant,
        &S::surfaceDim, &S::surfaceBright,
        &S::surfaceContainerLowest, &S::surfaceContainerLow, &S::surfaceContainer, &S::surfaceContainerHigh,
        &S::surfaceContainerHighest,
        &S::outline, &S::outlineVariant, &S::shadow, &S::scrim,
        &S::inverseSurface, &S::onInverseSurface, &S::inversePrimary, &S::surfaceTint,
    };
    return roles;
}

namespace {
struct PrecomputedScheme {
    QRgb seed;
    bool dark;
    // One value per entry of colorSchemeRoles, whose size bounds the copy in colorSchemeFromSeed;
    // the two counts have to agree.
    QRgb roles[35];
};
// The palette's seeds; tst_theme_data checks every row against the computation and prints the
// rows again when a palette colour changes.
#include "theme/seed_color_schemes.inc"

const PrecomputedScheme* precomputed(const QColor& seed, bool dark)
{
    for (const PrecomputedScheme& p : kPrecomputedSchemes) {
        // The match is exact and includes alpha. A seed that differs in one bit is computed
        // instead.
        if (p.seed == seed.rgba() && p.dark == dark)
            return &p;
    }
    return nullptr;
}
} // namespace

bool isPrecomputedColorScheme(const QColor& seed, bool dark)
{
    return precomputed(seed, dark) != nullptr;
}

ThemeColorScheme colorSchemeFromSeed(const QColor& seed, bool dark)
{
    const PrecomputedScheme* p = precomputed(seed, dark);
    if (!p)
        return computeColorSchemeFromSeed(seed, dark);
    ThemeColorScheme c;
    // Not a colour role, so the loop below does not cover it.
    c.dark = dark;
    const auto& roles = colorSchemeRoles();
    for (std::size_t i = 0; i < roles.size(); ++i)
        c.*roles[i] = QColor::fromRgba(p->roles[i]);
    return c;
}

ThemeColorScheme computeColorSchemeFromSeed(const QColor& seed, bool dark)
{
    // Only the hue of the seed is used; its chroma and tone have no influence on the result.
    const double h = hctFromColor(seed).hue;
    // The tertiary hue lies 60 degrees further on, wrapped at 360: a seed hue of 320 gives 20.
    const double th = wrapDegrees(h + 60);
    // Each lambda is a tonal palette with fixed hue and chroma, from which the roles take tones.
    // The error palette has a hue of its own and is the same for any seed.
    auto p = [&](double t) { return tone(h, 36, t); };
    auto s = [&](double t) { return tone(h, 16, t); };
    auto te = [&](double t) { return tone(th, 24, t); };
    auto n = [&](double t) { return tone(h, 6, t); };
    auto nv = [&](double t) { return tone(h, 8, t); };
    auto e = [&](double t) { return tone(25, 84, t); };
    // The light tone comes first: pick(40, 80) is 40 in a light scheme and 80 in a dark one. The
    // matching on-colour uses pick(100, 20), so fill and text stay 60 tones apart in both.
    auto pick = [dark](double light, double darkTone) { return dark ? darkTone : light; };

    ThemeColorScheme c;
    c.dark = dark;
    c.primary = p(pick(40, 80));
    c.onPrimary = p(pick(100, 20));
    c.primaryContainer = p(pick(90, 30));
    c.onPrimaryContainer = p(pick(10, 90));
    c.secondary = s(pick(40, 80));
    c.onSecondary = s(pick(100, 20));
    c.secondaryContainer = s(pick(90, 30));
    c.onSecondaryContainer = s(pick(10, 90));
    c.tertiary = te(pick(40, 80));
    c.onTertiary = te(pick(100, 20));
    c.tertiaryContainer = te(pick(90, 30));
    c.onTertiaryContainer = te(pick(10, 90));
    c.error = e(pick(40, 80));
    c.onError = e(pick(100, 20));
    c.errorContainer = e(pick(90, 30));
    c.onErrorContainer = e(pick(10, 90));
    c.surface = n(pick(98, 6));
    c.onSurface = n(pick(10, 90));
    c.surfaceVariant = nv(pick(90, 30));
    c.onSurfaceVariant = nv(pick(30, 80));
    c.surfaceDim = n(pick(87, 6));
    c.surfaceBright = n(pick(98, 24));
    c.surfaceContainerLowest = n(pick(100, 4));
    c.surfaceContainerLow = n(pick(96, 10));
    c.surfaceContainer = n(pick(94, 12));
    c.surfaceContainerHigh = n(pick(92, 17));
    c.surfaceContainerHighest = n(pick(90, 22));
    c.outline = nv(pick(50, 60));
    c.outlineVariant = nv(pick(80, 30));
    // Tone 0 is black for any hue, in light and dark alike.
    c.shadow = n(0);
    c.scrim = n(0);
    c.inverseSurface = n(pick(20, 90));
    c.onInverseSurface = n(pick(95, 20));
    c.inversePrimary = p(pick(80, 40));
    c.surfaceTint = c.primary;
    return c;
}

} // namespace tavo
