/*
 * Builds themes with buildAppThemeData, for a scheme and a brightness, and compares them with
 * values written out here and with the helper functions that yield the same parts. The data-driven
 * tests pin radii, borders, surfaces and text styles scheme by scheme; the others cover number
 * styles, text scaling, control colours, seed-generated roles and blending between two themes. The
 * class has no fields, so a test builds what it needs and can run alone. One test compares a table
 * of precomputed colour schemes with a fresh computation and prints replacement rows when they
 * differ.
 */
#include "theme/colors.h"
#include "theme/seed_color_scheme.h"
#include "theme/theme_data.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>

using namespace tavo;

// Test data travels through QVariant, so addColumn and QFETCH need the enum known as a metatype.
// The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(tavo::ThemeScheme)

namespace {

// fromRgba keeps the top byte as alpha, which the plain QColor(QRgb) constructor ignores. Literals
// passed here must therefore spell out 0xFF to be opaque; 0x00CBD5E0 would be fully transparent.
QColor rgb(QRgb v) { return QColor::fromRgba(v); }

// Compares the four channels on the 0 to 255 scale, and a difference equal to the tolerance still
// passes: with 1, a red of 101 is near 100 and 102 is not. It serves where two routes to a colour
// may round differently; exact colours use QCOMPARE.
bool near(const QColor& a, const QColor& b, int tolerance = 1)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix, so the two have to be renamed together or the test loses its
// rows.
class TstThemeData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void radiiAndBorders_data();
    void radiiAndBorders();
    void surfaces_data();
    void surfaces();
    void typography_data();
    void typography();
    void numberStyle();
    void textSizesUnderTextScale();
    void controlThemes();
    void colourRoles();
    void precomputedSchemes();
    void pureAndComplete();
    void extensionLerp();
    void figuresAreTabular();
};

// The radii are listed from the smallest, xs, to the largest, lg. Six schemes appear in one
// brightness each, and cyberpunk in both because its outline colour changes with the brightness.
void TstThemeData::radiiAndBorders_data()
{
    QTest::addColumn<ThemeScheme>("scheme");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<ThemeRadii>("radii");
    QTest::addColumn<QColor>("borderColor");
    QTest::addColumn<double>("borderWidth");
    // Half of 255 is 127.5, so the alpha depends on which way it is rounded. Going through
    // withOpacity leaves that choice to the helper instead of fixing it in a literal.
    const QColor neutralLight = withOpacity(rgb(0xFFCBD5E0), 0.5);
    const QColor neutralDark = withOpacity(rgb(0xFF4A5568), 0.5);
    QTest::newRow("standard light") << ThemeScheme::Standard << false << ThemeRadii{4, 8, 12, 16} << neutralLight << 0.8;
    QTest::newRow("amethyst dark") << ThemeScheme::Amethyst << true << ThemeRadii{6, 10, 14, 18} << neutralDark << 0.8;
    QTest::newRow("sunset light") << ThemeScheme::Sunset << false << ThemeRadii{3, 6, 10, 12} << neutralLight << 0.8;
    QTest::newRow("sakura dark") << ThemeScheme::Sakura << true << ThemeRadii{8, 14, 20, 26} << neutralDark << 0.8;
    QTest::newRow("emerald light") << ThemeScheme::Emerald << false << ThemeRadii{5, 10, 12, 16} << neutralLight << 0.8;
    QTest::newRow("rose dark") << ThemeScheme::Rose << true << ThemeRadii{4, 8, 12, 16} << neutralDark << 0.8;
    // Only cyberpunk outlines cards in colour, and a little wider.
    QTest::newRow("cyberpunk light") << ThemeScheme::Cyberpunk << false << ThemeRadii{4, 8, 12, 16}
                                     << withAlpha(rgb(0xFF4F46E5), 77) << 1.0;
    // An alpha of 51 is 20 % of 255, fainter than the light outline's 77, which is about 30 %.
    QTest::newRow("cyberpunk dark") << ThemeScheme::Cyberpunk << true << ThemeRadii{4, 8, 12, 16}
                                    << withAlpha(rgb(0xFF818CF8), 51) << 1.0;
}

