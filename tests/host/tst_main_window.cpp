/*
 * Exercises the main window and the desktop services it registers, using real Qt widgets. Building
 * a MainWindow fills the process-wide Facilities table, from which several cases fetch the window
 * manager; the others build a window manager, launcher or sign-in object directly. Cases about
 * settling install a ManualClock before the window manager and advance it by hand, while the QTRY
 * macros run the event loop so that real window events arrive. Both globals are reset after each
 * case, so a case must set up all it needs itself.
 */
#include "host/main_window.h"
#include "platform/app_paths.h"
#include "platform/app_version.h"
#include "platform/apple_sign_in.h"
#include "platform/backing_store_warm_up.h"
#include "platform/clock.h"
#include "platform/database_engine.h"
#include "platform/displays.h"
#include "platform/facilities.h"
#include "platform/file_selector.h"
#include "platform/preferences_location.h"
#include "platform/updater.h"
#include "platform/logger.h"
#include "platform/url_launcher.h"
#include "platform/web_view.h"
#include "platform/window_manager.h"

#include <QBackingStore>
#include <QLabel>
#include <QPainter>
#include <QtTest>

using namespace tavo;

class TstMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void registersTheFacilitiesInOrder();
    void windowEventsEndAfterTheDragSettles();
    void maximiseAndRestoreAreReported();
    void ratioLockBringsTheHeightBack();
    void contentAndStartOptions();
    void firstShowPreparesTheBackingStore();
    void urlLauncherOpensOnlyWebAndMail_data();
    void urlLauncherOpensOnlyWebAndMail();
    void appleSignInIsUnavailable();
};

// Qt Test calls this after each case and data row, also after one that a failed check ended early.
// The case's local windows are already destroyed by then.
void TstMainWindow::cleanup()
{
    Facilities::clear();
    Clock::install(nullptr);
}

void TstMainWindow::registersTheFacilitiesInOrder()
{
    MainWindow window;
    // The comparison covers order as well as names, so a newly registered plugin must be added
    // here at its own position.
    QCOMPARE(window.registeredPlugins(),
             (QStringList{"updater", "file_selector", "database_engine", "app_version", "paths", "displays",
                          "preferences", "sign_in_with_apple", "url_launcher", "web_view", "window_manager"}));
    QVERIFY(Facilities::get<Updater>());
    QVERIFY(Facilities::get<FileSelector>());
    QVERIFY(Facilities::get<DatabaseEngine>());
    QVERIFY(Facilities::get<AppVersion>());
    QVERIFY(Facilities::get<AppPaths>());
    QVERIFY(Facilities::get<Displays>());
    QVERIFY(Facilities::get<PreferencesLocation>());
    QVERIFY(Facilities::get<AppleSignIn>());
    QVERIFY(Facilities::get<UrlLauncher>());
    // The factory is registered even where pages cannot be embedded, so callers must ask
    // isAvailable() and not just test for null.
    QVERIFY(Facilities::get<WebViewFactory>());
    QVERIFY(Facilities::get<WindowManager>());
    QVERIFY(DatabaseEngine::current().isAvailable());
    QVERIFY(!AppVersion::current().buildNumber().isEmpty());
    QVERIFY(PreferencesLocation::current().filePath().endsWith("/preferences.json"));
    // Started without shared GL contexts (as TavoDesk is), the web engine is not offered: it
    // would crash; callers open pages in the browser.
    QVERIFY(!WebViewFactory::current().isAvailable());
    QVERIFY(!WebViewFactory::current().create(QUrl("https://www.tavoquant.cn/"), WebViewOptions{}, nullptr));

    auto displays = Facilities::get<Displays>()->allDisplays();
    // The result is a variant; the alternative is checked first because std::get throws on the
    // wrong one.
    QVERIFY(std::holds_alternative<QVector<DisplayInfo>>(displays));
    QVERIFY(!std::get<QVector<DisplayInfo>>(displays).isEmpty());
}

