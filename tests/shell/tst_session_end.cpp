// The end of a session through the real start-up against the development server: the demo account
// signs in, opens dialogs, and the session ends (the settings' "退出登录", a 401 the client cannot
// recover from). Every dialog, sheet, menu and pushed page of the signed-in app has gone by the
// time the login page is the home page.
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
#include "shell/ui/settings_page.h"
#include "shell/ui/settings_row.h"
#include "stocks/ui/stock_kline_dialog.h"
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
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/page_navigator.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QtTest>

using namespace tavo;

class TstSessionEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everythingOfTheSessionGoes_data();
    void everythingOfTheSessionGoes();

private:
    MainShell* signIn();
    AppRoot* root() const { return m_window->findChild<AppRoot*>(); }
    QList<BarrierDialog*> shownDialogs() const;

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<dev::DevServer> m_server;
    std::unique_ptr<QMainWindow> m_window;
};

void TstSessionEnd::init()
{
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
    m_window = std::make_unique<QMainWindow>();
    Facilities::set<WindowManager>(std::make_shared<QtWindowManager>(m_window.get(), 100));
}

void TstSessionEnd::cleanup()
{
    BarrierDialog::closeAllNow();
    QTest::qWait(20);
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

QList<BarrierDialog*> TstSessionEnd::shownDialogs() const
{
    QList<BarrierDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<BarrierDialog*>(w); d && d->isVisible())
            out.append(d);
    return out;
}

MainShell* TstSessionEnd::signIn()
{
    bool mounted = false;
    runStartup(defaultStartupSteps(), [&] { mounted = true; });
    if (!QTest::qWaitFor([&] { return mounted && m_window->isVisible(); }, 10000))
        return nullptr;
    // The server's configuration may bring text overrides, which make the home page anew.
    if (!QTest::qWaitFor([] { return AppConfigStore::instance().version() != AppConfigStore::builtInVersion(); }, 15000))
        return nullptr;
    QTest::qWait(100);
    auto* login = qobject_cast<LoginPage*>(root()->homePage());
    if (!login)
        return nullptr;
    login->accountField()->setText(dev::DevUsers::demoPhone());
    login->passwordField()->setText(dev::DevUsers::demoPassword());
    Q_EMIT login->submitButton()->activated();
    if (!QTest::qWaitFor([this] { return qobject_cast<MainShell*>(root()->homePage()) != nullptr; }, 20000))
        return nullptr;
    return qobject_cast<MainShell*>(root()->homePage());
}

void TstSessionEnd::everythingOfTheSessionGoes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("logout in the settings") << QStringLiteral("logout");
    QTest::newRow("401 without a remembered password") << QStringLiteral("401");
}

void TstSessionEnd::everythingOfTheSessionGoes()
{
    QFETCH(QString, how);
    MainShell* shell = signIn();
    QVERIFY(shell);
    QVERIFY(!AuthService::token().isEmpty());

    // What a signed-in user may have open: a pushed page, the settings, a stock's chart.
    QPointer<QLabel> pushed = new QLabel(QStringLiteral("个股详情"));
    PageNavigator::push(pushed);
    QTRY_VERIFY(pushed->isVisible());
    shell->openSettings();
    QPointer<BarrierDialog> settings;
    QTRY_VERIFY((settings = test::shownDialog<BarrierDialog>()) && settings->findChild<SettingsPage*>());
    QTRY_COMPARE(settings->transitionProgress(), 1.0);
    SettingsPage* page = settings->findChild<SettingsPage*>();

    if (how == QLatin1String("logout")) {
        SettingsRow* logout = page->row(QStringLiteral("退出登录"));
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton, {}, logout->rect().center());
        QPointer<ConfirmDialog> confirm;
        QTRY_VERIFY((confirm = test::shownDialog<ConfirmDialog>()));
        QTRY_COMPARE(confirm->transitionProgress(), 1.0);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    } else {
        // The chart's K-line request meets a 401; no password is remembered, so no sign-in follows.
        m_server->addFault(dev::DevServer::Fault::Unauthorized, 1, 0, QStringLiteral("app/day/his"));
        QPointer<StockKlineDialog> chart = showStockKlineDialog(shell, QStringLiteral("000001"), QStringLiteral("平安银行"),
                                                               {{QStringLiteral("000001"), QStringLiteral("平安银行")}});
        QVERIFY(QTest::qWaitForWindowExposed(chart));
    }

    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage*>(root()->homePage()), 15000);
    QVERIFY(AuthService::token().isEmpty());
    // Gone at once, not after a closing transition.
    QCOMPARE(shownDialogs(), QList<BarrierDialog*>());
    QVERIFY(settings.isNull() || !settings->isVisible());
    QVERIFY(pushed.isNull() || !pushed->isVisible());
    QTRY_VERIFY(settings.isNull());
    QVERIFY(!QApplication::activePopupWidget());
    test::saveScreenshot(m_window.get(), QStringLiteral("session_end_") + how);
}

QTEST_MAIN(TstSessionEnd)
#include "tst_session_end.moc"
