// The real start-up against the development server: the demo account signs in on the login page
// and lands on the main shell with its pinned strategy and the status bar's sentiment. Under a real
// X server (xvfb-run with QT_QPA_PLATFORM=xcb) it also saves the whole screen.
#include "account/auth_service.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/login_page.h"
#include "account/ui/sign_in_controls.h"
#include "config/app_config_store.h"
#include "config/site_settings.h"
#include "net/api_client.h"
#include "platform/displays.h"
#include "platform/facilities.h"
#include "platform/window_manager.h"
#include "shell/desktop_update_check.h"
#include "shell/ui/app_main.h"
#include "shell/ui/app_root.h"
#include "shell/ui/app_sidebar.h"
#include "shell/ui/app_status_bar.h"
#include "shell/ui/main_shell.h"
#include "store/local_database.h"
#include "store/preferences_store.h"
#include "store/security_settings.h"
#include "store/user_data.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/theme_controller.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QtTest>

using namespace tavo;

class TstShellDemoSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demoSignInShowsTheShell_data();
    void demoSignInShowsTheShell();
    void cleanup();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<dev::DevServer> m_server;
    std::unique_ptr<QMainWindow> m_window;
};

void TstShellDemoSession::cleanup()
{
    Facilities::remove<WindowManager>();
    Facilities::remove<Displays>();
    m_window.reset();
    ApiClient::instance().resetForTests();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    LocalDatabase::closeForTests();
    m_server.reset();
    m_env.reset();
}

void TstShellDemoSession::demoSignInShowsTheShell_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TstShellDemoSession::demoSignInShowsTheShell()
{
    QFETCH(bool, dark);
    m_env = std::make_unique<test::TestEnv>();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_server->listen(0));
    SiteSettings::install(SiteSettings{m_server->baseUrl()});
    SecuritySettings api = SecuritySettings::defaults();
    api.productionBaseUrl = api.developmentBaseUrl = m_server->baseUrl();
    SecuritySettings::install(api);
    Facilities::set<Displays>(std::make_shared<QtDisplays>());
    UserData::resetToDefaults();
    AuthService::resetForTests();
    DesktopUpdateCheck::resetForTests();
    PreferencesStore::openDefault()->load();
    PreferencesStore::openDefault()->setString(QStringLiteral("theme_mode"), dark ? QStringLiteral("dark") : QStringLiteral("light"));

    m_window = std::make_unique<QMainWindow>();
    Facilities::set<WindowManager>(std::make_shared<QtWindowManager>(m_window.get(), 100));
    bool mounted = false;
    runStartup(defaultStartupSteps(), [&] { mounted = true; });
    QTRY_VERIFY(mounted);
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    AppRoot* root = m_window->findChild<AppRoot*>();
    QVERIFY(root);
    // The configuration from the server may carry text overrides, which make the home page anew:
    // sign in on the page that stays.
    QTRY_VERIFY_WITH_TIMEOUT(AppConfigStore::instance().version() != AppConfigStore::builtInVersion(), 15000);
    QTest::qWait(100);
    auto* login = qobject_cast<LoginPage*>(root->homePage());
    QVERIFY(login);

    // The demo account signs in through the page.
    login->accountField()->setText(dev::DevUsers::demoPhone());
    login->passwordField()->setText(dev::DevUsers::demoPassword());
    Q_EMIT login->submitButton()->activated();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell*>(root->homePage()), 20000);
    auto* shell = qobject_cast<MainShell*>(root->homePage());
    QTRY_VERIFY_WITH_TIMEOUT(!shell->pinnedStrategies().isEmpty(), 20000);
    QCOMPARE(shell->pinnedStrategies().first().name, QStringLiteral("均线金叉"));
    auto* bar = shell->findChild<AppStatusBar*>();
    QVERIFY(bar);
    QTRY_VERIFY_WITH_TIMEOUT(bar->samples().size() == 4, 20000);
    QCOMPARE(shell->sidebar()->tile(4)->entry().label, QStringLiteral("均线金叉"));
    // Start-up installed the sentences: the hint reads the stored buy tree, not its formula.
    QVERIFY(shell->sidebar()->tile(4)->entry().hint);
    QCOMPARE(shell->sidebar()->tile(4)->entry().hint->split(QLatin1Char('\n')).value(1), QStringLiteral("MA5 向上穿过(金叉) MA20"));
    QTest::qWait(400);
    const QString name = QStringLiteral("demo_session_shell_%1").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    test::saveScreenshot(m_window.get(), name);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(test::screenshotDir() + QStringLiteral("/screen_") + name + QStringLiteral(".png"));
    ThemeController::instance().setThemeMode(ThemeMode::System);
}

QTEST_MAIN(TstShellDemoSession)
#include "tst_shell_demo_session.moc"
