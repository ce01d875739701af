// The desktop's light/dark preference through a real session bus: the test runs itself inside a
// private bus (dbus-run-session) with a stand-in for the desktop portal's settings, so it never
// reads the developer's own desktop.
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "support/ui_test_helpers.h"
#include "theme/theme_controller.h"
#include "theme/ui/app_theme.h"
#include "support/reexec.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <unistd.h>

using namespace tavo;

namespace {
// Set in the process that runs inside the private bus; main() starts the test again only while it
// is empty.
const char* kInsideBus = "TAVO_TEST_PRIVATE_BUS";

// The portal's settings interface, as far as the app reads it, on a bus connection and a thread
// of its own (the app's first read blocks its thread, as it would wait for another program).
class PortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // A named connection of its own, apart from QDBusConnection::sessionBus(), so the calls really
    // travel over the bus. The scheme is 1 for dark, 2 for light and 0 for no preference.
    explicit PortalSettings(uint scheme)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"))), m_scheme(scheme)
    {
    }
    // Gives up the name and the object first, so the next test finds no portal. The thread must
    // have ended before the members go, since destroying a running QThread aborts the program.
    ~PortalSettings() override
    {
        m_bus.unregisterService(DesktopPlatformBrightness::kPortalService);
        m_bus.unregisterObject(DesktopPlatformBrightness::kPortalPath);
        QDBusConnection::disconnectFromBus(m_bus.name());
        m_thread.quit();
        m_thread.wait();
    }
    // Must be called before the app side reads. The object moves to its thread before it is
    // exported, so Read runs there and can answer while the test's thread is blocked. The object
    // is registered before the service name, so whoever sees the name also finds the object.
    bool start()
    {
        m_thread.start();
        moveToThread(&m_thread);
        return m_bus.registerObject(DesktopPlatformBrightness::kPortalPath, this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(DesktopPlatformBrightness::kPortalService);
    }
    void change(uint scheme)
    {
        // Stored before the signal goes out, so a Read that follows the signal already gets the
        // new value.
        m_scheme.storeRelaxed(scheme);
        QDBusMessage sig = QDBusMessage::createSignal(DesktopPlatformBrightness::kPortalPath,
                                                      DesktopPlatformBrightness::kSettingsInterface, "SettingChanged");
        sig.setArguments({QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                          QVariant::fromValue(QDBusVariant(scheme))});
        m_bus.send(sig);
    }

public Q_SLOTS:
    // Exported as a D-Bus method under this exact name through ExportAllSlots, so renaming the
    // slot would break the call. Any other namespace or key gets an empty variant.
    QDBusVariant Read(const QString& ns, const QString& key)
    {
        if (ns != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant());
        // The portal's Read wraps the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(m_scheme.loadRelaxed()))));
    }

private:
    QDBusConnection m_bus;
    // Written by change() on the test's thread and read by Read() on the portal's thread, hence
    // atomic.
    QAtomicInteger<uint> m_scheme;
    QThread m_thread;
};

// Changes only the window colour, the one that stands for a light or dark desktop in these tests,
// and keeps the rest of the current palette.
QPalette paletteWithWindow(const QColor& c)
{
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, c);
    return p;
}
} // namespace

class TstPlatformBrightnessDbus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void gtkTheme_data();
    void gtkTheme();
    void withoutPortalTheStartupPaletteDecides();
    void portalComesFirst();
    void followsThePortalWhileRunning();

private:
    QPalette m_original;
};

void TstPlatformBrightnessDbus::initTestCase()
{
    m_original = QApplication::palette();
    // Without a bus the whole test is skipped, which is also what happens after main() has pointed
    // the address at nothing.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus (dbus-run-session is missing)");
}

// Environment, palette and facility belong to the whole process; left in place, a GTK_THEME from
// one test would decide the next one.
void TstPlatformBrightnessDbus::cleanup()
{
    qunsetenv("GTK_THEME");
    QApplication::setPalette(m_original);
    Facilities::remove<PlatformBrightness>();
}