void TstThemeData::radiiAndBorders()
{
    QFETCH(ThemeScheme, scheme);
    QFETCH(bool, dark);
    QFETCH(ThemeRadii, radii);
    QFETCH(QColor, borderColor);
    QFETCH(double, borderWidth);
    const AppThemeData d = buildAppThemeData(dark, scheme);
    QCOMPARE(d.radii, radii);
    // The extension repeats the radii for widgets that read it instead of d.radii. Checking the
    // smallest and the largest catches a set taken from another scheme or filled in reverse.
    QCOMPARE(d.extension.radiusXs, radii.xs);
    QCOMPARE(d.extension.radiusLg, radii.lg);
    QCOMPARE(d.extension.cardBorder.color, borderColor);
    QCOMPARE(d.extension.cardBorder.width, borderWidth);
    // Ties each control to its step of the radii: cards take md, dialogs lg, filled buttons and
    // input fields sm. In the sakura row that means 20, 26 and 14.
    QCOMPARE(d.card.radius, radii.md);
    QCOMPARE(d.dialog.radius, radii.lg);
    QCOMPARE(d.filledButton.radius, radii.sm);
    QCOMPARE(d.input.radius, radii.sm);
}

// The expected colours are mixed with the same mixColor helper, so a row pins the base colour, the
// tint and the fraction, not the arithmetic of mixing. A fault inside mixColor itself would not
// show here.
void TstThemeData::surfaces_data()
{
    QTest::addColumn<ThemeScheme>("scheme");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("surface");
    QTest::addColumn<QColor>("page");
    QTest::addColumn<QColor>("subtle");
    QTest::addColumn<QColor>("card");
    QTest::addColumn<QColor>("highest");
    const QColor white = rgb(0xFFFFFFFF);
    const QColor night = rgb(0xFF151921);
    const QColor blue = rgb(0xFF2563EB);
    const QColor sky = rgb(0xFF38BDF8);
    const QColor indigo = rgb(0xFF6366F1);
    QTest::newRow("standard light") << ThemeScheme::Standard << false << mixColor(white, blue, 0.02)
                                    << mixColor(rgb(0xFFEDF2F7), blue, 0.015) << mixColor(rgb(0xFFF7FAFC), blue, 0.015)
                                    << mixColor(white, blue, 0.025) << mixColor(rgb(0xFFF7FAFC), blue, 0.03);
    // The card's base is made translucent first and the opaque tint is mixed in afterwards. The
    // fraction of 0.05 is small enough to leave the result translucent, which surfaces() checks at
    // its end.
    QTest::newRow("standard dark") << ThemeScheme::Standard << true << mixColor(night, sky, 0.04)
                                   << mixColor(night, sky, 0.03) << mixColor(rgb(0xFF2D3748), sky, 0.04)
                                   << mixColor(withOpacity(rgb(0xFF2D3748), 0.8), sky, 0.05)
                                   << mixColor(rgb(0xFF4A5568), sky, 0.02);
    QTest::newRow("cyberpunk light") << ThemeScheme::Cyberpunk << false << mixColor(white, indigo, 0.03)
                                     << mixColor(rgb(0xFFEDF2F7), indigo, 0.025) << mixColor(rgb(0xFFF7FAFC), indigo, 0.025)
                                     << mixColor(white, indigo, 0.025) << mixColor(rgb(0xFFF7FAFC), indigo, 0.03);
    // Cyberpunk keeps the same indigo in both brightnesses, where the standard scheme goes from
    // blue to sky. Only the base colours and the fractions differ from its light row.
    QTest::newRow("cyberpunk dark") << ThemeScheme::Cyberpunk << true << mixColor(night, indigo, 0.025)
                                    << mixColor(night, indigo, 0.02) << mixColor(rgb(0xFF2D3748), indigo, 0.025)
                                    << mixColor(withOpacity(rgb(0xFF2D3748), 0.8), indigo, 0.025)
                                    << mixColor(rgb(0xFF4A5568), indigo, 0.02);
}

