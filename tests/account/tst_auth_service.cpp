// The session service against a local server: restore and migration, password login with and
// without remember, the automatic re-login, the listener queue, the user-record fetch, clear and logout.
#include "account/auth_service.h"
#include "net/api_client.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/security_settings.h"
#include "recording_presenter.h"
#include "session_fixture.h"
#include "store/user_data.h"
#include "platform/facilities.h"
#include "platform/logger.h"
#include "platform/secret_store.h"
#include "test_env.h"
#include "test_server.h"

#include <QFile>
#include <algorithm>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

// Drives the static AuthService through real HTTP requests to a local TestServer and checks the
// session it leaves in memory, in the preferences and in the secret store. A slot routes the
// server's answers, calls the service and runs the event loop until the callback arrives. Service,
// client, preferences and secrets are shared by the whole process, so init resets them before each
// slot and cleanup takes away the hooks a slot has set. Several slots hold an answer back to look
// at the state in the middle of a login.
class TstAuthService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void restoreMigratesClearPassword_data();
    void restoreMigratesClearPassword();
    void restoreChoosesServer_data();
    void restoreChoosesServer();
    void passwordLogin_data();
    void passwordLogin();
    void automaticReLoginKeepsRecordAndPassword();
    void unauthorizedDuringReLoginEnds();
    void reLoginLogSaysWhatFollows_data();
    void reLoginLogSaysWhatFollows();
    void withoutSecretServiceTheSessionSurvives();
    void loginWithoutCredentialsOnlyNotifies();
    void failedLoginKeepsSession();
    void listenerQueue();
    void fetchUserInfo();
    void userNotFoundLogsOut();
    void clearStoredSession();
    void logoutOrder();

private:
    void restoreWith(const std::function<void(PreferencesStore&)>& fill);
    std::optional<RememberedLogin> remembered();
    std::optional<QString> login(std::optional<QString> account, std::optional<QString> password, bool remember);
    void routeLogin(const QString& token = QStringLiteral("tok-new"));
    void routeInfo(const QByteArray& userJson);

    // Made once in initTestCase and kept for the whole run, whereas the server and the presenter
    // are replaced for each slot.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TestServer> m_server;
    std::shared_ptr<RecordingPresenter> m_presenter;
};

void TstAuthService::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void TstAuthService::cleanupTestCase()
{
    RecordingPresenter::uninstall();
    m_env.reset();
}

void TstAuthService::init()
{
    // The service is reset and the secrets are emptied before the restore, so that it cannot bring
    // back a token or password of the previous slot.
    AuthService::resetForTests();
    UserData::resetToDefaults();
    m_env->secrets().values.clear();
    restoreWith([](PreferencesStore&) {});
    ApiClient::instance().resetForTests();
    m_presenter = RecordingPresenter::install();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
    // Has to follow the restore, which chooses a base URL itself, as restoreChoosesServer checks.
    ApiClient::setBaseUrl(m_server->baseUrl());
}

void TstAuthService::cleanup()
{
    m_server.reset();
    // withoutSecretServiceTheSessionSurvives registers a store of its own; later slots look into
    // the one of m_env again.
    m_env->reinstallSecrets();
    // The hooks are static, but the lambdas given to them refer to locals of the slot that has
    // just ended.
    AuthService::setBeforeLogout({});
    AuthService::setShowLoginPage({});
}

void TstAuthService::restoreWith(const std::function<void(PreferencesStore&)>& fill)
{
    // A failing QVERIFY returns from this helper only; the calling slot is marked as failed but
    // runs on.
    QVERIFY(restoreSessionWith(fill));
}

std::optional<RememberedLogin> TstAuthService::remembered()
{
    return rememberedLoginNow();
}

std::optional<QString> TstAuthService::login(std::optional<QString> account, std::optional<QString> password, bool remember)
{
    // The outer optional tells whether the callback has come, the inner one is its token, and an
    // empty inner one means the login failed.
    std::optional<std::optional<QString>> result;
    AuthService::loginWithPassword(account, password, remember, [&](std::optional<QString> t) { result = t; });
    // QTRY_VERIFY contains a plain return, which does not compile in a function with a result, so
    // it runs inside a void lambda.
    [&]() { QTRY_VERIFY_WITH_TIMEOUT(result, 10000); }();
    return result ? *result : std::nullopt;
}

