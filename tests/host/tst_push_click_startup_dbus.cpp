// Clicks on notifications through the whole way, inside a private session bus with a stand-in for
// the desktop's notification service: the host's delegate and notifier, the push channel, the
// app's real start-up (signed in on the development server) and its main shell. A click made
// before the app listened is routed once, by the start-up; later clicks switch the shell's page.
#include "account/auth_service.h"
#include "alerts/push_manager.h"
#include "config/app_config_store.h"
#include "config/site_settings.h"
#include "host/app_delegate.h"
#include "net/api_client.h"
#include "platform/displays.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "platform/notifications.h"
#include "platform/window_manager.h"
#include "shell/desktop_update_check.h"
#include "shell/sidebar_index.h"
#include "shell/ui/app_main.h"
#include "shell/ui/app_root.h"
#include "shell/ui/main_shell.h"
#include "stocks/kline_loader.h"
#include "store/local_database.h"
#include "store/preferences_store.h"
#include "store/security_settings.h"
#include "store/user_data.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "support/notification_service_standin.h"
#include "support/reexec.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "tools/devserver/dev_server.h"
#include "watchlist/ui/simulated_tracking_page.h"
#include "watchlist/ui/watchlist_page.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QMainWindow>
#include <QtTest>

using namespace tavo;

namespace {
const char* kInsideBus = "TAVO_TEST_PRIVATE_BUS";
}

class TstPushClickStartupDbus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void clicksOpenTheirPages();

private:
    std::optional<quint32> show(const QVariantMap& payload);

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<dev::DevServer> m_server;
    std::unique_ptr<QMainWindow> m_window;
    std::shared_ptr<FreedesktopNotifier> m_notifier;
};

void TstPushClickStartupDbus::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus (dbus-run-session is missing)");
}

void TstPushClickStartupDbus::cleanup()
{
    Facilities::remove<WindowManager>();
    Facilities::remove<Displays>();
    Facilities::remove<Notifier>();
    m_window.reset();
    PushManager::instance().resetForTests();
    MethodChannel::resetAllForTests();
    ApiClient::instance().resetForTests();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    LocalDatabase::closeForTests();
    m_server.reset();
    m_env.reset();
}

std::optional<quint32> TstPushClickStartupDbus::show(const QVariantMap& payload)
{
    std::optional<std::optional<quint32>> result;
    m_notifier->show(QStringLiteral("价格提醒"), QStringLiteral("贵州茅台 价格上涨到 1700"), payload,
                     [&](std::optional<quint32> id) { result = id; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 8000))
        return std::nullopt;
    return *result;
}

void TstPushClickStartupDbus::clicksOpenTheirPages()
{
    test::NotificationServiceStandIn service(QStringLiteral("notification-service"));
    QVERIFY(service.start());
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
    // A stored session of the demo account: the start-up shows the main shell.
    m_env->secrets().values.insert(AuthService::kTokenKey, m_server->users().issueToken(m_server->users().ensureDemo().id));

    // The host as TavoDesk sets it up: the notifier, the delegate with a click from before the
    // launch, the window whose creation opens the push channel.
    m_notifier = std::make_shared<FreedesktopNotifier>(QStringLiteral("TavoDesk"));
    Facilities::set<Notifier>(m_notifier);
    AppDelegate delegate(m_notifier, [] {});
    delegate.applicationDidFinishLaunching(QVariantMap{{"target", "market"}, {"tab", "ladder"}});
    m_window = std::make_unique<QMainWindow>();
    delegate.setupApnsChannel();
    Facilities::set<WindowManager>(std::make_shared<QtWindowManager>(m_window.get(), 100));

    bool mounted = false;
    runStartup(defaultStartupSteps(), [&] { mounted = true; });
    QTRY_VERIFY_WITH_TIMEOUT(mounted && m_window->isVisible(), 10000);
    auto* root = m_window->findChild<AppRoot*>();
    QVERIFY(root);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell*>(root->homePage()), 10000);
    // The server's text overrides make the shell anew once they arrive.
    QTRY_VERIFY_WITH_TIMEOUT(AppConfigStore::instance().version() != AppConfigStore::builtInVersion(), 15000);
    QTest::qWait(100);

    // The start-up ran init once, and the click from before the launch opened the market (in the
    // shell made for the overrides too).
    QTRY_VERIFY_WITH_TIMEOUT(PushManager::instance().initialized(), 10000);
    QVERIFY(!delegate.pendingNotificationPayload());
    auto* shell = qobject_cast<MainShell*>(root->homePage());
    QVERIFY(shell);
    QTRY_COMPARE_WITH_TIMEOUT(shell->topTab(), 1, 10000);
    bool again = false;
    PushManager::instance().init([&again] { again = true; });
    QVERIFY(again);

    // A click on a shown notification for the simulated portfolio.
    const auto portfolio = show({{"target", "portfolio"}});
    QVERIFY(portfolio);
    service.click(*portfolio);
    QTRY_COMPARE_WITH_TIMEOUT(shell->topTab(), 0, 10000);
    QTRY_COMPARE(shell->pageSlot(), SidebarIndex::kPortfolioSlot);
    QWidget* page = shell->page(SidebarIndex::kPortfolioSlot);
    QVERIFY(page && page->isVisible());
    QVERIFY(qobject_cast<SimulatedTrackingPage*>(page));
    QTest::qWait(300);
    test::saveScreenshot(m_window.get(), QStringLiteral("push_click_portfolio"));

    // A click on a stock's alert: the watchlist shows that stock.
    const auto stock = show({{"code", "600519"}, {"name", "贵州茅台"}, {"type", "priceHigh"}});
    QVERIFY(stock);
    service.click(*stock);
    QTRY_COMPARE_WITH_TIMEOUT(shell->pageSlot(), SidebarIndex::kWatchlistSlot, 10000);
    auto* watchlist = qobject_cast<WatchlistPage*>(shell->page(SidebarIndex::kWatchlistSlot));
    QVERIFY(watchlist);
    QTRY_COMPARE_WITH_TIMEOUT(watchlist->loader().shownCode().value_or(QString()), QStringLiteral("600519"), 15000);
    QTest::qWait(600);
    test::saveScreenshot(m_window.get(), QStringLiteral("push_click_watchlist_stock"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty(kInsideBus)) {
        test::reexecInside(kInsideBus, QStringLiteral("dbus-run-session"), {"--"}, argc, argv);
        // No private bus to be had: the case skips rather than reach the desktop's own bus.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
    QApplication app(argc, argv);
    TstPushClickStartupDbus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_push_click_startup_dbus.moc"