void TstPlatformBrightnessDbus::gtkTheme_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected"); // -1 none, 0 light, 1 dark
    QTest::newRow("unset") << QByteArray() << -1;
    QTest::newRow("variant") << QByteArray("Adwaita:dark") << 1;
    // The case does not matter, and "dark" may follow a hyphen as well as a colon.
    QTest::newRow("dark theme name") << QByteArray("Arc-Dark") << 1;
    QTest::newRow("light theme") << QByteArray("Adwaita") << 0;
    // "Dark" has to be a part of its own; as the start of a longer word it does not count.
    QTest::newRow("dark inside a name") << QByteArray("Darkroom") << 0;
}

void TstPlatformBrightnessDbus::gtkTheme()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    const std::optional<bool> got = gtkThemePrefersDark(value);
    // Folds the three outcomes into one number: no value gives -1, false 0 and true 1.
    QCOMPARE(got.has_value() ? int(*got) : -1, expected);
}

void TstPlatformBrightnessDbus::withoutPortalTheStartupPaletteDecides()
{
    // Must be set before the object is created, because the palette at that moment is the one it
    // keeps as the desktop's answer.
    QApplication::setPalette(paletteWithWindow(QColor(0x20, 0x22, 0x28)));
    DesktopPlatformBrightness brightness;
    QVERIFY(!brightness.portalColorScheme());
    // The app replacing the palette afterwards does not change the desktop's answer.
    QApplication::setPalette(paletteWithWindow(Qt::white));
    QVERIFY(brightness.isDark());
    // Set after construction and still obeyed, so the variable is looked up on each question, and
    // it ranks above the palette.
    qputenv("GTK_THEME", "Adwaita");
    QVERIFY(!brightness.isDark());
}

void TstPlatformBrightnessDbus::portalComesFirst()
{
    PortalSettings portal(1);
    QVERIFY(portal.start());
    // Variable and palette both say light, so a dark answer can only come from the portal.
    qputenv("GTK_THEME", "Adwaita");
    QApplication::setPalette(paletteWithWindow(Qt::white));
    {
        DesktopPlatformBrightness brightness;
        QCOMPARE(brightness.portalColorScheme(), std::optional<uint>(1));
        QVERIFY(brightness.isDark());
    }
    // "No preference" hands over to GTK_THEME.
    portal.change(0);
    // The palette is still white, so dark here can only come from the variable.
    qputenv("GTK_THEME", "Adwaita:dark");
    DesktopPlatformBrightness brightness;
    // Zero is an answer, unlike the empty optional that stands for no portal at all.
    QCOMPARE(brightness.portalColorScheme(), std::optional<uint>(0));
    QVERIFY(brightness.isDark());
}

void TstPlatformBrightnessDbus::followsThePortalWhileRunning()
{
    PortalSettings portal(2);
    QVERIFY(portal.start());
    auto brightness = std::make_shared<DesktopPlatformBrightness>();
    Facilities::set<PlatformBrightness>(brightness);
    QVERIFY(!brightness->isDark());
    // The app in system mode, with its theme in place, as the running app has it.
    ThemeController::instance().setThemeMode(ThemeMode::System);
    AppTheme::instance().install();
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 128);
    // Created after the theme is in place, so the counts below start from zero and cover only the
    // portal's changes.
    QSignalSpy changed(&PlatformBrightnessNotifier::instance(), &PlatformBrightnessNotifier::changed);
    portal.change(1);
    // The signal crosses the bus and needs the event loop, so the test has to wait for it instead
    // of checking at once.
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(brightness->isDark());
    QVERIFY(ThemeController::instance().isDark());
    // Lightness runs from 0 to 255, so 128 splits dark windows from light ones without fixing the
    // theme's exact colours.
    QTRY_VERIFY(QApplication::palette().color(QPalette::Window).lightness() < 128);
    // Light again; a repeat of the same value announces nothing.
    portal.change(2);
    QTRY_COMPARE(changed.count(), 2);
    QTRY_VERIFY(QApplication::palette().color(QPalette::Window).lightness() > 128);
    portal.change(2);
    // Leaves time for a wrong third announcement to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(changed.count(), 2);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty(kInsideBus)) {
        test::reexecInside(kInsideBus, QStringLiteral("dbus-run-session"), {"--"}, argc, argv);
        // Reached only when the restart did not take place. The dead address then keeps the test
        // off the desktop's own bus, and it has to be set before QApplication or anything else
        // connects.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
    QApplication app(argc, argv);
    TstPlatformBrightnessDbus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform_brightness_dbus.moc"
