/*
 * Runs the app's own start-up steps inside the test process against a local server and signs in by
 * filling the login page. The constructor points the global settings at the server and registers
 * the displays and the window manager. startAndSignIn then runs the start-up and leaves the
 * password step to signInAgain, which also works alone once a session has ended. A step that fails
 * or takes too long gives null.
 */
#include "support/demo_app.h"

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
#include "shell/ui/main_shell.h"
#include "store/local_database.h"
#include "store/preferences_store.h"
#include "store/security_settings.h"
#include "store/user_data.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "support/test_env.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QtTest>

namespace tavo::test {

DemoApp::DemoApp()
    : m_env(std::make_unique<TestEnv>())
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<dev::DevServer>(o);
    m_listening = m_server->listen(0);
    SiteSettings::install(SiteSettings{m_server->baseUrl()});
    SecuritySettings api = SecuritySettings::defaults();
    // Both addresses lead to the local server, so it does not matter which one the app picks.
    api.productionBaseUrl = api.developmentBaseUrl = m_server->baseUrl();
    SecuritySettings::install(api);
    Facilities::set<Displays>(std::make_shared<QtDisplays>());
    UserData::resetToDefaults();
    AuthService::resetForTests();
    DesktopUpdateCheck::resetForTests();
    PreferencesStore::openDefault()->load();
    m_window = std::make_unique<QMainWindow>();
    // Holds a plain pointer to the window, so the window is made before it and outlives it in the
    // destructor.
    Facilities::set<WindowManager>(std::make_shared<QtWindowManager>(m_window.get(), 100));
}

DemoApp::~DemoApp()
{
    // Taken down from the outside in: the window manager before its window, the client and
    // services before the server, and the database before the home.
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

AppRoot* DemoApp::root() const
{
    // Null until the start-up has put the root into the window.
    return m_window->findChild<AppRoot*>();
}

MainShell* DemoApp::startAndSignIn()
{
    bool mounted = false;
    runStartup(defaultStartupSteps(), [&] { mounted = true; });
    if (!QTest::qWaitFor([&] { return mounted && m_window->isVisible(); }, 10000) || !QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    // A version other than the built-in one is the sign that the server's configuration is in. The
    // login page is looked up only after that, since a pointer taken earlier could belong to a
    // page that has been replaced.
    if (!root() || !QTest::qWaitFor([] { return AppConfigStore::instance().version() != AppConfigStore::builtInVersion(); }, 15000))
        return nullptr;
    QTest::qWait(100);
    auto* login = qobject_cast<LoginPage*>(root()->homePage());
    if (!login)
        return nullptr;
    login->accountField()->setText(dev::DevUsers::demoPhone());
    MainShell* shell = signInAgain();
    if (!shell)
        return nullptr;
    // The shell appears before its strategies are loaded, so a test that used it at once could
    // find none.
    if (!QTest::qWaitFor([shell] { return !shell->pinnedStrategies().isEmpty(); }, 20000))
        return nullptr;
    return shell;
}

MainShell* DemoApp::signInAgain()
{
    auto* login = root() ? qobject_cast<LoginPage*>(root()->homePage()) : nullptr;
    if (!login)
        return nullptr;
    login->passwordField()->setText(dev::DevUsers::demoPassword());
    login->rememberBox()->setChecked(false);
    // Emits the button's signal instead of sending a mouse click, so signing in does not depend on
    // where the button lies or what covers it.
    Q_EMIT login->submitButton()->activated();
    // Asks for the home page anew on each try, because a successful sign-in swaps the login page
    // for the shell.
    if (!QTest::qWaitFor([this] { return qobject_cast<MainShell*>(root()->homePage()) != nullptr; }, 20000))
        return nullptr;
    return qobject_cast<MainShell*>(root()->homePage());
}

} // namespace tavo::test