void TstAuthService::routeLogin(const QString& token)
{
    // The token goes into the JSON without escaping, so it must hold no quotes or backslashes.
    m_server->route("POST", "app/user/login", TestServer::envelope("{\"token\":\"" + token.toUtf8() + "\"}"));
}

void TstAuthService::routeInfo(const QByteArray& userJson)
{
    m_server->route("GET", "app/user/info", TestServer::envelope(userJson));
}

// ---------------------------------------------------------------------------------------------------

void TstAuthService::restoreMigratesClearPassword_data()
{
    QTest::addColumn<QString>("record");       // user_info_v2, "-" for absent
    QTest::addColumn<QString>("legacyPhone");  // phone, "-" for absent
    QTest::addColumn<QString>("legacyPassword");
    QTest::addColumn<QString>("label");        // expected label of the remembered password, "-" for none
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userPhone");

    // With no record, the old phone and password keys together yield both the user and the
    // remembered login.
    QTest::newRow("legacy-keys") << "-" << "13900001111" << "pw-legacy" << "13900001111" << "pw-legacy" << "13900001111";
    // The phone in the record is empty, so the remembered password is labelled with the e-mail.
    QTest::newRow("password-in-record") << R"({"id":5,"phone":"","email":"a@b.cn","password":"pw-in-record"})" << "-" << ""
                                        << "a@b.cn" << "pw-in-record" << "";
    QTest::newRow("record-without-password") << R"({"id":5,"phone":"138"})" << "-" << "" << "-" << "" << "138";
    // Beside a record the old password key is not taken over as a remembered login, yet it still
    // has to disappear from the preferences.
    QTest::newRow("legacy-password-ignored-beside-record") << R"({"id":5,"phone":"138"})" << "-" << "stale" << "-" << "" << "138";
    QTest::newRow("nothing-stored") << "-" << "-" << "" << "-" << "" << "-";
}

void TstAuthService::restoreMigratesClearPassword()
{
    QFETCH(QString, record);
    QFETCH(QString, legacyPhone);
    QFETCH(QString, legacyPassword);
    QFETCH(QString, label);
    QFETCH(QString, password);
    QFETCH(QString, userPhone);

    // init has already restored an empty session, so the service is put back to its starting state
    // before this restore.
    AuthService::resetForTests();
    m_env->secrets().values.clear();
    restoreWith([&](PreferencesStore& s) {
        if (record != QLatin1String("-"))
            s.setString(QStringLiteral("user_info_v2"), record);
        if (legacyPhone != QLatin1String("-"))
            s.setString(QStringLiteral("phone"), legacyPhone);
        if (!legacyPassword.isEmpty())
            s.setString(QStringLiteral("password"), legacyPassword);
    });

    // The marker means no user at all. An empty userPhone, as in the row password-in-record, means
    // a user whose phone is empty.
    if (userPhone == QLatin1String("-")) {
        QVERIFY(!AuthService::currentUser());
    } else {
        QVERIFY(AuthService::currentUser());
        QCOMPARE(AuthService::currentUser()->phone, userPhone);
    }
    const auto r = remembered();
    if (label == QLatin1String("-")) {
        QVERIFY(!r);
    } else {
        QVERIFY(r);
        QCOMPARE(r->account, label);
        QCOMPARE(r->password, password);
    }
    // No clear password is left anywhere in the preferences.
    PreferencesStore* prefs = PreferencesStore::openDefault();
    // Pending changes have to be on disk first, because the file itself is read below.
    QVERIFY(prefs->flush());
    QVERIFY(!prefs->contains(QStringLiteral("password")));
    QFile f(prefs->filePath());
    const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QVERIFY(!text.contains("pw-legacy"));
    QVERIFY(!text.contains("pw-in-record"));
    // The record is JSON text kept inside a string, so the quotes around its keys would appear in
    // the file with backslashes.
    QVERIFY(!text.contains("\\\"password\\\""));
}

