/*
 * Puts an AppRoot into a bare QMainWindow and checks which page it shows as home and when that
 * page is replaced. The session token chooses between the login page and the main shell, a script
 * change re-texts the existing page, and changed text overrides build a new one. The token, the
 * script and the overrides live in process-wide objects, so init() puts them back before every
 * test. Each test then creates its root, changes one of them and compares page names, page
 * pointers or the home key.
 */
#include "account/auth_service.h"
#include "account/ui/login_page.h"
#include "account/ui/sign_in_controls.h"
#include "shell/app_navigator.h"
#include "text/language_controller.h"
#include "config/site_settings.h"
#include "theme/theme_controller.h"
#include "shell/ui/app_root.h"
#include "shell/ui/main_shell.h"
#include "store/user_data.h"
#include "test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

using namespace tavo;

class TstAppRoot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<test::TestEnv>();
        // The placeholders run the update check: keep it on this machine (nothing listens there).
        SiteSettings::install(SiteSettings{QStringLiteral("http://127.0.0.1:9/")});
    }
    void init();
    void cleanup();

    void homeFollowsTheSession_data();
    void homeFollowsTheSession();
    void titleFollowsTheScript();
    void newOverridesRecreateTheHome();
    void sessionChangeResetsTheHome();

private:
    // Made once and kept for the whole run, while m_window is new for each test and each data row.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<QMainWindow> m_window;
};

// Without these resets the "tok" row would leave its session behind, and titleFollowsTheScript()
// would get a main shell where it casts to LoginPage.
void TstAppRoot::init()
{
    UserData::resetToDefaults();
    AuthService::resetForTests();
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    LanguageController::instance().applyTextOverrides({});
    m_window = std::make_unique<QMainWindow>();
    AppTheme::instance().install();
}

void TstAppRoot::cleanup()
{
    // The window owns its central widget, so this deletes the AppRoot as well.
    m_window.reset();
}

void TstAppRoot::homeFollowsTheSession_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("page");
    QTest::newRow("first start: login") << QString() << "LoginPage";
    QTest::newRow("stored session: main shell") << "tok" << "MainShell";
}

void TstAppRoot::homeFollowsTheSession()
{
    QFETCH(QString, token);
    QFETCH(QString, page);
    // The token has to be there before the root is built, because the home page is read right
    // after construction.
    AuthService::setToken(token);
    auto* root = new AppRoot(ThemeController::instance(), LanguageController::instance());
    m_window->setCentralWidget(root);
    QVERIFY(root->homePage());
    QCOMPARE(root->homePage()->objectName(), page);
    // The revision is read here and not written as a fixed number, since the controller is shared
    // by the whole run; revision 3, for example, gives "hotfix_3".
    QCOMPARE(root->homeKey(), QStringLiteral("hotfix_%1").arg(LanguageController::instance().revision()));
    QCOMPARE(AppNavigator::instance().currentContext(), root->homePage());
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->grab().save(test::screenshotPath(QStringLiteral("app_root_%1").arg(page)));
}

void TstAppRoot::titleFollowsTheScript()
{
    auto* root = new AppRoot(ThemeController::instance(), LanguageController::instance());
    m_window->setCentralWidget(root);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tavo量化 | 智能投资伙伴"));
    QWidget* home = root->homePage();
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tavo量化 | 智能投資夥伴"));
    // A default-constructed QLocale is the application's default locale, so this shows that the
    // script change reaches it too.
    QCOMPARE(QLocale().script(), QLocale::TraditionalHanScript);
    // A script change re-texts the page; it does not recreate it.
    QCOMPARE(root->homePage(), home);
    auto* login = qobject_cast<LoginPage*>(home);
    QVERIFY(login);
    QTRY_COMPARE(login->submitButton()->label(), QStringLiteral("立即進入"));
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    QCOMPARE(QLocale().territory(), QLocale::China);
}

void TstAppRoot::newOverridesRecreateTheHome()
{
    auto* root = new AppRoot(ThemeController::instance(), LanguageController::instance());
    m_window->setCentralWidget(root);
    // QPointer turns null when the page is deleted, which lets the test see the old page go
    // without touching freed memory.
    QPointer<QWidget> first = root->homePage();
    const int revision = LanguageController::instance().revision();
    LanguageController::instance().applyTextOverrides({{QStringLiteral("立即进入"), QStringLiteral("马上进入")}});
    QCOMPARE(root->homeKey(), QStringLiteral("hotfix_%1").arg(revision + 1));
    QVERIFY(root->homePage() != first.data());
    // Waits, because the old page may be deleted only after control is back in the event loop.
    QTRY_VERIFY(first.isNull());
    QVERIFY(qobject_cast<LoginPage*>(root->homePage()));
    QCOMPARE(static_cast<LoginPage*>(root->homePage())->submitButton()->label(), QStringLiteral("马上进入"));

    // The same overrides again: nothing is recreated.
    QWidget* second = root->homePage();
    LanguageController::instance().applyTextOverrides({{QStringLiteral("立即进入"), QStringLiteral("马上进入")}});
    QCOMPARE(root->homePage(), second);
}

void TstAppRoot::sessionChangeResetsTheHome()
{
    auto* root = new AppRoot(ThemeController::instance(), LanguageController::instance());
    m_window->setCentralWidget(root);
    QCOMPARE(root->homePage()->objectName(), QStringLiteral("LoginPage"));
    AuthService::setToken("tok");
    // The token goes first: the reset picks the page by the session it finds at that moment.
    AppNavigator::instance().resetToHome();
    QCOMPARE(root->homePage()->objectName(), QStringLiteral("MainShell"));
    AuthService::setToken(QString());
    AppNavigator::instance().resetToHome();
    QCOMPARE(root->homePage()->objectName(), QStringLiteral("LoginPage"));
}

QTEST_MAIN(TstAppRoot)
#include "tst_app_root.moc"