void TstMainWindow::windowEventsEndAfterTheDragSettles()
{
    auto clock = std::make_shared<ManualClock>(0);
    Clock::install(clock);
    QWidget window;
    QtWindowManager wm(&window, 400);
    window.resize(900, 600);
    window.move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the 400 delay left from the initial resize and move run out before the listener is
    // added, so only the changes below are counted.
    clock->advance(1000);

    QStringList events;
    wm.addListener([&](WindowEvent e) { events << windowEventName(e); });
    window.resize(1000, 700);
    QTRY_VERIFY(events.contains("resize"));
    window.resize(1010, 700);
    // The clock stood still during both resizes. At 399 the end is not yet reported; at 400 it is,
    // once for the two together.
    clock->advance(399);
    QVERIFY(!events.contains("resized"));
    clock->advance(1);
    QCOMPARE(events.count("resized"), 1);
    QCOMPARE(wm.size(), QSizeF(1010, 700));

    events.clear();
    window.move(50, 60);
    QTRY_VERIFY(events.contains("move"));
    clock->advance(400);
    QCOMPARE(events.count("moved"), 1);
    QCOMPARE(wm.position(), std::optional<QPointF>(QPointF(50, 60)));
    QVERIFY(wm.canSetPosition());
}

void TstMainWindow::maximiseAndRestoreAreReported()
{
    QWidget window;
    QtWindowManager wm(&window);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList events;
    wm.addListener([&](WindowEvent e) {
        // Maximising and restoring change the geometry too, so those events are dropped and only
        // the state changes are collected.
        if (e != WindowEvent::Resize && e != WindowEvent::Move && e != WindowEvent::Resized && e != WindowEvent::Moved)
            events << windowEventName(e);
    });
    wm.maximize();
    QTRY_VERIFY(wm.isMaximized());
    QTRY_VERIFY(events.contains("maximize"));
    wm.unmaximize();
    QTRY_VERIFY(events.contains("unmaximize"));
    QVERIFY(!wm.isMaximized());
}

void TstMainWindow::ratioLockBringsTheHeightBack()
{
    auto clock = std::make_shared<ManualClock>(0);
    Clock::install(clock);
    QWidget window;
    QtWindowManager wm(&window, 400);
    window.setMinimumSize(960, 540);
    window.resize(1440, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    wm.setAspectRatio(1.6);
    QCOMPARE(wm.aspectRatio(), 1.6);
    window.resize(1200, 900); // a window system that ignored the hints
    QTRY_COMPARE(window.size(), QSize(1200, 900));
    // The ratio is width over height and is applied when the resize settles, not during it: 1200 x
    // 900 stands until the clock reaches 400, then the height becomes 1200 / 1.6 = 750.
    clock->advance(400);
    QTRY_COMPARE(window.size(), QSize(1200, 750));
    // Too short for the minimum height: the width follows instead.
    window.resize(700, 900);
    // Qt raises the requested width of 700 to the minimum of 960. Then 960 / 1.6 = 600, which is
    // above the minimum height of 540.
    QTRY_COMPARE(window.width(), 960);
    clock->advance(400);
    QTRY_COMPARE(window.size(), QSize(960, 600));

    // Zero lifts the lock; with 1.6 still set, 1000 x 900 would settle at 1000 x 625.
    wm.setAspectRatio(0);
    window.resize(1000, 900);
    QTRY_COMPARE(window.size(), QSize(1000, 900));
    clock->advance(400);
    // A correction that must not come cannot be polled for, so the event loop gets a moment in
    // which a late one would show.
    QTest::qWait(20);
    QCOMPARE(window.size(), QSize(1000, 900));
}

void TstMainWindow::firstShowPreparesTheBackingStore()
{
    MainWindow window;
    window.resize(640, 400);
    WindowManager* wm = Facilities::get<WindowManager>();
    // Shown, the window's buffer is made at once (not at the first paint) and its pages mapped by
    // a helper; the paint then draws into that same buffer.
    wm->show();
    QBackingStore* store = window.backingStore();
    QVERIFY(store);
    QCOMPARE(store->size(), QSize(640, 400));
    // The cast gives null unless the platform paints into a QImage.
    const auto* image = dynamic_cast<QImage*>(store->paintDevice());
    QVERIFY(image);
    // constBits() never detaches the image, so this is the address of the buffer itself; finding
    // it unchanged after the paint shows that no new buffer was made.
    const uchar* bits = image->constBits();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!window.grab().isNull());
    QCOMPARE(static_cast<QImage*>(store->paintDevice())->constBits(), bits);
    // Nothing to do for a hidden window, or a second time.
    QWidget hidden;
    // Destroying a joinable std::thread ends the program, so this temporary may be dropped only
    // because it holds no thread. The one below has to be joined.
    QVERIFY(!warmUpBackingStore(&hidden).joinable());
    std::thread again = warmUpBackingStore(&window);
    QVERIFY(again.joinable());
    again.join();
}