void TstAuthService::restoreChoosesServer_data()
{
    QTest::addColumn<int>("productHost"); // -1 absent
    QTest::addColumn<bool>("production");
    QTest::newRow("absent") << -1 << true;
    QTest::newRow("true") << 1 << true;
    QTest::newRow("false") << 0 << false;
}

void TstAuthService::restoreChoosesServer()
{
    QFETCH(int, productHost);
    QFETCH(bool, production);
    restoreWith([&](PreferencesStore& s) {
        // With -1 nothing is written, which tests the default for a missing key: the production
        // server.
        if (productHost >= 0)
            s.setBool(QStringLiteral("productHost"), productHost == 1);
    });
    QCOMPARE(AuthService::useProductionServer(), production);
    const auto& settings = SecuritySettings::current();
    QCOMPARE(ApiClient::baseUrl(), production ? settings.productionBaseUrl : settings.developmentBaseUrl);
    QCOMPARE(UserData::useProductionHost(), production);
    // Also compared with a literal, so that a change of the configured development address is
    // noticed and does not pass by agreeing with itself.
    if (!production)
        QCOMPARE(ApiClient::baseUrl(), QStringLiteral("http://127.0.0.1:8082/"));
}

void TstAuthService::passwordLogin_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("recordPhone"); // the record before login
    QTest::addColumn<QString>("recordEmail");
    QTest::addColumn<QString>("phoneBeforeInfo"); // the record until app/user/info answers
    QTest::addColumn<QString>("emailBeforeInfo");
    QTest::addColumn<QString>("label");           // remembered label afterwards, "-" for none

    // Signing in with an e-mail stores it in the record and empties the phone. Signing in with a
    // phone, as in the next row, sets the phone and keeps the e-mail.
    QTest::newRow("remember-email-over-phone") << "a@b.cn" << true << "13800000000" << "" << "" << "a@b.cn" << "a@b.cn";
    QTest::newRow("remember-phone-keeps-email") << "13900000000" << true << "" << "e@x.cn" << "13900000000" << "e@x.cn"
                                                << "13900000000";
    QTest::newRow("without-remember") << "13800000000" << false << "13800000000" << "" << "13800000000" << "" << "-";
}

void TstAuthService::passwordLogin()
{
    QFETCH(QString, account);
    QFETCH(bool, remember);
    QFETCH(QString, recordPhone);
    QFETCH(QString, recordEmail);
    QFETCH(QString, phoneBeforeInfo);
    QFETCH(QString, emailBeforeInfo);
    QFETCH(QString, label);

    UserInfo before;
    before.id = 9;
    before.phone = recordPhone;
    before.email = recordEmail;
    AuthService::setCurrentUser(before);
    // An earlier remembered login that each row has to change: with remember it is replaced by the
    // new one, without remember it is removed.
    AuthService::rememberLogin(QStringLiteral("someone"), QStringLiteral("old-pw"));
    routeLogin();
    // The user-info answer waits until the test releases it.
    dev::HttpServer::Respond releaseInfo;
    m_server->routeAsync("GET", "app/user/info", [&](const HttpRequest&, dev::HttpServer::Respond r) { releaseInfo = r; });

    std::optional<std::optional<QString>> result;
    AuthService::loginWithPassword(account, QStringLiteral("pw-1"), remember, [&](std::optional<QString> t) { result = t; });
    // Already true when loginWithPassword returns, before any answer has been handled.
    QVERIFY(AuthService::loginInProgress());
    QTRY_VERIFY(releaseInfo);
    // The caller hears of the login only after the user record has been answered. The new token,
    // the adjusted record and the remembered password are in place before that, which the checks
    // up to the release show.
    QVERIFY(!result);
    QCOMPARE(AuthService::token(), QStringLiteral("tok-new"));
    QCOMPARE(AuthService::currentUser()->phone, phoneBeforeInfo);
    QCOMPARE(AuthService::currentUser()->email, emailBeforeInfo);
    const auto r = remembered();
    if (label == QLatin1String("-")) {
        QVERIFY(!r);
    } else {
        QVERIFY(r);
        QCOMPARE(r->account, label);
        QCOMPARE(r->password, QStringLiteral("pw-1"));
    }

    releaseInfo(TestServer::envelope(R"({"id":9,"phone":"13800000000","email":"server@x.cn","nickname":"N"})"));
    QTRY_VERIFY(result);
    QCOMPARE(result->value_or(QString()), QStringLiteral("tok-new"));
    QVERIFY(!AuthService::loginInProgress());
    // The server's record replaces the one adjusted from the typed account, so the e-mail is now
    // the server's in each row.
    QCOMPARE(AuthService::currentUser()->email, QStringLiteral("server@x.cn"));
    // The token survives a restart whatever the remember flag was; it is in the secret store.
    QCOMPARE(m_env->secrets().values.value(QStringLiteral("token")), QStringLiteral("tok-new"));
    // The sign-in request: both account fields, no bearer token, the loading text.
    const HttpRequest req = m_server->lastRequest(QStringLiteral("app/user/login"));
    const Json body = *json::parse(req.body);
    QCOMPARE(JsonReader(body).stringOr("account"), account);
    QCOMPARE(JsonReader(body).stringOr("phone"), account);
    QCOMPARE(JsonReader(body).stringOr("password"), QStringLiteral("pw-1"));
    QVERIFY(!req.hasHeader("Authorization"));
    QCOMPARE(m_presenter->overlayEvents().first().text, QStringLiteral("正在登录..."));
}

