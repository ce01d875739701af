/*
 * Checks the theme palette functions and ThemeController, which holds the mode, the scheme and the
 * text scale. The palette tests compare colours, gradients and shadows with fixed ARGB values for
 * chosen schemes in light and dark. The controller tests run against a PreferencesStore kept in a
 * test environment: init() attaches a new store to Preferences and resets the theme fields of
 * UserData, and cleanup() detaches it again. A controller reads the mode from that store but the
 * scheme and scale from UserData, so a test has to fill both before calling load().
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "theme/theme_controller.h"
#include "theme/theme_palette.h"
#include "store/user_data.h"
#include "support/test_env.h"

#include <QLinearGradient>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace tavo;

// Lets ThemeScheme be used as a column type by addColumn and QFETCH. The macro specialises a Qt
// template, so it must stay outside any namespace, with the type name qualified.
Q_DECLARE_METATYPE(tavo::ThemeScheme)

class TstTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void schemes_data();
    void schemes();
    void colourLookups_data();
    void colourLookups();
    void gradients();
    void shadows_data();
    void shadows();
    void firstStartLoadsDefaults();
    void load_data();
    void load();
    void settersWriteAndNotify();
    void isDark_data();
    void isDark();

private:
    // The store is declared after the environment, so even plain destruction ends the store before
    // the directory it was given.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_store;
};

// Runs before every test and every data row. The environment comes first because its configDir()
// supplies the path of the store. UserData is static and keeps what the last row or setter wrote,
// so both fields are reset here; the default expectations depend on it.
void TstTheme::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    Preferences::attach(m_store.get());
    UserData::themeScheme = QStringLiteral("standard");
    UserData::textScaleFactor = 1.0;
}

// The order is the reverse of init(): Preferences must let go of the store before the store is
// destroyed, or it would hold a dangling pointer, and the environment goes last. The brightness
// facility is set by isDark() alone but removed here, so a failed comparison there cannot leave it
// behind for another test.
void TstTheme::cleanup()
{
    Preferences::attach(nullptr);
    m_store.reset();
    Facilities::remove<PlatformBrightness>();
    m_env.reset();
}

// Names are the stored form of a scheme and labels the text shown for it, so changing a name here
// would mean that saved settings no longer match.
void TstTheme::schemes_data()
{
    QTest::addColumn<ThemeScheme>("scheme");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("standard") << ThemeScheme::Standard << "standard" << "经典蓝";
    QTest::newRow("amethyst") << ThemeScheme::Amethyst << "amethyst" << "紫罗兰";
    QTest::newRow("sunset") << ThemeScheme::Sunset << "sunset" << "赤霞橙";
    QTest::newRow("sakura") << ThemeScheme::Sakura << "sakura" << "樱花粉";
    QTest::newRow("emerald") << ThemeScheme::Emerald << "emerald" << "翡翠绿";
    QTest::newRow("rose") << ThemeScheme::Rose << "rose" << "玫瑰红";
    QTest::newRow("cyberpunk") << ThemeScheme::Cyberpunk << "cyberpunk" << "量子科技";
}

void TstTheme::schemes()
{
    QFETCH(ThemeScheme, scheme);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QCOMPARE(themeSchemeName(scheme), name);
    QCOMPARE(themeSchemeLabel(scheme), label);
    QCOMPARE(themeSchemeFromName(name), std::optional<ThemeScheme>(scheme));
    // Names match by exact case, so the upper-case form must yield no scheme at all and not a
    // default one.
    QCOMPARE(themeSchemeFromName(name.toUpper()), std::nullopt);
    // The list must keep the order of the enum values, starting at 0, because the position of a
    // scheme is compared with its numeric value.
    QCOMPARE(allThemeSchemes().indexOf(scheme), int(scheme));
    // Every scheme has its own icon.
    int same = 0;
    // The loop meets the scheme itself once, so a count of 1 means that no other scheme shares its
    // icon; 2 would reveal a duplicate.
    for (ThemeScheme other : allThemeSchemes())
        same += themeSchemeIconName(other) == themeSchemeIconName(scheme);
    QCOMPARE(same, 1);
    // Every palette colour is opaque.
    const ThemePalette& p = themePalette(scheme);
    const QRgb* values = &p.primaryLight;
    for (int i = 0; i < 22; ++i)
        QCOMPARE(qAlpha(values[i]), 255);
}

// The lookup column picks the function under test. colourLookups() compares three names and sends
// any other text to schemeAccentColor(), so a misspelt name in a new row would test that function
// instead of failing as unknown.
void TstTheme::colourLookups_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<ThemeScheme>("scheme");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<uint>("argb");
    QTest::newRow("accent-default-light") << "accent" << ThemeScheme::Standard << false << 0xFF2563EBu;
    QTest::newRow("accent-default-dark") << "accent" << ThemeScheme::Standard << true << 0xFF38BDF8u;
    QTest::newRow("accent-rose-dark") << "accent" << ThemeScheme::Rose << true << 0xFFFB7185u;
    QTest::newRow("deep-cyberpunk-dark") << "deep" << ThemeScheme::Cyberpunk << true << 0xFF8B5CF6u;
    QTest::newRow("deep-emerald-light") << "deep" << ThemeScheme::Emerald << false << 0xFF047857u;
    QTest::newRow("success-sunset-dark-lime") << "success" << ThemeScheme::Sunset << true << 0xFFA3E635u;
    QTest::newRow("success-amethyst-dark") << "success" << ThemeScheme::Amethyst << true << 0xFF34D399u;
    QTest::newRow("success-emerald-light") << "success" << ThemeScheme::Emerald << false << 0xFF059669u;
    QTest::newRow("schemeAccent-sakura-light") << "schemeAccent" << ThemeScheme::Sakura << false << 0xFFFB923Cu;
    QTest::newRow("schemeAccent-sunset-dark") << "schemeAccent" << ThemeScheme::Sunset << true << 0xFFF97316u;
}

void TstTheme::colourLookups()
{
    QFETCH(QString, lookup);
    QFETCH(ThemeScheme, scheme);
    QFETCH(bool, dark);
    QFETCH(uint, argb);
    QColor c;
    if (lookup == "accent")
        c = themeAccentColor(dark, scheme);
    else if (lookup == "deep")
        c = themeAccentDeepColor(dark, scheme);
    else if (lookup == "success")
        c = themeSuccessColor(dark, scheme);
    else
        c = schemeAccentColor(dark, scheme);
    QCOMPARE(c.rgba(), QRgb(argb));
    // This row also calls the function without a scheme, which ties the default argument to
    // Standard.
    if (scheme == ThemeScheme::Standard && lookup == "accent")
        QCOMPARE(themeAccentColor(dark).rgba(), QRgb(argb)); // the default scheme
}

void TstTheme::gradients()
{
    // The dark primary gradient ends translucent; the light one is opaque.
    const ThemeGradient dark = schemeGradient(true, ThemeScheme::Standard);
    QCOMPARE(dark.start.rgba(), 0xFF0284C7u);
    // The alpha 0xCC is 204, which is 80 % of 255.
    QCOMPARE(dark.end.rgba(), 0xCC38BDF8u);
    const ThemeGradient light = schemeGradient(false, ThemeScheme::Standard);
    QCOMPARE(light.start.rgba(), 0xFF3B82F6u);
    QCOMPARE(light.end.rgba(), 0xFF2563EBu);

    QCOMPARE(schemeSecondaryGradient(true, ThemeScheme::Amethyst).end.rgba(), 0xFF6D28D9u);
    QCOMPARE(schemeAccentGradient(false).start.rgba(), 0xFFEFF6FFu);
    QCOMPARE(schemeAccentGradient(true, ThemeScheme::Cyberpunk).end.rgba(), 0xFF030712u);

    // White 3 % toward #2563EB: 255 + (37 - 255) × 0.03 = 248.46 and so on.
    const ThemeGradient bgLight = schemeBackgroundGradient(false);
    // Green is 255 + (99 - 255) × 0.03 = 250.32 and blue 255 + (235 - 255) × 0.03 = 254.4, hence
    // 250 and 254.
    QCOMPARE(bgLight.start.rgba(), qRgba(248, 250, 254, 255));
    QCOMPARE(bgLight.end.rgba(), qRgba(243, 247, 252, 255));
    const ThemeGradient bgDark = schemeBackgroundGradient(true);
    QCOMPARE(bgDark.start.rgba(), qRgba(45, 59, 77, 255));
    QCOMPARE(bgDark.end.rgba(), qRgba(27, 35, 48, 255));

    // The gradient must run from the top left to the bottom right corner of the rectangle in
    // absolute coordinates: (10 + 100, 20 + 50) gives (110, 70). A rectangle away from the origin
    // shows up code that ignores its position.
    const QLinearGradient q = light.toLinearGradient(QRectF(10, 20, 100, 50));
    QCOMPARE(q.start(), QPointF(10, 20));
    QCOMPARE(q.finalStop(), QPointF(110, 70));
    QCOMPARE(q.spread(), QGradient::PadSpread);
    QCOMPARE(q.stops().size(), 2);
}

// Two shapes occur. A hairline is shifted down by 1 with no blur or spread; a glow is centred,
// with blur and a spread of 1. For cards the rows expect a glow from Cyberpunk in dark and a
// hairline in light, while its indicator glows in both. The top byte of argb is the opacity, for
// example 0x33 = 51, or 20 % of 255.
void TstTheme::shadows_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<ThemeScheme>("scheme");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<uint>("argb");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<qreal>("blur");
    QTest::addColumn<qreal>("spread");
    QTest::newRow("card-edge-cyberpunk-light-hairline") << "card" << ThemeScheme::Cyberpunk << false << 0x334F46E5u << QPointF(0, 1) << 0.0 << 0.0;
    QTest::newRow("card-edge-cyberpunk-dark-glow") << "card" << ThemeScheme::Cyberpunk << true << 0x80818CF8u << QPointF(0, 0) << 12.0 << 1.0;
    QTest::newRow("card-edge-standard-dark") << "card" << ThemeScheme::Standard << true << 0x330284C7u << QPointF(0, 1) << 0.0 << 0.0;
    QTest::newRow("indicator-cyberpunk-light-glow") << "indicator" << ThemeScheme::Cyberpunk << false << 0x990284C7u << QPointF(0, 0) << 8.0 << 1.0;
    QTest::newRow("indicator-cyberpunk-dark-glow") << "indicator" << ThemeScheme::Cyberpunk << true << 0x998B5CF6u << QPointF(0, 0) << 8.0 << 1.0;
    QTest::newRow("indicator-rose-dark-hairline") << "indicator" << ThemeScheme::Rose << true << 0x4DFB7185u << QPointF(0, 1) << 0.0 << 0.0;
    QTest::newRow("indicator-sakura-light-hairline") << "indicator" << ThemeScheme::Sakura << false << 0x4DF472B6u << QPointF(0, 1) << 0.0 << 0.0;
}

void TstTheme::shadows()
{
    QFETCH(QString, lookup);
    QFETCH(ThemeScheme, scheme);
    QFETCH(bool, dark);
    QFETCH(uint, argb);
    QFETCH(QPointF, offset);
    QFETCH(qreal, blur);
    QFETCH(qreal, spread);
    const BoxShadows s = lookup == "card" ? schemeCardShadow(dark, scheme) : schemeIndicatorShadow(dark, scheme);
    QCOMPARE(s.size(), 1);
    QCOMPARE(s[0].color.rgba(), QRgb(argb));
    QCOMPARE(s[0].offset, offset);
    QCOMPARE(s[0].blurRadius, blur);
    QCOMPARE(s[0].spreadRadius, spread);
}

// With an empty store and untouched UserData, load() ends at the defaults and must not emit
// changed.
void TstTheme::firstStartLoadsDefaults()
{
    ThemeController tc;
    QSignalSpy spy(&tc, &ChangeNotifier::changed);
    tc.load();
    QCOMPARE(tc.themeMode(), ThemeMode::System);
    QCOMPARE(tc.scheme(), ThemeScheme::Standard);
    QCOMPARE(tc.textScaleFactor(), 1.0);
    QCOMPARE(spy.count(), 0);

    // Card shadows: the same shape for every scheme, tinted by it.
    const BoxShadows light = themeCardShadows(false, ThemeScheme::Emerald);
    QCOMPARE(light.size(), 2);
    QCOMPARE(light[0].color.rgba(), 0x14000000u);
    QCOMPARE(light[1].color.rgba(), 0x08059669u);
    QCOMPARE(light[1].blurRadius, 12.0);
    // The first shadow is black and the second carries the tint. Without a scheme that tint is
    // 38BDF8, the dark accent of Standard in colourLookups_data(), at alpha 0x0D.
    const BoxShadows dark = themeCardShadows(true);
    QCOMPARE(dark[0].color.rgba(), 0x4D000000u);
    QCOMPARE(dark[1].color.rgba(), 0x0D38BDF8u);
}

// The expected notification depends on the stored mode, not on the scheme. A stored string gives
// one signal, even for the unknown "auto", which falls back to System. A missing mode or one
// stored as a number gives none, although the emerald row still takes its scheme from UserData.
// Scheme names that do not match exactly become Standard.
void TstTheme::load_data()
{
    QTest::addColumn<QVariant>("storedMode");
    QTest::addColumn<QString>("userScheme");
    QTest::addColumn<double>("userScale");
    QTest::addColumn<int>("mode");
    QTest::addColumn<ThemeScheme>("scheme");
    QTest::addColumn<int>("notifications");
    QTest::newRow("light") << QVariant(QStringLiteral("light")) << "standard" << 1.0 << int(ThemeMode::Light) << ThemeScheme::Standard << 1;
    QTest::newRow("dark-sakura") << QVariant(QStringLiteral("dark")) << "sakura" << 1.25 << int(ThemeMode::Dark) << ThemeScheme::Sakura << 1;
    QTest::newRow("unknown-mode") << QVariant(QStringLiteral("auto")) << "rose" << 0.9 << int(ThemeMode::System) << ThemeScheme::Rose << 1;
    QTest::newRow("scheme-case-differs") << QVariant() << "Cyberpunk" << 1.0 << int(ThemeMode::System) << ThemeScheme::Standard << 0;
    QTest::newRow("unknown-scheme") << QVariant() << "neon" << 1.0 << int(ThemeMode::System) << ThemeScheme::Standard << 0;
    QTest::newRow("mode-wrong-type") << QVariant(qlonglong(2)) << "emerald" << 1.0 << int(ThemeMode::System) << ThemeScheme::Emerald << 0;
}

void TstTheme::load()
{
    QFETCH(QVariant, storedMode);
    QFETCH(QString, userScheme);
    QFETCH(double, userScale);
    QFETCH(int, mode);
    QFETCH(ThemeScheme, scheme);
    QFETCH(int, notifications);
    const QString key = QString::fromLatin1(ThemeController::kModeKey);
    // An invalid QVariant passes both branches and leaves the key absent, so those rows test a
    // missing mode. A number is written with setInt() to give the key the wrong type.
    if (storedMode.typeId() == QMetaType::QString)
        m_store->setString(key, storedMode.toString());
    else if (storedMode.isValid())
        m_store->setInt(key, storedMode.toLongLong());
    UserData::themeScheme = userScheme;
    UserData::textScaleFactor = userScale;
    ThemeController tc;
    // The spy has to be connected before load(), since it counts only the signals emitted after
    // its creation.
    QSignalSpy spy(&tc, &ChangeNotifier::changed);
    tc.load();
    QCOMPARE(int(tc.themeMode()), mode);
    QCOMPARE(tc.scheme(), scheme);
    QCOMPARE(tc.textScaleFactor(), userScale);
    QCOMPARE(spy.count(), notifications);
}

// Each real change must write its preference key and emit changed once, so three setters give a
// count of 3. Scheme and scale must also reach UserData. The controller is loaded before the spy
// exists, so load() cannot add to the count.
void TstTheme::settersWriteAndNotify()
{
    ThemeController tc;
    tc.load();
    QSignalSpy spy(&tc, &ChangeNotifier::changed);
    const QString modeKey = QString::fromLatin1(ThemeController::kModeKey);
    const QString schemeKey = QString::fromLatin1(ThemeController::kSchemeKey);
    const QString scaleKey = QString::fromLatin1(ThemeController::kTextScaleKey);

    // The current values: nothing written, nobody told.
    tc.setThemeMode(ThemeMode::System);
    tc.setScheme(ThemeScheme::Standard);
    tc.setTextScaleFactor(1.0);
    QCOMPARE(spy.count(), 0);
    // An empty key list also shows that load() did not write the defaults back to the store.
    QVERIFY(m_store->keys().isEmpty());

    const int displayRevision = UserData::displayRevision().value();
    tc.setThemeMode(ThemeMode::Dark);
    QCOMPARE(m_store->getString(modeKey), QStringLiteral("dark"));
    tc.setScheme(ThemeScheme::Cyberpunk);
    QCOMPARE(m_store->getString(schemeKey), QStringLiteral("cyberpunk"));
    QCOMPARE(UserData::themeScheme, QStringLiteral("cyberpunk"));
    tc.setTextScaleFactor(1.15);
    QCOMPARE(m_store->getDouble(scaleKey), 1.15);
    QCOMPARE(UserData::textScaleFactor, 1.15);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(UserData::displayRevision().value(), displayRevision); // theme changes do not bump it

    QCOMPARE(themeModeName(tc.themeMode()), QStringLiteral("dark"));
    QCOMPARE(themeModeLabel(ThemeMode::System), QStringLiteral("跟随系统"));
    QCOMPARE(themeModeLabel(ThemeMode::Light), QStringLiteral("亮色模式"));
    QCOMPARE(themeModeLabel(ThemeMode::Dark), QStringLiteral("暗色模式"));
}

// Only System follows the platform. The last two rows set the platform against the chosen mode, so
// that a result taken from the wrong source would fail.
void TstTheme::isDark_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("platformDark");
    QTest::addColumn<bool>("dark");
    QTest::newRow("system-light") << int(ThemeMode::System) << false << false;
    QTest::newRow("system-dark") << int(ThemeMode::System) << true << true;
    QTest::newRow("light-on-dark-platform") << int(ThemeMode::Light) << true << false;
    QTest::newRow("dark-on-light-platform") << int(ThemeMode::Dark) << false << true;
}

void TstTheme::isDark()
{
    QFETCH(int, mode);
    QFETCH(bool, platformDark);
    QFETCH(bool, dark);
    // The fixed brightness is registered before the controller is built, so the controller can
    // never see the real platform setting, whether it asks on construction or later.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(platformDark));
    ThemeController tc;
    tc.setThemeMode(ThemeMode(mode));
    QCOMPARE(tc.isDark(), dark);
}

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
