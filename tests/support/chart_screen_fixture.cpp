/*
 * Puts the app's global state into a known condition and opens a main window against a local
 * server. setUp resets the services and sets the token before the server starts, and shows the
 * window last, once the client has its address. What it registers is global, so tearDown has to
 * take it out again for the next test.
 */
#include "chart_screen_fixture.h"

#include "account/auth_service.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "stocks/kline_loader.h"
#include "store/local_database.h"
#include "store/session.h"
#include "store/user_data.h"
#include "theme/ui/app_theme.h"
#include "ui_test_helpers.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/overlay_host.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

namespace tavo::test {

bool ChartScreenFixture::setUp(const QSize& windowSize, const std::optional<QDateTime>& now)
{
    env = std::make_unique<TestEnv>();
    // Without a given time the app keeps its usual clock, and the server options below stay at
    // their defaults.
    clock = now ? &env->useManualClock(now->toMSecsSinceEpoch()) : nullptr;
    presenter = RecordingPresenter::install();
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    AppTheme::instance().install();
    setTestTheme(false);
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    Session::setToken(QStringLiteral("dev-token"));
    KlineLoader::clearCacheForTests();
    UserData::resetToDefaults();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    // The skew is the distance from real time in whole seconds: a test time one hour back gives
    // -3600.
    if (now) {
        // The server's clock keeps running from the test's time; the test may move its own far.
        o.clockSkewSec = (now->toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) / 1000;
        // 400 days in seconds, the room a test has to move its manual clock away from the
        // server's.
        o.timestampWindowSec = 400 * 86400;
    }
    server = std::make_unique<dev::DevServer>(o);
    if (!server->listen(0))
        return false;
    ApiClient::setBaseUrl(server->baseUrl());
    window = std::make_unique<QMainWindow>();
    window->resize(windowSize);
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        return false;
    setOverlayHostWindow(window.get());
    return true;
}

void ChartScreenFixture::tearDown()
{
    deleteTopLevel<BarrierDialog>();
    window.reset();
    server.reset();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    KlineLoader::clearCacheForTests();
    Facilities::remove<PlatformBrightness>();
    RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
    // The database is closed before its environment goes, and clock is cleared with env because it
    // points to a clock obtained there.
    env.reset();
    clock = nullptr;
}

} // namespace tavo::test