// Logs in with neither account nor password given, first by a direct call and then through the
// client's reaction to a 401.
void TstAuthService::automaticReLoginKeepsRecordAndPassword()
{
    UserInfo record;
    record.phone = QStringLiteral("13800000000");
    record.email = QStringLiteral("x@y.cn");
    bool stored = false;
    AuthService::setCurrentUser(record, [&] { stored = true; });
    // Waits until this write has reported back, so that it is over before the revision is read and
    // the login begins.
    QTRY_VERIFY(stored);
    AuthService::rememberLogin(QStringLiteral("x@y.cn"), QStringLiteral("remembered-pw"));
    routeLogin(QStringLiteral("tok-re"));
    routeInfo(R"({"id":1,"phone":"13800000000","email":"x@y.cn"})");
    // The starting value for the check below that the whole login raises the revision by exactly
    // one.
    const int revision = UserData::userRevision().value();

    // The account comes from the record and the password from the secret store. Passing false for
    // remember does not drop the remembered login here, although it does when the user types the
    // credentials.
    QCOMPARE(login(std::nullopt, std::nullopt, false).value_or(QString()), QStringLiteral("tok-re"));
    const Json body = *json::parse(m_server->lastRequest(QStringLiteral("app/user/login")).body);
    QCOMPARE(JsonReader(body).stringOr("account"), QStringLiteral("13800000000")); // the phone before the e-mail
    QCOMPARE(JsonReader(body).stringOr("password"), QStringLiteral("remembered-pw"));
    const auto r = remembered();
    QVERIFY(r);
    // The label is still the e-mail, although the phone was the account sent.
    QCOMPARE(r->account, QStringLiteral("x@y.cn"));
    // Only the user-info answer replaced the record.
    QCOMPARE(UserData::userRevision().value(), revision + 1);

    // Installed as the client's re-login: a 401 elsewhere signs in again and repeats.
    AuthService::installReLoginCallback();
    AuthService::setToken(QStringLiteral("expired"));
    // Answers by the token it receives: 401 until the request carries tok-re2. Data can therefore
    // arrive only if the client repeated the request with the new token.
    m_server->route("GET", "app/data", [](const HttpRequest& req) {
        return req.header("Authorization") == "Bearer tok-re2" ? TestServer::envelope("[1]")
                                                             : TestServer::envelope("", 401, QStringLiteral("expired"), 401);
    });
    routeLogin(QStringLiteral("tok-re2"));
    std::optional<Json> data;
    ApiRequestOptions o;
    o.onSuccess = [&](const Json& d) { data = d; };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/data"), o);
    QTRY_VERIFY_WITH_TIMEOUT(data, 10000);
    QCOMPARE(AuthService::token(), QStringLiteral("tok-re2"));
    QVERIFY(AuthService::currentUser());
}