void TstThemeData::surfaces()
{
    QFETCH(ThemeScheme, scheme);
    QFETCH(bool, dark);
    QFETCH(QColor, surface);
    QFETCH(QColor, page);
    QFETCH(QColor, subtle);
    QFETCH(QColor, card);
    QFETCH(QColor, highest);
    const AppThemeData d = buildAppThemeData(dark, scheme);
    QCOMPARE(d.surface, surface);
    QCOMPARE(d.pageBackground, page);
    QCOMPARE(d.subtleSurface, subtle);
    QCOMPARE(d.cardColor, card);
    QCOMPARE(d.containerHighest, highest);
    // Surface and highest container exist twice, as fields of the theme and as roles of its colour
    // scheme. Both copies have to agree, or widgets reading different ones would show two shades
    // side by side.
    QCOMPARE(d.colorScheme.surface, surface);
    QCOMPARE(d.colorScheme.surfaceContainerHighest, highest);
    // Dark cards are translucent, light ones opaque.
    QCOMPARE(d.cardColor.alpha() < 255, dark);
}

// The last column is the family that fontFamiliesFor must put first for the title's stack. It
// differs from the requested name: "Georgia, serif" has to lead to Noto Serif CJK SC, and "Impact,
// sans-serif" to DejaVu Sans Condensed.
void TstThemeData::typography_data()
{
    QTest::addColumn<ThemeScheme>("scheme");
    QTest::addColumn<QString>("titleFamily");
    QTest::addColumn<int>("titleWeight");
    QTest::addColumn<double>("titleSpacing");
    QTest::addColumn<QString>("bodyFamily");
    QTest::addColumn<double>("bodySpacing");
    QTest::addColumn<QString>("installedTitleFamily");
    // Taken from the theme's own function, so the rows say which styles use the shared stack
    // without fixing what it contains.
    const QString pf = pingFangFamilyStack();
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    QTest::newRow("standard") << ThemeScheme::Standard << pf << 700 << -0.3 << pf << -0.1 << sans;
    QTest::newRow("amethyst") << ThemeScheme::Amethyst << "Georgia, serif" << 700 << 0.2 << "Georgia, serif" << 0.1
                              << "Noto Serif CJK SC";
    QTest::newRow("sunset") << ThemeScheme::Sunset << "Inter, sans-serif" << 800 << 0.5 << "Inter, sans-serif" << 0.0 << sans;
    QTest::newRow("sakura") << ThemeScheme::Sakura << "system-ui, sans-serif" << 700 << -0.1 << "system-ui, sans-serif"
                            << 0.0 << sans;
    QTest::newRow("emerald") << ThemeScheme::Emerald << "PingFang SC, sans-serif" << 600 << 0.0 << pf << -0.1 << sans;
    QTest::newRow("rose") << ThemeScheme::Rose << "Impact, sans-serif" << 900 << -0.5 << pf << -0.1
                          << "DejaVu Sans Condensed";
    QTest::newRow("cyberpunk") << ThemeScheme::Cyberpunk << pf << 800 << -0.2 << pf << -0.1 << sans;
}

void TstThemeData::typography()
{
    QFETCH(ThemeScheme, scheme);
    QFETCH(QString, titleFamily);
    QFETCH(int, titleWeight);
    QFETCH(double, titleSpacing);
    QFETCH(QString, bodyFamily);
    QFETCH(double, bodySpacing);
    QFETCH(QString, installedTitleFamily);
    // Family, weight and spacing belong to the scheme, so one row holds for both brightnesses.
    // Colour and glow are the parts that change with it, and they are chosen inside the loop.
    for (bool dark : {false, true}) {
        const ThemeTextStyle title = themeTitleTextStyle(dark, scheme);
        QCOMPARE(title.family, titleFamily);
        // The weight is optional, so this fails both on a wrong number and on a style that leaves
        // the weight unset.
        QCOMPARE(title.weight, std::optional<int>(titleWeight));
        QCOMPARE(title.letterSpacing, titleSpacing);
        // Title styles carry no size: callers choose one, for example through withSize. Body
        // styles leave out the weight as well, so that neither overrides what a caller sets.
        QVERIFY(!title.size);
        QCOMPARE(title.color, dark ? rgb(0xFFE2E8F0) : rgb(0xFF2D3748));
        QCOMPARE(title.shadows.size(), dark && scheme == ThemeScheme::Cyberpunk ? 1 : 0);
        const ThemeTextStyle body = themeBodyTextStyle(dark, false, scheme);
        QCOMPARE(body.family, bodyFamily);
        QCOMPARE(body.letterSpacing, bodySpacing);
        QVERIFY(!body.size && !body.weight);
        // The second argument asks for the muted grey used for secondary text; the body style
        // above passes false and its colour is not compared here.
        QCOMPARE(themeBodyTextStyle(dark, true, scheme).color, dark ? rgb(0xFFA0AEC0) : rgb(0xFF718096));
    }
    const QStringList installed = fontFamiliesFor(titleFamily);
    QCOMPARE(installed.first(), installedTitleFamily);
    QCOMPARE(installed.last(), QStringLiteral("Noto Sans CJK SC")); // Chinese always has a font
    // The font must carry the resolved list, not the stack as one string, which QFont would look
    // up as a single family name containing a comma.
    QCOMPARE(themeTitleTextStyle(false, scheme).toFont().families(), installed);
    // The cyberpunk glow: indigo at 0.22, no offset, blur 6.
    if (scheme == ThemeScheme::Cyberpunk) {
        // first() needs a list that is not empty. The loop above has already ended the test if the
        // dark cyberpunk title came without its shadow.
        const TextShadow glow = themeTitleTextStyle(true, scheme).shadows.first();
        QCOMPARE(glow.color, withOpacity(rgb(0xFF818CF8), 0.22));
        QCOMPARE(glow.offset, QPointF(0, 0));
        QCOMPARE(glow.blurRadius, 6.0);
    }
}

