// The loading overlay as the running app has it: installed as start-up does, shown by a request
// with a loading text against a real local server, dimming and blocking the main window.
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "support/ui_test_helpers.h"
#include "text/language_controller.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/loading_overlay.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/toast_overlay.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

// Every test gets a new environment, window and presenter from init(), and cleanup() takes them
// down again. The tests share only process-wide objects, such as the current overlay and the host
// window.
class TstLoadingOverlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void requestWithLoadingTextShowsIt();
    void dimsAndBlocksTheWindow();
    void ringTurnsOnceASecond();
    void oneOverlayForTheWholeApp();
    void screenshots();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<QMainWindow> m_window;
    // The button and the field belong to the window's central widget. Both pointers dangle once
    // cleanup() has reset the window, until the next init() sets them again.
    QPushButton* m_button = nullptr;
    QLineEdit* m_field = nullptr;
    int m_clicks = 0;
};

void TstLoadingOverlay::init()
{
    m_env = std::make_unique<test::TestEnv>();
    // A fixed brightness keeps the system's own light or dark setting out of the colours under
    // test.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    test::setTestTheme(false);
    AppTheme::instance().install();
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    // As start-up installs it.
    ToastOverlay::instance().install(LoadingOverlay::presenter());
    m_window = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    auto* col = new QVBoxLayout(central);
    m_button = new QPushButton(QStringLiteral("登录"));
    m_field = new QLineEdit;
    col->addWidget(m_field);
    col->addWidget(m_button);
    col->addStretch();
    m_window->setCentralWidget(central);
    m_window->resize(720, 480);
    m_clicks = 0;
    connect(m_button, &QPushButton::clicked, this, [this] { ++m_clicks; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The overlay becomes a child of the host window, so this has to be set before a test shows
    // one.
    setOverlayHostWindow(m_window.get());
}

void TstLoadingOverlay::cleanup()
{
    // Deleted directly, as the usual removal fades out over time and needs the event loop. It goes
    // before the host is cleared and the window destroyed, and the environment goes last.
    if (LoadingOverlay* o = LoadingOverlay::current())
        delete o;
    setOverlayHostWindow(nullptr);
    m_window.reset();
    UiPresenter::install(nullptr);
    Facilities::remove<PlatformBrightness>();
    m_env.reset();
}

void TstLoadingOverlay::requestWithLoadingTextShowsIt()
{
    test::TestServer server;
    QVERIFY(server.start());
    // Read after start(), once the server is listening, so that the request goes to this local
    // server.
    ApiClient::setBaseUrl(server.baseUrl());
    server.route("POST", QStringLiteral("app/user/login"), test::TestServer::envelope(R"({"token":"t"})"));
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    bool succeeded = false;
    ApiRequestOptions o;
    o.loadingText = QStringLiteral("正在登录...");
    o.showError = false;
    // Runs from the event loop while the test waits below, and writes to a local variable by
    // reference.
    o.onSuccess = [&](const Json&) { succeeded = true; };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/login"), o);
    // No event has been processed since the request was made, so the overlay has to be up before
    // request() returns. The QPointer shows later when it is deleted.
    QPointer<LoadingOverlay> overlay = LoadingOverlay::current();
    QVERIFY(overlay);
    QCOMPARE(overlay->parentWidget(), m_window.get());
    QCOMPARE(overlay->geometry(), m_window->rect());
    QVERIFY(overlay->isVisible());
    // The request gave the text in simplified characters; the overlay shows it converted to the
    // script chosen above.
    QCOMPARE(overlay->displayedText(), QStringLiteral("正在登入..."));
    QTRY_VERIFY(succeeded);
    // It stays for 500 ms after the answer, then fades out and goes.
    QTest::qWait(300);
    // 300 ms is well inside the 500 ms for which the overlay is held, so the fade-out must not
    // have begun.
    QVERIFY(overlay && !overlay->isClosing());
    QTRY_VERIFY_WITH_TIMEOUT(overlay.isNull(), 3000);
    QVERIFY(!LoadingOverlay::current());
}

void TstLoadingOverlay::dimsAndBlocksTheWindow()
{
    // Five pixels from the corner there is only the window's background, clear of the field, the
    // button and the centred card.
    const QColor before = m_window->grab().toImage().pixelColor(m_window->width() - 5, m_window->height() - 5);
    m_field->setFocus();
    QElapsedTimer timer;
    timer.start();
    showLoadingOverlay(QStringLiteral("加载中..."));
    QPointer<LoadingOverlay> overlay = LoadingOverlay::current();
    QVERIFY(overlay);
    QTRY_COMPARE(overlay->fade(), 1.0);
    // Only a lower bound: a slow machine may take longer, but an overlay that appears without a
    // fade would fail.
    QVERIFY2(timer.elapsed() >= 150, qPrintable(QString::number(timer.elapsed()))); // a 200 ms fade
    // Black at 46 % over what was there.
    const QColor dimmed = m_window->grab().toImage().pixelColor(m_window->width() - 5, m_window->height() - 5);
    // Black over a colour leaves 1 − 0.46 of each channel: 250 becomes 135. The margin of 3 takes
    // up rounding.
    QVERIFY(qAbs(dimmed.red() - before.red() * (1 - LoadingOverlay::kDimOpacity)) <= 3);
    QVERIFY(qAbs(dimmed.blue() - before.blue() * (1 - LoadingOverlay::kDimOpacity)) <= 3);
    // Clicks and keys do not reach the window under it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->mapFrom(m_window.get(), m_button->mapTo(m_window.get(), m_button->rect().center())));
    QCOMPARE(m_clicks, 0);
    // Keys go to whichever widget has the focus, as real typing does. The field had it before the
    // overlay came, so an empty field shows that the overlay took it over.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    QCOMPARE(m_field->text(), QString());
    // Tab would normally move the focus on to another widget in the window; it has to stay on the
    // overlay.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), overlay.data());
    // Removing it gives the window back, focus included.
    dismissLoadingOverlay(QStringLiteral("加载中..."));
    QTRY_VERIFY(overlay.isNull());
    QCOMPARE(QApplication::focusWidget(), m_field);
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(m_clicks, 1);
}

void TstLoadingOverlay::ringTurnsOnceASecond()
{
    showLoadingOverlay(QStringLiteral("加载中..."));
    LoadingOverlay* overlay = LoadingOverlay::current();
    QVERIFY(overlay);
    QElapsedTimer timer;
    timer.start();
    const qreal a0 = overlay->ringAngle();
    QTest::qWait(250);
    // The angle starts again at 0 after a full turn: from 300 to 30 the difference is −270, and
    // adding 360 gives the true 90.
    qreal turned = overlay->ringAngle() - a0;
    if (turned < 0)
        turned += 360;
    // Uses the time really elapsed, as qWait() may run over. At one turn a second, 250 ms makes 90
    // degrees, and the 45 allowed below equal 125 ms.
    const qreal expected = 360.0 * timer.elapsed() / LoadingOverlay::kTurnMs;
    QVERIFY2(qAbs(turned - std::fmod(expected, 360.0)) < 45, qPrintable(QStringLiteral("%1 vs %2").arg(turned).arg(expected)));
}

void TstLoadingOverlay::oneOverlayForTheWholeApp()
{
    showLoadingOverlay(QStringLiteral("正在登录..."));
    QPointer<LoadingOverlay> first = LoadingOverlay::current();
    showLoadingOverlay(QStringLiteral("加载中..."));
    // The second request changes the text of the overlay already there instead of laying another
    // one over it, which would dim the window twice.
    QCOMPARE(LoadingOverlay::current(), first.data());
    QCOMPARE(first->text(), QStringLiteral("加载中..."));
    QCOMPARE(m_window->findChildren<LoadingOverlay*>().size(), 1);
    // One removal removes it, whichever request showed it; other windows stay.
    dismissLoadingOverlay(QStringLiteral("正在登录..."));
    QTRY_VERIFY(first.isNull());
    // Empty texts show and remove nothing.
    showLoadingOverlay(QString());
    QVERIFY(!LoadingOverlay::current());
}

void TstLoadingOverlay::screenshots()
{
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        showLoadingOverlay(QStringLiteral("正在登录..."));
        LoadingOverlay* overlay = LoadingOverlay::current();
        // Waits for the full fade, as a half-faded overlay would give different colours on every
        // run.
        QTRY_COMPARE(overlay->fade(), 1.0);
        const QImage shot = m_window->grab().toImage();
        // The card is drawn in the middle, in the surface colour of the theme.
        QVERIFY(shot.pixelColor(overlay->cardRect().center() + QPoint(0, overlay->cardRect().height() / 2 - 6)).lightness()
                != shot.pixelColor(5, 5).lightness());
        QVERIFY(shot.save(test::screenshotPath(QStringLiteral("loading_overlay_%1").arg(dark ? "dark" : "light"))));
        // Deleted at once, without a fade, so that the next round builds a new overlay under the
        // other theme.
        delete overlay;
    }
}

QTEST_MAIN(TstLoadingOverlay)
#include "tst_loading_overlay.moc"
