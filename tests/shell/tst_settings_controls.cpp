/*
 * Drives the settings row and the theme mode selector as real widgets, with mouse and key events,
 * and renders both to image files. Each test starts from a new preferences store inside its own
 * test environment, attached to the global Preferences, so a mode picked in the selector can be
 * read back from that store. The theme controller is one instance shared by all tests, which is
 * why the mode is put back to System both before and after each of them. The tests can therefore
 * run in any order.
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "theme/theme_controller.h"
#include "shell/ui/settings_row.h"
#include "shell/ui/theme_mode_selector.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

class TstSettingsControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void selectorSetsAndShowsMode();
    void rowTrailingWinsOverSwitch();
    void rowSwitchAndTap();
    void rowSizes();
    void screenshots();

private:
    std::unique_ptr<test::TestEnv> m_env;
    // Owned here, while Preferences gets only the raw pointer, so cleanup() detaches it before the
    // reset. Declared after m_env, so it is also destroyed before the environment that holds its
    // file.
    std::unique_ptr<PreferencesStore> m_store;
};

// Runs before each test. The store is loaded and attached before the theme controller is touched,
// so the mode set here and in the test goes to this store. The fixed brightness (false is light)
// keeps System mode independent of the desktop the test runs on.
void TstSettingsControls::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    Preferences::attach(m_store.get());
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    ThemeController::instance().setThemeMode(ThemeMode::System);
    // Shot with the product's look, not stock Qt.
    AppTheme::instance().install();
}

void TstSettingsControls::cleanup()
{
    // Set while the store is still attached; detaching comes next, and only then is the store
    // freed.
    ThemeController::instance().setThemeMode(ThemeMode::System);
    Preferences::attach(nullptr);
    m_store.reset();
    Facilities::remove<PlatformBrightness>();
    m_env.reset();
}

void TstSettingsControls::selectorSetsAndShowsMode()
{
    auto& tc = ThemeController::instance();
    ThemeModeSelector selector(&tc, false);
    QCOMPARE(selector.size(), QSize(108, 32));
    QVERIFY(selector.button(ThemeMode::System)->isChecked());
    QCOMPARE(selector.button(ThemeMode::Dark)->toolTip(), QStringLiteral("暗色模式"));

    QTest::mouseClick(selector.button(ThemeMode::Dark), Qt::LeftButton);
    QCOMPARE(tc.themeMode(), ThemeMode::Dark);
    // Reads the store directly, not the controller, to show that the click was also written to the
    // preferences.
    QCOMPARE(m_store->getString(QString::fromLatin1(ThemeController::kModeKey)), QStringLiteral("dark"));
    QVERIFY(selector.button(ThemeMode::Dark)->isChecked());
    QVERIFY(selector.isDarkStyle()); // the theme in effect is dark now

    // A change made elsewhere shows too.
    tc.setThemeMode(ThemeMode::Light);
    QVERIFY(selector.button(ThemeMode::Light)->isChecked());
    QVERIFY(!selector.button(ThemeMode::Dark)->isChecked());
    QVERIFY(!selector.isDarkStyle());
}

void TstSettingsControls::rowTrailingWinsOverSwitch()
{
    // On the heap because the row becomes its parent, checked below, and deletes it when the row
    // goes out of scope.
    auto* trailing = new QPushButton(QStringLiteral("选择"));
    bool switched = false;
    // The values are, in order: icon, title, subtitle, switch value, switch handler, trailing
    // widget, tap handler and an optional colour. This row gets both a switch handler and a
    // trailing widget, and the trailing widget must win.
    SettingsRow row({QIcon(), QStringLiteral("主题模式"), QStringLiteral("当前: 跟随系统"), true,
        [&](bool) { switched = true; }, trailing, {}, std::nullopt});
    QCOMPARE(row.trailingWidget(), trailing);
    QCOMPARE(row.switchButton(), nullptr);
    QCOMPARE(trailing->parentWidget(), &row);
    QVERIFY(!switched);
}

void TstSettingsControls::rowSwitchAndTap()
{
    QList<bool> toggles;
    SettingsRow sw({QIcon(), QStringLiteral("合规模式"), QStringLiteral("开启后股票名称和代码显示模糊"), false,
        [&](bool on) { toggles << on; }, nullptr, {}, std::nullopt});
    // No layout sizes the row here, so the test gives it the height it asks for at this width.
    sw.resize(400, sw.heightForWidth(400));
    sw.show();
    QVERIFY(sw.switchButton());
    // 0.8 × 52 = 41.6 and 0.8 × 32 = 25.6, each rounded up to a whole pixel.
    QCOMPARE(sw.switchButton()->size(), QSize(42, 26)); // 0.8 of 52 × 32
    QTest::mouseClick(sw.switchButton(), Qt::LeftButton);
    QCOMPARE(toggles, QList<bool>{true});
    QVERIFY(sw.switchValue());
    sw.setSwitchValue(false); // from outside: no handler call
    QCOMPARE(toggles.size(), 1);
    QVERIFY(!sw.switchButton()->isChecked());

    int taps = 0;
    // With neither a switch handler nor a trailing widget, the row as a whole is the control: a
    // click in its middle and the space key each call the tap handler once.
    SettingsRow tap({QIcon(), QStringLiteral("关于应用"), QString(), false, {}, nullptr, [&] { ++taps; }, std::nullopt});
    tap.resize(400, 56);
    tap.show();
    QCOMPARE(tap.trailingWidget(), nullptr);
    QTest::mouseClick(&tap, Qt::LeftButton, {}, QPoint(200, 28));
    QCOMPARE(taps, 1);
    tap.setFocus();
    QTest::keyClick(&tap, Qt::Key_Space);
    QCOMPARE(taps, 2);
}

void TstSettingsControls::rowSizes()
{
    SettingsRow plain({QIcon(), QStringLiteral("K线数量"), QString(), false, {}, nullptr, {}, std::nullopt});
    QCOMPARE(plain.heightForWidth(400), 56);
    // A long subtitle takes two lines at most and never grows the row further.
    const QString longText = QStringLiteral("开启后限制窗口比例为十六比十，窗口大小改变时保持比例，适合在大屏幕上固定布局，也适合录制演示视频时使用");
    SettingsRow two({QIcon(), QStringLiteral("窗口比例"), longText, false, {}, nullptr, {}, std::nullopt});
    // At 320 the subtitle has to wrap, which makes the row taller than the 56 of a row without
    // one.
    const int narrow = two.heightForWidth(320);
    QVERIFY(narrow > 56);
    // At 240 the same text would need more lines than at 320, so an equal height shows that the
    // line limit holds.
    QCOMPARE(two.heightForWidth(240), narrow);
}

// A plain glyph so the icon tiles show something.
static QIcon dotIcon()
{
    QPixmap pm(36, 36);
    // A new pixmap's content is undefined until filled; transparent keeps the area around the dot
    // clear.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    // A circle 24 across with 6 left on each side: 6 + 24 + 6 = 36.
    p.drawEllipse(QRectF(6, 6, 24, 24));
    return QIcon(pm);
}

void TstSettingsControls::screenshots()
{
    for (bool dark : {false, true}) {
        // Replaces the light brightness from init() before any widget of this pass is built;
        // cleanup() removes whichever was set last.
        Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(dark));
        auto& tc = ThemeController::instance();
        QWidget page;
        // Makes the page paint its own Window colour, so the rows stand on a light or dark ground
        // in the image.
        page.setAutoFillBackground(true);
        QPalette pal = page.palette();
        pal.setColor(QPalette::Window, dark ? QColor(0x1A, 0x20, 0x2C) : QColor(0xF7, 0xFA, 0xFC));
        page.setPalette(pal);
        auto* col = new QVBoxLayout(&page);
        col->setContentsMargins(12, 12, 12, 12);
        // The layout hands each row to the page, and the selector belongs to its row, so
        // everything is deleted with the page at the end of each pass.
        col->addWidget(new SettingsRow({dotIcon(),
            QStringLiteral("主题模式"), QStringLiteral("当前: 跟随系统"), false, {},
            new ThemeModeSelector(&tc, dark), {}, std::nullopt}));
        col->addWidget(new SettingsRow({dotIcon(), QStringLiteral("合规模式"),
            QStringLiteral("开启后股票名称和代码显示模糊，适合在公开场合或录屏时使用，避免展示具体标的"), true,
            [](bool) {}, nullptr, {}, std::nullopt}));
        col->addWidget(new SettingsRow({dotIcon(), QStringLiteral("关于应用"), QString(), false, {}, nullptr, [] {},
            QColor(0x25, 0x63, 0xEB)}));
        // The page is never shown, so its size is set by hand: a fixed width, and the height its
        // layout asks for. grab() renders it without a window.
        page.resize(460, page.sizeHint().height());
        const QString path = test::screenshotPath(QStringLiteral("settings_controls_%1").arg(dark ? "dark" : "light"));
        // Only a failed save fails the test; the picture itself is not compared with anything.
        QVERIFY(page.grab().save(path));
    }
}

QTEST_MAIN(TstSettingsControls)
#include "tst_settings_controls.moc"