void TstThemeData::numberStyle()
{
    for (ThemeScheme scheme : allThemeSchemes()) {
        // The three empty optionals stand for colour, size and weight and ask for the defaults.
        // They have to be written out because the scheme comes after them.
        const ThemeTextStyle s = themeNumberTextStyle(false, std::nullopt, std::nullopt, std::nullopt, scheme);
        QVERIFY(s.tabularFigures);
        QCOMPARE(s.family, numericFamilyStack());
        QCOMPARE(s.letterSpacing, scheme == ThemeScheme::Cyberpunk ? -0.1 : -0.2);
        QCOMPARE(s.color, rgb(0xFF2D3748));
    }
    // Values passed in win over the defaults: red replaces the dark theme's light text colour,
    // which returns below when no colour is given.
    const ThemeTextStyle given = themeNumberTextStyle(true, QColor(Qt::red), 15.0, 600);
    QCOMPARE(given.color, QColor(Qt::red));
    QCOMPARE(given.size, std::optional<double>(15.0));
    QCOMPARE(given.weight, std::optional<int>(600));
    QCOMPARE(themeNumberTextStyle(true).color, rgb(0xFFE2E8F0));
}

// The text theme holds unscaled sizes. The text scale comes in when a font is made, through
// ThemeTokens or toFont, so the stored sizes stay the same for any scale.
void TstThemeData::textSizesUnderTextScale()
{
    const AppThemeData d = buildAppThemeData(false, ThemeScheme::Standard);
    QCOMPARE(d.textTheme.titleLarge.size, std::optional<double>(20));
    QCOMPARE(d.textTheme.titleMedium.size, std::optional<double>(18));
    QCOMPARE(d.textTheme.bodyLarge.size, std::optional<double>(16));
    QCOMPARE(d.textTheme.bodyMedium.size, std::optional<double>(14));
    QCOMPARE(d.textTheme.bodySmall.size, std::optional<double>(12));
    QCOMPARE(d.textTheme.labelSmall.size, std::optional<double>(11));
    QCOMPARE(d.textTheme.bodySmall.color, rgb(0xFF718096)); // the small styles are muted
    QCOMPARE(d.textTheme.titleLarge.weight, std::optional<int>(700));

    // The scaled size becomes a whole number of pixels. At 1.3, a size of 20 gives 26 exactly,
    // while 14 and 11 give fractions that go down.
    const ThemeTokens t = ThemeTokens::make(false, ThemeScheme::Standard, 1.3);
    QCOMPARE(t.titleFont(20).pixelSize(), 26);
    QCOMPARE(t.bodyFont(14).pixelSize(), 18);  // 18.2
    QCOMPARE(t.numberFont(11).pixelSize(), 14); // 14.3
    QCOMPARE(t.titleFont(16).weight(), QFont::Bold);
    QCOMPARE(d.textTheme.titleLarge.toFont(1.3).pixelSize(), 26);
    // 14 × 0.85 is 11.9 and must give 12. This shows that sizes are rounded to the nearest pixel;
    // cutting off the fraction would give 11 yet still pass the cases above.
    QCOMPARE(ThemeTokens::make(false, ThemeScheme::Standard, 0.85).bodyFont(14).pixelSize(), 12);
    // The height is a factor of the scaled size, and the result stays fractional: 13.5 × 2 is 27,
    // and 27 × 1.45 is 39.15.
    QCOMPARE(themeBodyTextStyle(false).withSize(13.5).withHeight(1.45).lineHeightPx(2.0), 13.5 * 2 * 1.45);
}