void TstMainWindow::contentAndStartOptions()
{
    MainWindow window;
    WindowManager* wm = Facilities::get<WindowManager>();
    // Not deleted here: a QMainWindow owns its central widget.
    auto* label = new QLabel("root");
    wm->setContentWidget(label);
    QCOMPARE(window.centralWidget(), label);

    // Starts maximised so that the options have to restore the window before their size can apply.
    window.setWindowState(Qt::WindowMaximized);
    WindowOptions options;
    options.size = QSizeF(1232, 764);
    options.minimumSize = QSizeF(960, 540);
    options.center = true;
    // The value is ARGB with alpha first: FF is opaque, then red 15, green 19, blue 21 in
    // hexadecimal.
    options.backgroundColor = QColor::fromRgba(0xFF151921);
    bool ready = false;
    wm->waitUntilReadyToShow(options, [&] { ready = true; });
    QVERIFY(!ready); // later, on the event loop
    QTRY_VERIFY(ready);
    QVERIFY(!window.isMaximized());
    QCOMPARE(window.size(), QSize(1232, 764));
    QCOMPARE(window.minimumSize(), QSize(960, 540));
    QCOMPARE(window.palette().color(QPalette::Window), QColor::fromRgba(0xFF151921));
    // A theme change later (the app's palette) reaches the window's background too.
    const QPalette before = QApplication::palette();
    QPalette themed = before;
    themed.setColor(QPalette::Window, QColor::fromRgba(0xFFF7FAFC));
    QApplication::setPalette(themed);
    QCOMPARE(window.palette().color(QPalette::Window), QColor::fromRgba(0xFFF7FAFC));
    // A second change shows that the window keeps following the application palette, not just the
    // first time.
    themed.setColor(QPalette::Window, QColor::fromRgba(0xFF1A202C));
    QApplication::setPalette(themed);
    QCOMPARE(window.palette().color(QPalette::Window), QColor::fromRgba(0xFF1A202C));
    // The application palette is shared by the whole process and cleanup() does not restore it.
    QApplication::setPalette(before);
}

void TstMainWindow::urlLauncherOpensOnlyWebAndMail_data()
{
    // Column names and types must match the QFETCH calls in the case itself.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://www.tavoquant.cn/#download" << true;
    QTest::newRow("http") << "http://127.0.0.1:8082/" << true;
    QTest::newRow("mail") << "mailto:support@tavoquant.cn" << true;
    QTest::newRow("local file") << "file:///usr/bin/xterm" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    // The scheme is allowed but the host is empty, so the scheme alone does not decide.
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("desktop settings") << "settings://notifications" << false;
    // Only this row contains the text that the log check searches for.
    QTest::newRow("refused with a session") << "file:///tmp/page?token=s3cr3t-session" << false;
}

void TstMainWindow::urlLauncherOpensOnlyWebAndMail()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    DesktopUrlLauncher launcher;
    // Allowed addresses are only asked about, never launched, so the test opens no browser or mail
    // program.
    QCOMPARE(launcher.canLaunch(QUrl(url)), allowed);
    if (!allowed) {
        // The refusal is logged without the query: an address may carry a session token.
        QStringList lines;
        Log::setSink([&lines](Log::Level, const QString&, const QString& line) { lines << line; });
        QVERIFY(!launcher.launch(QUrl(url)));
        // The sink writes into a local list, so it is removed before that list goes out of scope.
        Log::setSink(nullptr);
        // Without a logged line the next check would pass without proving anything.
        QVERIFY(!lines.isEmpty());
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("s3cr3t")));
    }
}

void TstMainWindow::appleSignInIsUnavailable()
{
    UnavailableAppleSignIn apple;
    QVERIFY(!apple.isAvailable());
    // Stays empty until the callback runs, so it also serves as the sign that the answer came.
    std::optional<AppleSignInError> error;
    bool credential = false;
    apple.signIn([&](std::optional<AppleCredential> c, std::optional<AppleSignInError> e) {
        credential = c.has_value();
        error = e;
    });
    QTRY_VERIFY(error);
    QVERIFY(!credential);
    QCOMPARE(error->code, QStringLiteral("unavailable"));
}

// Creates the QApplication that widgets need, then runs the cases.
QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