void TstAuthService::unauthorizedDuringReLoginEnds()
{
    // The server revokes the token twice: the request's, then the one the re-login just got, so
    // the re-login's user-record fetch meets 401 itself.
    UserInfo record;
    record.phone = QStringLiteral("13800000000");
    bool stored = false;
    AuthService::setCurrentUser(record, [&] { stored = true; });
    QTRY_VERIFY(stored);
    AuthService::rememberLogin(QStringLiteral("13800000000"), QStringLiteral("pw"));
    AuthService::installReLoginCallback();
    AuthService::setToken(QStringLiteral("revoked"));
    routeLogin(QStringLiteral("tok-2"));
    m_server->route("GET", "app/user/info", TestServer::envelope("", 401, QStringLiteral("expired"), 401));
    m_server->route("GET", "app/data", TestServer::envelope("", 401, QStringLiteral("expired"), 401));

    // Sends one request and returns how many times onSuccess or onError was called for it; the
    // right number is one, however the recovery goes.
    auto run = [this]() {
        int outcomes = 0;
        bool finished = false;
        ApiRequestOptions o;
        o.showError = false;
        o.onSuccess = [&](const Json&) { ++outcomes; };
        o.onError = [&](const ApiError&) { ++outcomes; };
        o.onFinished = [&]() { finished = true; };
        ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/data"), o);
        [&]() { QTRY_VERIFY_WITH_TIMEOUT(finished, 10000); }();
        // Keeps the event loop running a little longer, so that a second outcome arriving late is
        // still counted while the captured locals exist.
        QTest::qWait(50);
        return outcomes;
    };
    QCOMPARE(run(), 1);
    // A single fetch shows that the 401 met inside the re-login did not start another round of
    // login and fetch.
    QCOMPARE(m_server->requestCount(QStringLiteral("app/user/info")), 1);
    // A later 401 is not stuck behind the first recovery.
    AuthService::setToken(QStringLiteral("revoked-again"));
    QCOMPARE(run(), 1);
}

void TstAuthService::reLoginLogSaysWhatFollows_data()
{
    QTest::addColumn<QString>("rememberedPassword");
    QTest::addColumn<bool>("signsIn");
    QTest::newRow("remembered password: signs in again") << QStringLiteral("pw") << true;
    QTest::newRow("no remembered password: the session ends") << QString() << false;
}

void TstAuthService::reLoginLogSaysWhatFollows()
{
    QFETCH(QString, rememberedPassword);
    QFETCH(bool, signsIn);
    QStringList log;
    // Collects each log line, so that the wording can be compared with what the client then really
    // did.
    Log::setSink([&log](Log::Level, const QString&, const QString& line) { log << line; });
    auto count = [&log](const QString& part) {
        return int(std::count_if(log.cbegin(), log.cend(), [&](const QString& l) { return l.contains(part); }));
    };
    UserInfo record;
    record.phone = QStringLiteral("13800000000");
    bool stored = false;
    AuthService::setCurrentUser(record, [&] { stored = true; });
    QTRY_VERIFY(stored);
    // Without this call nothing is remembered, since init emptied the secrets, and the re-login
    // has no password to send.
    if (!rememberedPassword.isEmpty())
        AuthService::rememberLogin(record.phone, rememberedPassword);
    int loggedOut = 0;
    // Opening the login page is taken as the sign that the session was ended.
    AuthService::setShowLoginPage([&] { ++loggedOut; });
    AuthService::installReLoginCallback();
    AuthService::setToken(QStringLiteral("expired"));
    routeLogin(QStringLiteral("tok-again"));
    routeInfo(R"({"id":1,"phone":"13800000000"})");
    m_server->route("GET", "app/data", [](const HttpRequest& req) {
        return req.header("Authorization") == "Bearer tok-again" ? TestServer::envelope("[1]")
                                                                 : TestServer::envelope("", 401, QStringLiteral("expired"), 401);
    });
    bool finished = false;
    ApiRequestOptions o;
    o.showError = false;
    o.onFinished = [&] { finished = true; };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/data"), o);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    // Taken away before the comparisons, because the sink refers to the local list and a failing
    // QCOMPARE leaves the slot at once.
    Log::setSink({});
    // One of the two messages appears once and the other not at all: the log must not announce a
    // new login when there is no password for it.
    QCOMPARE(count(QStringLiteral("检测到 401！尝试自动重新登录...")), signsIn ? 1 : 0);
    QCOMPARE(count(QStringLiteral("无法自动重新登录，会话结束")), signsIn ? 0 : 1);
    QCOMPARE(m_server->requestCount(QStringLiteral("app/user/login")), signsIn ? 1 : 0);
    QCOMPARE(loggedOut, signsIn ? 0 : 1);
    QCOMPARE(AuthService::token(), signsIn ? QStringLiteral("tok-again") : QString());
}