void TstThemeData::controlThemes()
{
    const AppThemeData light = buildAppThemeData(false, ThemeScheme::Amethyst);
    const QColor violet = rgb(0xFF8B5CF6);
    QCOMPARE(light.topBar.background, light.subtleSurface);
    // A tint with alpha 0 paints nothing, so the bar keeps the subtle surface colour compared
    // above.
    QCOMPARE(light.topBar.surfaceTint.alpha(), 0);
    QCOMPARE(light.navigationBar.background, light.surface);
    QCOMPARE(light.navigationBar.indicator, withOpacity(violet, 0.12));
    QCOMPARE(light.card.color, light.cardColor);
    QCOMPARE(light.card.shadowColor, violet);
    QCOMPARE(light.dialog.background, light.surface);
    QCOMPARE(light.filledButton.background, violet);
    QCOMPARE(light.filledButton.foreground, rgb(0xFFFFFFFF));
    QCOMPARE(light.filledButton.paddingH, 24.0);
    QCOMPARE(light.filledButton.paddingV, 16.0);
    QCOMPARE(light.filledButton.textSize, std::optional<double>(16));
    QCOMPARE(light.filledButton.textWeight, 600);
    QCOMPARE(light.outlinedButton.textWeight, 500);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma inside them would split the value into two macro arguments.
    QCOMPARE(light.outlinedButton.outline, (BoxBorder{borderColor(false), 1}));
    QCOMPARE(light.textButton.foreground, violet);
    QCOMPARE(light.input.fill, rgb(0xFFFAFAFA));
    QCOMPARE(light.input.hintStyle.color, rgb(0xFFBDBDBD));
    QCOMPARE(light.input.focusedBorder, (BoxBorder{violet, 1.5}));
    QCOMPARE(light.dividerColor, borderColor(false));

    const AppThemeData dark = buildAppThemeData(true, ThemeScheme::Amethyst);
    // The dark theme swaps in a lighter violet and raises the opacity from 0.12 to 0.15, so the
    // indicator's colour cannot be derived from the light one by opacity alone.
    QCOMPARE(dark.navigationBar.indicator, withOpacity(rgb(0xFFC084FC), 0.15));
    QCOMPARE(dark.input.fill, rgb(0xFF4A5568));
    QCOMPARE(dark.input.hintStyle.color, rgb(0xFFA0AEC0));
    QCOMPARE(dark.outlinedButton.foreground, rgb(0xFFE2E8F0));
    // Light status icons are readable on a dark bar and dark ones on a light bar, so the flag has
    // to follow the brightness.
    QVERIFY(dark.topBar.lightStatusIcons && !light.topBar.lightStatusIcons);
}

void TstThemeData::colourRoles()
{
    // Set by the app.
    for (bool dark : {false, true}) {
        const AppThemeData d = buildAppThemeData(dark, ThemeScheme::Rose);
        QCOMPARE(d.colorScheme.primary, dark ? rgb(0xFFFB7185) : rgb(0xFFE11D48));
        QCOMPARE(d.colorScheme.onPrimary, rgb(0xFFFFFFFF));
        QCOMPARE(d.colorScheme.error, dark ? rgb(0xFFFF5252) : rgb(0xFFF43F5E));
        QCOMPARE(d.colorScheme.dark, dark);
    }
    // Generated from the seed: the well-known tonal-spot roles of the violet #6750A4.
    const ThemeColorScheme light = colorSchemeFromSeed(rgb(0xFF6750A4), false);
    // The tolerance leaves room for rounding in the conversions between colour spaces. QVERIFY2
    // prints the colour that came out, which a bare QVERIFY would hide.
    QVERIFY2(near(light.primary, rgb(0xFF65558F)), qPrintable(light.primary.name()));
    QVERIFY2(near(light.secondary, rgb(0xFF625B71)), qPrintable(light.secondary.name()));
    QVERIFY2(near(light.primaryContainer, rgb(0xFFE9DDFF)), qPrintable(light.primaryContainer.name()));
    const ThemeColorScheme dark = colorSchemeFromSeed(rgb(0xFF6750A4), true);
    QVERIFY2(near(dark.primary, rgb(0xFFCFBDFE), 2), qPrintable(dark.primary.name()));
    // lightness() runs from 0 to 255, so the dark surface must be almost black and the light one
    // almost white.
    QVERIFY(dark.surface.lightness() < 30 && light.surface.lightness() > 240);
    // Tone is the L* of the colour, whatever hue and chroma were asked for.
    for (double tone : {10.0, 40.0, 90.0}) {
        // A chroma of 200 is more than sRGB can show, so the conversion has to give up chroma and
        // keep the tone. Eight-bit channels cannot hit a tone exactly, hence the margin of 0.6.
        const HctColor hct = hctFromColor(colorFromHct(150, 200, tone));
        QVERIFY(std::abs(hct.tone - tone) < 0.6);
    }
}

