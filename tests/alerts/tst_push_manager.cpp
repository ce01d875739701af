// The push manager against the development server on a real socket, with a stand-in for the
// host's end of the push channel that hands out tokens and answers permissions as each case
// needs: the stored switch and token, the 12-hour rule, the in-flight guard, enabling and
// disabling, the pending unregister, the test push, the script switch and logout.
#include "account/auth_service.h"
#include "alerts/push_manager.h"
#include "fake_push_host.h"
#include "net/api_client.h"
#include "platform/logger.h"
#include "platform/method_channel.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "test_env.h"
#include "text/language_controller.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>

using namespace tavo;

namespace {

using FakeHost = test::FakePushHost;

const QString kToken = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90");
const QString kOtherToken = QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");
constexpr std::int64_t kHour = 3600000;

} // namespace

class TstPushManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tokenWhilePushIsOffIsOnlyStored();
    void twelveHourRule_data();
    void twelveHourRule();
    void registrationInFlightDropsTheNext();
    void refusedPermissionLeavesTheSwitch();
    void signedOutSendsNothing();
    void noTokenInSixPolls();
    void tokenFoundWhilePollingIsRegistered();
    void refusedDisableIsRetriedAtTheNextStart();
    void registrationAfterAFailedDisableDropsThePendingUnregister();
    void scriptSwitchReRegisters();
    void testPushOutcomes();
    void logoutUnregistersWhileSignedIn();

private:
    // Starts the manager as the app does and waits for it to finish.
    bool runInit();
    void storeRegistration(const QString& token, const QString& lang, const QDateTime& at);
    int served(const QString& path) const { return int(m_paths.count(path)); }
    bool logged(const QString& text) const;
    bool waitFor(const std::function<bool()>& done, int ms = 5000) { return QTest::qWaitFor(done, ms); }
    QString deviceLangOnServer(const QString& token);

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<dev::DevServer> m_dev;
    std::unique_ptr<PreferencesStore> m_prefs;
    std::unique_ptr<FakeHost> m_host;
    QStringList m_paths;
    QList<Json> m_bodies;
    QStringList m_log;
    qint64 m_demoId = 0;
};

void TstPushManager::init()
{
    m_env = std::make_unique<test::TestEnv>();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    PushManager::instance().resetForTests();
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/prefs.json"));
    Preferences::attach(m_prefs.get());
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_dev->listen(0));
    m_paths.clear();
    m_bodies.clear();
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [this](const QString&, const QString& path, const Json& body) {
        m_paths << path;
        m_bodies << body;
    });
    ApiClient::setBaseUrl(m_dev->baseUrl());
    m_demoId = m_dev->users().ensureDemo().id;
    Session::setToken(m_dev->users().issueToken(m_demoId));
    m_host = std::make_unique<FakeHost>();
    m_log.clear();
    Log::setSink([this](Log::Level, const QString&, const QString& line) {
        if (line.startsWith(QLatin1String("[PushManager] ")))
            m_log << line.mid(14);
    });
}

void TstPushManager::cleanup()
{
    Log::setSink(nullptr);
    PushManager::instance().resetForTests();
    AuthService::setBeforeLogout({});
    m_host.reset();
    m_dev.reset();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    Preferences::attach(nullptr);
    m_prefs.reset();
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    m_env.reset();
}

bool TstPushManager::runInit()
{
    bool done = false;
    PushManager::instance().init([&done] { done = true; });
    return waitFor([&] { return done; }) && PushManager::instance().initialized();
}

void TstPushManager::storeRegistration(const QString& token, const QString& lang, const QDateTime& at)
{
    m_prefs->setBool(PushManager::kPushEnabledKey, true);
    m_prefs->setString(PushManager::kDeviceTokenKey, token);
    m_prefs->setString(PushManager::kLastTokenKey, token);
    m_prefs->setString(PushManager::kLastLangKey, lang);
    m_prefs->setString(PushManager::kLastTimeKey, at.toString(Qt::ISODateWithMs));
}