void TstAuthService::withoutSecretServiceTheSessionSurvives()
{
    // What start-up registers where no Secret Service runs.
    const QString file = m_env->root() + QStringLiteral("/state/session_token");
    auto store = std::make_shared<TokenFileSecretStore>(file, AuthService::kTokenKey);
    Facilities::set<SecretStore>(store);
    // The service judges by the registered store whether passwords can be remembered, and offers a
    // text for the case where they cannot.
    QVERIFY(!AuthService::canRememberPassword());
    QVERIFY(!AuthService::rememberPasswordUnavailableText().isEmpty());

    routeLogin(QStringLiteral("tok-file"));
    routeInfo(R"({"id":1,"phone":"13800000000"})");
    // Remember is requested all the same; the login must succeed and only the remembering is left
    // out.
    QCOMPARE(login(QStringLiteral("13800000000"), QStringLiteral("pw"), true).value_or(QString()), QStringLiteral("tok-file"));
    QVERIFY(!remembered()); // never stored without a secret store
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The token tok-file does not contain these letters, so finding them would mean the password
    // had been written.
    QVERIFY(!f.readAll().contains("pw"));

    // The next start finds the session.
    AuthService::resetForTests();
    // The reset has dropped the token held in memory, so the one found after this restore can only
    // come from the file.
    bool restored = false;
    AuthService::restoreSession([&] { restored = true; });
    QTRY_VERIFY(restored);
    QCOMPARE(AuthService::token(), QStringLiteral("tok-file"));
}

void TstAuthService::loginWithoutCredentialsOnlyNotifies()
{
    // Counts across both attempts below, each of which has to end by running the listeners
    // although no request is sent.
    int notified = 0;
    AuthService::addLoginStateListener([&] { ++notified; });
    // No record: no account.
    QVERIFY(!login(std::nullopt, std::nullopt, false));
    QCOMPARE(notified, 1);
    // A record but no remembered password.
    UserInfo record;
    record.phone = QStringLiteral("138");
    // This record supplies an account, so the second attempt gets further than the first and stops
    // at the missing password.
    AuthService::setCurrentUser(record);
    // A listener runs once and is then dropped, so the second attempt needs a new one. A total of
    // 2 and not 3 shows that the first was not called again.
    AuthService::addLoginStateListener([&] { ++notified; });
    QVERIFY(!login(std::nullopt, std::nullopt, false));
    QCOMPARE(notified, 2);
    QVERIFY(!AuthService::loginInProgress());
    QCOMPARE(m_server->requestCount(), 0);
}

void TstAuthService::failedLoginKeepsSession()
{
    AuthService::setToken(QStringLiteral("keep"));
    // The HTTP status is 200; the failure is told only by the code in the body.
    m_server->route("POST", "app/user/login", HttpResponse::json(200, R"({"code":1001,"msg":"账号或密码错误"})"));
    int notified = 0;
    AuthService::addLoginStateListener([&] { ++notified; });
    QVERIFY(!login(QStringLiteral("138"), QStringLiteral("bad"), true));
    QCOMPARE(notified, 1);
    QCOMPARE(AuthService::token(), QStringLiteral("keep"));
    QVERIFY(!AuthService::loginInProgress());
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[1001] 账号或密码错误")});
    // Remember was true, but a password is stored only after the server has accepted it.
    QVERIFY(!remembered());
}

