// The real start-up over the Linux window manager and displays (offscreen): the first run
// shows the login page, a stored session the main shell, and the window comes back where the
// user left it.
#include "account/auth_service.h"
#include "account/ui/login_page.h"
#include "account/ui/sign_in_controls.h"
#include "store/preferences_store.h"
#include "store/security_settings.h"
#include "platform/displays.h"
#include "platform/facilities.h"
#include "platform/logger.h"
#include "platform/window_manager.h"
#include "shell/desktop_update_check.h"
#include "config/site_settings.h"
#include "shell/ui/app_main.h"
#include "shell/ui/app_root.h"
#include "store/user_data.h"
#include "widgets/ui/entrance_cascade.h"
#include "widgets/ui/frosted_card.h"
#include "test_env.h"
#include "support/ui_test_helpers.h"

#include <QMainWindow>
#include <QPushButton>
#include <QThreadPool>

#include <QtTest>

using namespace tavo;

class TstAppMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstRunThenStoredSessionAndBounds();
    void cleanupTestCase();

private:
    // Starts the application in a fresh window, as a new process would.
    void start();
    AppRoot* root() const { return m_window ? m_window->findChild<AppRoot*>() : nullptr; }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<QMainWindow> m_window;
    QString m_firstFrameButton;
    int m_poolThreadsAtMount = 0;
    bool m_painted = false;              // the window has had a paint event
    bool m_buttonPainted = false;        // the login form's submit button has painted
    std::optional<bool> m_buttonInFirstFrame;
    // Where the host's wait for its font helper runs: after the theme, before any page exists.
    std::optional<bool> m_fontWaitAfterTheme;
    std::optional<bool> m_fontWaitBeforeRoot;
    std::optional<bool> m_updateCheckAfterPaint; // when the update check reported
};

void TstAppMain::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    SiteSettings::install(SiteSettings{QStringLiteral("http://127.0.0.1:9/")});
    // API calls of the start-up (configuration, tag guides, user record) stay on this machine.
    SecuritySettings api = SecuritySettings::defaults();
    api.productionBaseUrl = api.developmentBaseUrl = QStringLiteral("http://127.0.0.1:9/");
    SecuritySettings::install(api);
    Facilities::set<Displays>(std::make_shared<QtDisplays>());
}

void TstAppMain::cleanupTestCase()
{
    Facilities::remove<WindowManager>();
    Facilities::remove<Displays>();
    m_window.reset();
    m_env.reset();
}