void TstThemeData::pureAndComplete()
{
    for (ThemeScheme scheme : allThemeSchemes()) {
        for (bool dark : {false, true}) {
            const AppThemeData d = buildAppThemeData(dark, scheme);
            // Building twice must give equal themes, so the result may depend on the two arguments
            // alone. The next check makes sure the comparison can also tell two themes apart.
            QVERIFY(d == buildAppThemeData(dark, scheme));
            QVERIFY(!(d == buildAppThemeData(!dark, scheme)));
            const AppThemeExtension& e = d.extension;
            // The extension's fields must equal what the free functions return for the same
            // arguments. A field added to the extension but forgotten in the builder would keep
            // its default; extend this list along with the type.
            QCOMPARE(e.primaryGradient, schemeGradient(dark, scheme));
            QCOMPARE(e.backgroundGradient, schemeBackgroundGradient(dark, scheme));
            QCOMPARE(e.softGradient, schemeAccentGradient(dark, scheme));
            QCOMPARE(e.secondaryGradient, schemeSecondaryGradient(dark, scheme));
            // The two shadow fields come from functions with similar names, themeCardShadows and
            // schemeCardShadow, and are easily swapped.
            QCOMPARE(e.cardShadows, themeCardShadows(dark, scheme));
            QCOMPARE(e.edgeShadows, schemeCardShadow(dark, scheme));
            QCOMPARE(e.borderColor, borderColor(dark));
            QCOMPARE(e.tintColor, schemeTintColor(dark, scheme));
            QCOMPARE(e.subtleSurface, d.subtleSurface);
            QCOMPARE(e.cardColor, d.cardColor);
            QCOMPARE(e.titleStyle, themeTitleTextStyle(dark, scheme));
            QCOMPARE(e.bodyStyle, themeBodyTextStyle(dark, false, scheme));
            QCOMPARE(e.numberStyle, themeNumberTextStyle(dark, std::nullopt, std::nullopt, std::nullopt, scheme));
        }
    }
}

void TstThemeData::extensionLerp()
{
    // The pair differs in scheme and in brightness, so radii, colours, title weight and family all
    // have distance to cover.
    const AppThemeExtension sakura = buildAppThemeData(false, ThemeScheme::Sakura).extension;
    const AppThemeExtension sunset = buildAppThemeData(true, ThemeScheme::Sunset).extension;
    // Without a target the extension comes back unchanged, whatever the fraction.
    QVERIFY(sakura.lerp(nullptr, 0.7) == sakura);
    const AppThemeExtension mid = sakura.lerp(&sunset, 0.5);
    // Half way between sakura's 26 and sunset's 12 is 19; for the smallest radius, between 8 and
    // 3, it is 5.5, so radii are not rounded.
    QCOMPARE(mid.radiusLg, 19.0);
    QCOMPARE(mid.radiusXs, 5.5);
    QVERIFY(near(mid.cardColor, mixColor(sakura.cardColor, sunset.cardColor, 0.5)));
    QCOMPARE(mid.titleStyle.weight, std::optional<int>(800)); // 700 → 800 steps by hundreds
    QCOMPARE(mid.titleStyle.family, sunset.titleStyle.family);  // families switch half way
    // Families cannot be blended. At 0.49 the first one still holds, and at exactly 0.5 the second
    // has taken over.
    QCOMPARE(sakura.lerp(&sunset, 0.49).titleStyle.family, sakura.titleStyle.family);
    const AppThemeExtension end = sakura.lerp(&sunset, 1.0);
    QCOMPARE(end.radiusMd, sunset.radiusMd);
    QVERIFY(near(end.primaryGradient.end, sunset.primaryGradient.end));
    // At the end of the blend the list must be as long as the target's, without faded leftovers.
    QCOMPARE(end.cardShadows.size(), sunset.cardShadows.size());
    // A shadow without a partner fades out with the fraction.
    const BoxShadows one = {{QColor(Qt::black), {0, 2}, 8, 1}};
    // A quarter of the way to nothing leaves three quarters: blur 8 becomes 6 and the offset of 2
    // becomes 1.5, while the shadow itself stays in the list.
    const BoxShadows shrunk = lerpBoxShadows(one, {}, 0.25);
    QCOMPARE(shrunk.size(), 1);
    QCOMPARE(shrunk.first().blurRadius, 6.0);
    QCOMPARE(shrunk.first().offset, QPointF(0, 1.5));
}

