/*
 * Brings up and takes down what an account test runs in, in two layers. The environment and its
 * manual clock last from setUpCase to tearDownCase, while setUp and tearDown renew the session,
 * server, settings and host window around a single test. setUp stops at the first step that fails,
 * and the client gets its address only after the server listens, because port 0 leaves the choice
 * of port to the system.
 */
#include "account_bench.h"

#include "account/auth_service.h"
#include "config/site_settings.h"
#include "net/api_client.h"
#include "session_fixture.h"
#include "store/preferences_store.h"
#include "store/user_data.h"
#include "text/language_controller.h"
#include "ui_test_helpers.h"
#include "widgets/ui/barrier_dialog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QtTest>

namespace tavo::test {

void AccountBench::setUpCase()
{
    env = std::make_unique<TestEnv>();
    clock = &env->useManualClock(QDateTime::currentMSecsSinceEpoch());
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

void AccountBench::tearDownCase()
{
    // Done before env goes, since the clock came from it.
    Clock::install(nullptr);
    env.reset();
}

bool AccountBench::setUp()
{
    AuthService::resetForTests();
    UserData::resetToDefaults();
    env->secrets().values.clear();
    if (!restoreSessionWith([](PreferencesStore&) {})) {
        QTest::qFail("the empty session was not restored", __FILE__, __LINE__);
        return false;
    }
    ApiClient::instance().resetForTests();
    presenter = RecordingPresenter::install();
    auto o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev = std::make_unique<dev::DevServer>(o);
    if (!dev->listen(0)) {
        QTest::qFail("the development server did not listen", __FILE__, __LINE__);
        return false;
    }
    ApiClient::setBaseUrl(dev->baseUrl());
    SiteSettings::install(SiteSettings{dev->baseUrl()});
    host = std::make_unique<QWidget>();
    host->resize(1200, 860);
    host->show();
    if (!QTest::qWaitForWindowExposed(host.get())) {
        QTest::qFail("the host window was not shown", __FILE__, __LINE__);
        return false;
    }
    setTestTheme(false);
    return true;
}

void AccountBench::tearDown()
{
    deleteTopLevel<BarrierDialog>();
    host.reset();
    dev.reset();
    env->reinstallSecrets();
    RecordingPresenter::uninstall();
    SiteSettings::reset();
}

bool AccountBench::waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // cond is tried first, so one that already holds moves no time. A round takes about 20 ms of
    // real time but adds 100 ms to the manual clock; the timeout counts real time, so the default
    // 10 s can move the manual clock by about 50 s.
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
        clock->advance(100);
    }
    return true;
}

} // namespace tavo::test