void TstAppMain::start()
{
    Facilities::remove<WindowManager>();
    m_window.reset();
    UserData::resetToDefaults();
    AuthService::resetForTests();
    DesktopUpdateCheck::resetForTests();
    PreferencesStore::openDefault()->load();

    m_window = std::make_unique<QMainWindow>();
    m_painted = false;
    m_buttonPainted = false;
    m_buttonInFirstFrame.reset();
    m_updateCheckAfterPaint.reset();
    Facilities::set<WindowManager>(std::make_shared<QtWindowManager>(m_window.get(), 100));
    bool mounted = false;
    m_fontWaitAfterTheme.reset();
    m_fontWaitBeforeRoot.reset();
    const auto beforeFirstText = [this] {
        m_fontWaitAfterTheme = !qApp->styleSheet().isEmpty();
        m_fontWaitBeforeRoot = root() == nullptr;
    };
    runStartup(defaultStartupSteps(beforeFirstText), [&] {
        mounted = true;
        if (auto* login = root() ? qobject_cast<LoginPage*>(root()->homePage()) : nullptr)
            m_firstFrameButton = login->submitButton()->label();
        m_poolThreadsAtMount = QThreadPool::globalInstance()->maxThreadCount();
    });
    QTRY_VERIFY(mounted);
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TstAppMain::firstRunThenStoredSessionAndBounds()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int poolThreads = QThreadPool::globalInstance()->maxThreadCount();
    // The background update check (of the login page) reports its failure on this machine.
    Log::setSink([this](Log::Level, const QString& tag, const QString&) {
        if (tag == QLatin1String("Update") && !m_updateCheckAfterPaint)
            m_updateCheckAfterPaint = m_painted;
    });
    struct PaintWatch : QObject {
        TstAppMain* test;
        explicit PaintWatch(TstAppMain* t) : test(t) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType() && test->m_window
                && static_cast<QWidget*>(o)->window() == test->m_window.get()) {
                if (!test->m_painted)
                    // After this paint pass: was the form's button in it?
                    QTimer::singleShot(0, this, [t = test] { t->m_buttonInFirstFrame = t->m_buttonPainted; });
                test->m_painted = true;
                if (qobject_cast<SubmitButton*>(o))
                    test->m_buttonPainted = true;
            }
            return false;
        }
    } watch(this);
    qApp->installEventFilter(&watch);
    // A cached configuration with a text override: the first frame already shows it.
    PreferencesStore::openDefault()->setString(
        "sys_config_cache", QStringLiteral(R"({"version":"c1","text_hotfix":{"立即进入":"马上进入"}})"));
    QVERIFY(PreferencesStore::openDefault()->flush());
    start();
    QVERIFY(root());
    QCOMPARE(root()->homePage()->objectName(), QStringLiteral("LoginPage"));
    QCOMPARE(m_firstFrameButton, QStringLiteral("马上进入"));
    QCOMPARE(m_fontWaitAfterTheme, std::optional<bool>(true));
    QCOMPARE(m_fontWaitBeforeRoot, std::optional<bool>(true));
    // The first frame's backdrop and card were painted on workers while the page was built.
    auto* login = qobject_cast<LoginPage*>(root()->homePage());
    QVERIFY(login->paintedPreparedBackdrop());
    QVERIFY(login->findChild<FrostedCard*>()->paintedPreparedCard());
    // The first frame is the backdrop and the card: the form's items fade in after it.
    QTRY_VERIFY(m_buttonInFirstFrame.has_value());
    QVERIFY(!*m_buttonInFirstFrame);
    QTRY_VERIFY_WITH_TIMEOUT(m_buttonPainted, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(login->entrance()->isFinished(), 5000);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tavo量化 | 智能投资伙伴"));
    // The painter's helper threads wait for the first frame and are all there after it.
    QCOMPARE(m_poolThreadsAtMount, 1);
    QTRY_COMPARE(QThreadPool::globalInstance()->maxThreadCount(), poolThreads);
    // The login page's update check starts after the first frame (its HTTP client and thread too).
    QTRY_VERIFY(m_updateCheckAfterPaint.has_value());
    QVERIFY(*m_updateCheckAfterPaint);
    qApp->removeEventFilter(&watch);
    Log::setSink({});
    // Default size fitted onto the display, centred.
    const WindowLayout expected = computeWindowLayout([&] {
        WindowLayoutRequest r;
        DisplayInfo d;
        d.size = screen.size();
        d.visiblePosition = QPointF(screen.topLeft());
        d.visibleSize = QSizeF(screen.size());
        r.displays = {d};
        r.primary = d;
        return r;
    }());
    QCOMPARE(QSizeF(m_window->size()), expected.size);
    QCOMPARE(QPointF(m_window->pos()), expected.position);
    m_window->grab().save(test::screenshotPath(QStringLiteral("app_main_first_run")));

    // The user moves and resizes the window; the bounds are kept once the drag ends.
    m_window->move(screen.left(), screen.top() + 30);
    m_window->resize(screen.width(), 550);
    PreferencesStore* prefs = PreferencesStore::openDefault();
    QTRY_COMPARE(prefs->getDouble("window_height"), std::optional<double>(550));
    QTRY_COMPARE(prefs->getDouble("window_y"), std::optional<double>(screen.top() + 30));
    QVERIFY(prefs->flush());

    // Next start with a stored session: the main shell, in the stored bounds.
    m_env->secrets().values.insert(AuthService::kTokenKey, "stored-token");
    start();
    QCOMPARE(root()->homePage()->objectName(), QStringLiteral("MainShell"));
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), poolThreads);
    QCOMPARE(m_window->size(), QSize(screen.width(), 550));
    QCOMPARE(m_window->pos(), QPoint(screen.left(), screen.top() + 30));
    QVERIFY(!prefs->keys().contains(AuthService::kTokenKey)); // the token stays in the secret store
    m_window->grab().save(test::screenshotPath(QStringLiteral("app_main_stored_session")));
}

QTEST_MAIN(TstAppMain)
#include "tst_app_main.moc"