bool TstPushManager::logged(const QString& text) const
{
    for (const QString& line : m_log)
        if (line.startsWith(text))
            return true;
    return false;
}

QString TstPushManager::deviceLangOnServer(const QString& token)
{
    const auto doc = m_dev->store().document(m_demoId, QStringLiteral("device"), token);
    return doc ? QString::fromStdString(doc->value("lang", std::string())) : QString();
}

// With push switched off a delivered token is kept (memory and store) and nothing is sent.
void TstPushManager::tokenWhilePushIsOffIsOnlyStored()
{
    QVERIFY(runInit());
    m_host->send(QStringLiteral("onTokenReceived"), kToken);
    QTRY_COMPARE(PushManager::instance().deviceToken().value_or(QString()), kToken);
    QCOMPARE(m_prefs->getString(PushManager::kDeviceTokenKey).value_or(QString()), kToken);
    QTest::qWait(100);
    QCOMPARE(served(QStringLiteral("app/user/device/register")), 0);
    // The log names the device by a shortened token only.
    QVERIFY(logged(QStringLiteral("收到 APNs Device Token: ")));
    QVERIFY(!m_log.join(QLatin1Char('\n')).contains(kToken));
}

void TstPushManager::twelveHourRule_data()
{
    QTest::addColumn<std::int64_t>("agoMs");
    QTest::addColumn<QString>("storedToken");
    QTest::addColumn<QString>("storedLang");
    QTest::addColumn<bool>("sent");
    QTest::newRow("11 h 59 min: skipped") << (12 * kHour - 60000) << kToken << QStringLiteral("zh-Hans") << false;
    QTest::newRow("12 h: sent") << 12 * kHour << kToken << QStringLiteral("zh-Hans") << true;
    QTest::newRow("in the future: skipped") << -3 * kHour << kToken << QStringLiteral("zh-Hans") << false;
    QTest::newRow("another language: sent") << kHour << kToken << QStringLiteral("zh-Hant") << true;
    QTest::newRow("another token: sent") << kHour << kOtherToken << QStringLiteral("zh-Hans") << true;
}