void TstAuthService::listenerQueue()
{
    // Needed by the login that succeeds, since it fetches the user record before it reports back.
    routeInfo(R"({"id":1})");
    // Holds the answers to both logins, so that the slot decides when each of them ends.
    QList<dev::HttpServer::Respond> answers;
    m_server->routeAsync("POST", "app/user/login", [&](const HttpRequest&, dev::HttpServer::Respond r) { answers << r; });
    QStringList calls;
    AuthService::addLoginStateListener([&] {
        calls << QStringLiteral("first");
        // Queued while the list runs: waits for the next attempt.
        AuthService::addLoginStateListener([&] { calls << QStringLiteral("queued-inside"); });
    });
    AuthService::addLoginStateListener([&] { calls << QStringLiteral("second"); });

    std::optional<QString> a, b;
    bool aDone = false, bDone = false;
    AuthService::loginWithPassword(QStringLiteral("1"), QStringLiteral("p"), false, [&](std::optional<QString> t) { a = t; aDone = true; });
    // A second login while one runs is not blocked.
    AuthService::loginWithPassword(QStringLiteral("2"), QStringLiteral("p"), false, [&](std::optional<QString> t) { b = t; bDone = true; });
    QTRY_COMPARE(answers.size(), 2);
    // Both requests have reached the server and no listener has run: they wait for the end of an
    // attempt, not its start.
    QVERIFY(calls.isEmpty());
    answers[0](TestServer::envelope(R"({"token":"ta"})"));
    QTRY_VERIFY(aDone);
    QCOMPARE(calls, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // The one left is the listener added from inside the first. Had the service walked through the
    // live list, it would have been called in the same round.
    QCOMPARE(AuthService::pendingLoginStateListeners(), 1);
    // The second attempt fails; the listener queued meanwhile runs once, at its end.
    answers[1](HttpResponse::json(200, R"({"code":1001,"msg":"no"})"));
    QTRY_VERIFY(bDone);
    QCOMPARE(calls, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("queued-inside")}));
    QCOMPARE(AuthService::pendingLoginStateListeners(), 0);
    QCOMPARE(a.value_or(QString()), QStringLiteral("ta"));
    // The failed second login reports no token of its own, even though the first has signed in by
    // then.
    QVERIFY(!b);
}