void TstThemeData::figuresAreTabular()
{
    // Columns of prices line up: every digit of the figures font has one advance, at each weight.
    for (int weight : {400, 600, 700}) {
        const QFont f = themeNumberTextStyle(false, std::nullopt, 14.0, weight).toFont();
        // QFontInfo tells which font was really matched, where QFont repeats the request. Without
        // this check a missing font would have the widths of some substitute measured instead.
        QVERIFY2(QFontInfo(f).family() == QStringLiteral("Noto Sans CJK SC"), qPrintable(QFontInfo(f).family()));
        const QFontMetricsF fm(f);
        const qreal zero = fm.horizontalAdvance(QLatin1Char('0'));
        for (char c = '1'; c <= '9'; ++c)
            QCOMPARE(fm.horizontalAdvance(QLatin1Char(c)), zero);
    }
}

// Start-up reads the palette seeds' roles from a table: it must equal the computation. When a
// palette colour changes, the message holds the rows for theme/seed_color_schemes.inc.
void TstThemeData::precomputedSchemes()
{
    // Rows are collected for every pair, matching or not, because a mismatch may turn up late and
    // the printed table has to be whole.
    QStringList rows;
    bool same = true;
    for (ThemeScheme scheme : allThemeSchemes()) {
        for (bool dark : {false, true}) {
            const QColor seed = QColor::fromRgba(dark ? themePalette(scheme).primaryDark : themePalette(scheme).primaryLight);
            const ThemeColorScheme computed = computeColorSchemeFromSeed(seed, dark);
            // Equality alone would not notice a missing row, since colorSchemeFromSeed then
            // computes the roles and agrees. isPrecomputedColorScheme closes that gap.
            same = same && isPrecomputedColorScheme(seed, dark) && colorSchemeFromSeed(seed, dark) == computed;
            QStringList values;
            // The roles are pointers to members, so their order in colorSchemeRoles() sets the
            // order of the printed columns. Values are padded to eight digits; toUpper also raises
            // the x of the prefix, which the replace puts back.
            for (ColorSchemeRole role : colorSchemeRoles())
                values << QStringLiteral("0x%1").arg((computed.*role).rgba(), 8, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
            rows << QStringLiteral("    {0x%1, %2, {%3}},")
                        .arg(seed.rgba(), 8, 16, QLatin1Char('0'))
                        .arg(dark ? QStringLiteral("true") : QStringLiteral("false"), values.join(QStringLiteral(", ")));
        }
    }
    // Printing has to come before QVERIFY2, which leaves the function on failure. noquote keeps
    // quotation marks out of the rows, so they can be pasted as they are.
    if (!same) {
        for (const QString& r : rows)
            qInfo().noquote() << r;
    }
    QVERIFY2(same, "precomputed table out of date: its rows are printed above");
    // Any other seed is computed.
    QVERIFY(!isPrecomputedColorScheme(QColor(0x12, 0x34, 0x56), false));
    // A seed outside the palettes takes the computing path and must give the same roles as a
    // direct call.
    QCOMPARE(colorSchemeFromSeed(QColor(0x12, 0x34, 0x56), true), computeColorSchemeFromSeed(QColor(0x12, 0x34, 0x56), true));
}

// The class is declared in a .cpp file, so its moc output is included at the end, where the class
// is already known.
QTEST_MAIN(TstThemeData)
#include "tst_theme_data.moc"