// The start-up registration of the same token and language waits 12 whole hours.
void TstPushManager::twelveHourRule()
{
    QFETCH(std::int64_t, agoMs);
    QFETCH(QString, storedToken);
    QFETCH(QString, storedLang);
    QFETCH(bool, sent);
    // The server checks the request's time: the manual clock starts at the real one.
    ManualClock& clock = m_env->useManualClock(QDateTime::currentMSecsSinceEpoch());
    storeRegistration(storedToken, storedLang, QDateTime::fromMSecsSinceEpoch(clock.nowMs() - agoMs));
    m_prefs->setString(PushManager::kDeviceTokenKey, kToken);
    m_host->token = kToken;
    QVERIFY(runInit());
    QCOMPARE(served(QStringLiteral("app/user/device/register")), sent ? 1 : 0);
    QCOMPARE(logged(QStringLiteral("设备 Token 与语言配置最近 12 小时内已注册成功，跳过重复上报")), !sent);
    if (!sent)
        return;
    const Json& body = m_bodies.at(m_paths.indexOf(QStringLiteral("app/user/device/register")));
    QCOMPARE(QString::fromStdString(body.dump()),
             QStringLiteral(R"({"deviceToken":"%1","platform":"macos","bundleId":"com.qelmora.zentraDesk","deviceName":"macOS",)"
                            R"("appVersion":"%2","environment":"prod","lang":"zh-Hans"})")
                 .arg(kToken, QString::fromStdString(body.value("appVersion", std::string()))));
    QVERIFY(!QString::fromStdString(body.value("appVersion", std::string())).isEmpty());
    // The record: the time as a local ISO time with milliseconds and no zone.
    const QString at = m_prefs->getString(PushManager::kLastTimeKey).value_or(QString());
    QCOMPARE(at, QDateTime::fromMSecsSinceEpoch(clock.nowMs()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    QCOMPARE(m_prefs->getString(PushManager::kLastTokenKey).value_or(QString()), kToken);
    QCOMPARE(m_prefs->getString(PushManager::kLastLangKey).value_or(QString()), QStringLiteral("zh-Hans"));
    QCOMPARE(deviceLangOnServer(kToken), QStringLiteral("zh-Hans"));
}

// A registration while one is under way is dropped, even a forced one.
void TstPushManager::registrationInFlightDropsTheNext()
{
    int finished = 0;
    PushManager::instance().registerDevice(kToken, true, [&] { ++finished; });
    QVERIFY(PushManager::instance().registrationInFlight());
    PushManager::instance().registerDevice(kToken, true, [&] { ++finished; });
    QCOMPARE(finished, 1);
    QVERIFY(logged(QStringLiteral("已有设备注册请求在途，跳过本次并发触发")));
    QTRY_COMPARE(finished, 2);
    QVERIFY(!PushManager::instance().registrationInFlight());
    QCOMPARE(served(QStringLiteral("app/user/device/register")), 1);
    QVERIFY(logged(QStringLiteral("设备 Token 注册成功: ")));
}

// A refused permission: false, the stored switch untouched, no polling.
void TstPushManager::refusedPermissionLeavesTheSwitch()
{
    QVERIFY(runInit());
    m_host->permission = false;
    m_host->token = kToken;
    std::optional<bool> result;
    PushManager::instance().enablePush([&](bool on) { result = on; });
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, false);
    QVERIFY(!PushManager::instance().pushEnabled());
    QVERIFY(!m_prefs->contains(PushManager::kPushEnabledKey));
    QCOMPARE(m_host->count(QStringLiteral("getDeviceToken")), 1); // init's own
    QCOMPARE(served(QStringLiteral("app/user/device/register")), 0);
}

void TstPushManager::signedOutSendsNothing()
{
    storeRegistration(kToken, QStringLiteral("zh-Hans"), QDateTime::currentDateTime().addDays(-2));
    m_prefs->setString(PushManager::kPendingUnregisterKey, kOtherToken);
    Session::setToken(QString());
    m_host->token = kToken;
    QVERIFY(runInit()); // registration and the pending retry both wait for a session
    bool disabled = false;
    PushManager::instance().disablePush([&] { disabled = true; });
    QTRY_VERIFY(disabled);
    QVERIFY(!PushManager::instance().pushEnabled());
    QCOMPARE(m_prefs->getBool(PushManager::kPushEnabledKey), std::optional<bool>(false));
    QCOMPARE(m_prefs->getString(PushManager::kPendingUnregisterKey).value_or(QString()), kOtherToken);
    std::optional<std::optional<QString>> test;
    PushManager::instance().sendTestPush([&](std::optional<QString> message) { test = message; });
    QVERIFY(test.has_value());
    QCOMPARE(test->value_or(QString()), QStringLiteral("请先登录账号"));
    QTest::qWait(100);
    QVERIFY(m_paths.isEmpty());
}

// Permission but no token within six polls: push is on all the same; the token the host delivers
// later is registered then. The test push meanwhile has nothing to test with.
void TstPushManager::noTokenInSixPolls()
{
    QVERIFY(runInit());
    std::optional<bool> result;
    PushManager::instance().enablePush([&](bool on) { result = on; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 8000);
    QCOMPARE(*result, true);
    QCOMPARE(m_host->count(QStringLiteral("getDeviceToken")), 1 + PushManager::kTokenPolls);
    QVERIFY(PushManager::instance().pushEnabled());
    QCOMPARE(m_prefs->getBool(PushManager::kPushEnabledKey), std::optional<bool>(true));

    std::optional<std::optional<QString>> test;
    PushManager::instance().sendTestPush([&](std::optional<QString> message) { test = message; });
    QTRY_VERIFY_WITH_TIMEOUT(test.has_value(), 8000);
    QCOMPARE(test->value_or(QString()), QStringLiteral("通知服务尚未就绪，请确认已在「系统设置 - 通知」中允许权限并稍后重试"));
    QCOMPARE(m_host->count(QStringLiteral("registerForRemoteNotifications")), 1);
    QVERIFY(logged(QStringLiteral("未获取到 DeviceToken")));
    QCOMPARE(served(QStringLiteral("app/user/device/register")) + served(QStringLiteral("app/user/device/test")), 0);

    m_host->send(QStringLiteral("onTokenReceived"), kToken);
    QTRY_COMPARE(served(QStringLiteral("app/user/device/register")), 1);
    QTRY_VERIFY(PushManager::instance().hasRegistrationRecord());
}

// The token the host gets during the polls is registered at once, forced, within the 12 hours.
void TstPushManager::tokenFoundWhilePollingIsRegistered()
{
    storeRegistration(kToken, QStringLiteral("zh-Hans"), QDateTime::currentDateTime().addSecs(-60));
    m_prefs->remove(PushManager::kDeviceTokenKey);
    m_prefs->setBool(PushManager::kPushEnabledKey, false);
    QVERIFY(runInit());
    m_host->tokenAfterPolls = 3;
    m_host->laterToken = kToken;
    std::optional<bool> result;
    PushManager::instance().enablePush([&](bool on) { result = on; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 8000);
    QVERIFY(*result);
    QCOMPARE(m_host->count(QStringLiteral("getDeviceToken")), 1 + 3);
    QCOMPARE(served(QStringLiteral("app/user/device/register")), 1);
    QCOMPARE(m_prefs->getString(PushManager::kDeviceTokenKey).value_or(QString()), kToken);

    // The test push of a known token goes straight to the server.
    std::optional<std::optional<QString>> test;
    PushManager::instance().sendTestPush([&](std::optional<QString> message) { test = message; });
    QTRY_VERIFY(test.has_value());
    QVERIFY(!test->has_value());
    QCOMPARE(served(QStringLiteral("app/user/device/test")), 1);
}

// An unregister the server refuses is kept and sent at the next start while signed in.
void TstPushManager::refusedDisableIsRetriedAtTheNextStart()
{
    m_host->token = kToken;
    QVERIFY(runInit());
    PushManager::instance().registerDevice(kToken, true);
    QTRY_VERIFY(PushManager::instance().hasRegistrationRecord());
    m_dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/user/device/unregister"));
    bool disabled = false;
    PushManager::instance().disablePush([&] { disabled = true; });
    QTRY_VERIFY(disabled);
    QVERIFY(logged(QStringLiteral("设备 Token 注销失败: ")));
    QCOMPARE(m_prefs->getString(PushManager::kPendingUnregisterKey).value_or(QString()), kToken);
    QVERIFY(PushManager::instance().hasRegistrationRecord());
    QVERIFY(m_dev->store().document(m_demoId, QStringLiteral("device"), kToken));

    // The next start (the refused call never reached the route).
    QCOMPARE(served(QStringLiteral("app/user/device/unregister")), 0);
    PushManager::instance().resetForTests();
    QVERIFY(runInit());
    QCOMPARE(served(QStringLiteral("app/user/device/unregister")), 1);
    QVERIFY(!m_prefs->contains(PushManager::kPendingUnregisterKey));
    QVERIFY(logged(QStringLiteral("补发注销成功: ")));
    QVERIFY(!m_dev->store().document(m_demoId, QStringLiteral("device"), kToken));
}

// A failed disable, then enable: the device is registered again, and the next start leaves it so.
void TstPushManager::registrationAfterAFailedDisableDropsThePendingUnregister()
{
    m_host->token = kToken;
    QVERIFY(runInit());
    m_dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/user/device/unregister"));
    bool disabled = false;
    PushManager::instance().disablePush([&] { disabled = true; });
    QTRY_VERIFY(disabled);
    QVERIFY(m_prefs->contains(PushManager::kPendingUnregisterKey));

    std::optional<bool> result;
    PushManager::instance().enablePush([&](bool on) { result = on; });
    QTRY_VERIFY(result.has_value());
    QVERIFY(*result);
    QVERIFY(!m_prefs->contains(PushManager::kPendingUnregisterKey));

    PushManager::instance().resetForTests();
    QVERIFY(runInit());
    QCOMPARE(served(QStringLiteral("app/user/device/unregister")), 0);
    QVERIFY(m_dev->store().document(m_demoId, QStringLiteral("device"), kToken));
    QVERIFY(PushManager::instance().pushEnabled());
}

// A script switch while push is on registers the new language at once; a notification of the
// controller that leaves the language as registered sends nothing.
void TstPushManager::scriptSwitchReRegisters()
{
    m_host->token = kToken;
    storeRegistration(kToken, QStringLiteral("zh-Hans"), QDateTime::currentDateTime().addSecs(-60));
    QVERIFY(runInit());
    QCOMPARE(served(QStringLiteral("app/user/device/register")), 0);
    LanguageController::instance().applyTextOverrides({{QStringLiteral("提醒"), QStringLiteral("通知")}});
    QTest::qWait(100);
    QCOMPARE(served(QStringLiteral("app/user/device/register")), 0);

    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    QTRY_COMPARE(served(QStringLiteral("app/user/device/register")), 1);
    QVERIFY(logged(QStringLiteral("检测到语言环境切换 (zh-Hant)，立即同步服务端设备配置")));
    QTRY_COMPARE(PushManager::instance().lastRegisteredLang().value_or(QString()), QStringLiteral("zh-Hant"));
    QCOMPARE(deviceLangOnServer(kToken), QStringLiteral("zh-Hant"));
    LanguageController::instance().applyTextOverrides({});
}

void TstPushManager::testPushOutcomes()
{
    m_host->token = kToken;
    QVERIFY(runInit());
    // Known to the host but never registered: the server refuses, and its message is the result.
    std::optional<std::optional<QString>> test;
    PushManager::instance().sendTestPush([&](std::optional<QString> message) { test = message; });
    QTRY_VERIFY(test.has_value());
    QCOMPARE(test->value_or(QString()), QStringLiteral("该设备尚未注册推送，请先开启系统推送"));
    QVERIFY(logged(QStringLiteral("发送测试推送失败: 该设备尚未注册推送")));

    PushManager::instance().registerDevice(kToken, true);
    QTRY_VERIFY(PushManager::instance().hasRegistrationRecord());
    test.reset();
    PushManager::instance().sendTestPush([&](std::optional<QString> message) { test = message; });
    QTRY_VERIFY(test.has_value());
    QVERIFY(!test->has_value());
}

// Logout waits for the unregister, which goes out with the session still valid.
void TstPushManager::logoutUnregistersWhileSignedIn()
{
    m_host->token = kToken;
    m_prefs->setBool(PushManager::kPushEnabledKey, true);
    QVERIFY(runInit());
    QTRY_VERIFY(PushManager::instance().hasRegistrationRecord());
    QVERIFY(m_dev->store().document(m_demoId, QStringLiteral("device"), kToken));
    QString tokenWhenServed;
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [&](const QString&, const QString& path, const Json&) {
        if (path == QLatin1String("app/user/device/unregister"))
            tokenWhenServed = AuthService::token();
    });
    AuthService::setBeforeLogout([](std::function<void()> done) { PushManager::instance().disablePush(std::move(done)); });
    bool out = false;
    AuthService::logout([&] { out = true; });
    QTRY_VERIFY(out);
    QVERIFY(AuthService::token().isEmpty());
    QVERIFY(!tokenWhenServed.isEmpty());
    // The server took it as the user's: the device is gone.
    QVERIFY(!m_dev->store().document(m_demoId, QStringLiteral("device"), kToken));
    QVERIFY(!PushManager::instance().pushEnabled());
    QVERIFY(!m_prefs->contains(PushManager::kLastTokenKey));
    QVERIFY(!m_prefs->contains(PushManager::kLastTimeKey));
    QCOMPARE(m_prefs->getString(PushManager::kLastLangKey).value_or(QString()), QStringLiteral("zh-Hans"));
    QVERIFY(logged(QStringLiteral("设备 Token 注销成功")));
}

QTEST_MAIN(TstPushManager)
#include "tst_push_manager.moc"