void TstAuthService::fetchUserInfo()
{
    // Signed out: nothing is sent.
    bool done = false;
    AuthService::fetchUserInfo([&] { done = true; });
    // The callback is called even when there is no token and therefore no request.
    QTRY_VERIFY(done);
    QCOMPARE(m_server->requestCount(), 0);

    // The remembered password stands in for a missing hasPassword.
    AuthService::setToken(QStringLiteral("t"));
    AuthService::rememberLogin(QStringLiteral("138"), QStringLiteral("pw"));
    // The id arrives as a string here and must still be read as the number 42.
    routeInfo(R"({"id":"42","phone":"138","nickname":"小王"})");
    const int revision = UserData::userRevision().value();
    done = false;
    AuthService::fetchUserInfo([&] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(AuthService::currentUser()->id, qint64(42));
    QCOMPARE(AuthService::currentUser()->nickname, QStringLiteral("小王"));
    QVERIFY(AuthService::currentUser()->hasPassword);
    QCOMPARE(UserData::userRevision().value(), revision + 1);
    // The phone is also kept under a key of its own, beside the record.
    QCOMPARE(readStringPreference(QStringLiteral("phone")).value_or(QString()), QStringLiteral("138"));
    // The search is case-sensitive, so a key hasPassword does not match, while a key password
    // would.
    QVERIFY(!readStringPreference(QStringLiteral("user_info_v2")).value_or(QString()).contains(QStringLiteral("password\"")));

    // Another error keeps the record.
    m_server->route("GET", "app/user/info", HttpResponse::json(500, R"({"msg":"忙"})"));
    // A server error leaves both the record and the token as they were, unlike the answer that the
    // user does not exist.
    done = false;
    AuthService::fetchUserInfo([&] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(AuthService::currentUser()->id, qint64(42));
    QCOMPARE(AuthService::token(), QStringLiteral("t"));
}

void TstAuthService::userNotFoundLogsOut()
{
    // The message is recognised in simplified and in traditional script, and either wording must
    // end the session.
    for (const QString& msg : {QStringLiteral("用户不存在"), QStringLiteral("用戶不存在")}) {
        // Signs in again for each wording, because the pass before has cleared the token and the
        // record.
        AuthService::setToken(QStringLiteral("t"));
        AuthService::setCurrentUser(UserInfo{});
        m_server->route("GET", "app/user/info", HttpResponse::json(400, R"({"code":400,"msg":")" + msg.toUtf8() + R"("})"));
        bool done = false;
        AuthService::fetchUserInfo([&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(AuthService::token(), QString());
        QVERIFY(!AuthService::currentUser());
    }
}

void TstAuthService::clearStoredSession()
{
    AuthService::storeToken(QStringLiteral("t"));
    UserInfo u;
    u.phone = QStringLiteral("138");
    AuthService::setCurrentUser(u);
    AuthService::rememberLogin(QStringLiteral("138"), QStringLiteral("pw"));
    // Older separate keys, which have to be removed along with the ones in use now.
    for (const char* k : {"user_created_at", "user_nickname", "user_avatar_url"})
        writeStringPreference(QString::fromLatin1(k), QStringLiteral("legacy"));
    // The password reaches the secret store some time after rememberLogin returns. Without this
    // wait the clearing could be tested before there was anything to clear.
    QTRY_VERIFY(m_env->secrets().values.contains(QStringLiteral("password")));
    const int revision = UserData::userRevision().value();

    AuthService::clearStoredSession();
    QCOMPARE(AuthService::token(), QString());
    QVERIFY(!AuthService::currentUser());
    // Clearing removes the user without raising the revision, whereas a successful fetch raises it
    // by one.
    QCOMPARE(UserData::userRevision().value(), revision);
    // Removal from the secret store may finish later as well, so it is waited for, while the token
    // and the user are gone at once.
    QTRY_VERIFY(m_env->secrets().values.isEmpty());
    for (const char* k : {"token", "phone", "password", "user_info_v2", "user_created_at", "user_nickname", "user_avatar_url"})
        QVERIFY2(!Preferences::instance()->contains(QString::fromLatin1(k)), k);
}

void TstAuthService::logoutOrder()
{
    AuthService::storeToken(QStringLiteral("t"));
    QStringList steps;
    AuthService::setBeforeLogout([&](std::function<void()> done) {
        // The token is read when the hook runs, which proves that it is still there for a last
        // request to the server.
        steps << QStringLiteral("push-off with token ") + AuthService::token();
        // Calls done from the event loop 10 ms later, so the logout has to carry on after logout
        // itself has returned.
        QTimer::singleShot(10, this, done);
    });
    // By the time the login page is asked for, the token must already be empty.
    AuthService::setShowLoginPage([&] { steps << QStringLiteral("login page, token '") + AuthService::token() + "'"; });
    bool done = false;
    AuthService::logout([&] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(steps, (QStringList{QStringLiteral("push-off with token t"), QStringLiteral("login page, token ''")}));

    // Without a navigator (GUI not built yet) the session is still cleared.
    AuthService::setBeforeLogout({});
    AuthService::setShowLoginPage({});
    AuthService::storeToken(QStringLiteral("t2"));
    done = false;
    AuthService::logout([&] { done = true; });
    // Checked without waiting: with no hook to wait for, the logout is complete before the call
    // returns.
    QVERIFY(done);
    QCOMPARE(AuthService::token(), QString());
}

// Runs with a QCoreApplication, which provides the event loop that the network and the QTRY waits
// need, but no windows.
QTEST_GUILESS_MAIN(TstAuthService)
#include "tst_auth_service.moc"
