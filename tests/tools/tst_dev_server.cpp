// The development server: signature and timestamp checks, the envelope, the user paths and the
// fault switches, seen from raw requests and from the real client.
#include "account/auth_service.h"
#include "net/api_client.h"
#include "store/pinned_fingerprint.h"
#include "net/request_signing.h"
#include "store/security_settings.h"
#include "recording_presenter.h"
#include "store/user_data.h"
#include "test_env.h"
#include "tools/devserver/config_documents.h"
#include "tools/devserver/dev_server.h"
#include "market/overview/sector_catalog_service.h"
#include "strategy/model/strategy_service.h"
#include "tools/devserver/dev_screening.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QDeadlineTimer>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo;
using namespace tavo::dev;

namespace {
// One HTTP answer, reduced to what the checks need. A reply with no HTTP status leaves status at
// 0, and a body that is not JSON leaves body null, so a failed exchange shows up as a failed
// comparison in the test.
struct RawAnswer {
    int status = 0;
    Json body;
    QByteArray date;
};
} // namespace

// Two ways lead to the server under test. The client path goes through ApiClient and AuthService
// to the base URL set in init(); the raw path goes through raw() and call() to m_base, with
// headers the test chooses. A test that starts another server moves m_base alone, so from then on
// it must use the raw path, since ApiClient still points at the server from init().
class TstDevServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each test function and, for a data-driven test,
    // around each row, so no row sees faults, accounts or a clock skew left by another.
    void init();
    void cleanup();
    void cleanupTestCase();

    void signatureChecked_data();
    void signatureChecked();
    void unknownPathIsEnvelope404();
    void passwordLoginAndUserInfoThroughClient();
    void wrongPasswordIsEnvelopeError();
    void registerWithMailedCode();
    void unauthorizedFaultRecoversBySignIn();
    void skewedServerClockIsAdopted();
    void tooManyRequestsIsRepeated();
    void newTokenHandedOut();
    void sameSeedSameData();
    void sectorCatalogueHasTheUniverseBoards();
    void strategySeedRoute_data();
    void strategySeedRoute();
    void strategyScanFollowsPoolAndBuyRule();
    void deviceRoutesPerUserAndToken();
    void accountSecurityRoutes();
    void deletedDemoReturnsAtTheNextStart();
    void portfolioDemoPoolAndStatistics();
    void portfolioChangesAndRefusals();
    void latestBarOnOrBeforeADate();
    void keptAcrossRestart();
    void killedServerLosesNothingConfirmed();

private:
    // Sends exactly the headers it is given: an empty timestamp, signature or token leaves that
    // header off, which is how the tests form incomplete requests.
    RawAnswer raw(const QByteArray& method, const QString& path, const QByteArray& timestamp, const QByteArray& signature,
                  const QByteArray& token = QByteArray(), const QByteArray& body = QByteArray());
    // The path is signed with its leading "/" and without a query string; raw() takes the same
    // path without the slash.
    QByteArray sign(const QByteArray& timestamp, const QByteArray& path, const QByteArray& token) const;
    // A signed API call (path without the leading "/") to the server at m_base.
    RawAnswer call(const QByteArray& method, const QString& path, const QByteArray& token = {}, const Json& body = nullptr);
    // Gives the session token, or an empty array when the sign-in was refused, so tests use it
    // both to get a session and to prove that a password no longer works.
    QByteArray signIn(const QString& account, const QString& password);
    // A failed check in here returns from this helper but not from the calling test, which then
    // goes on to its own checks.
    void signInDemo(bool remember);

    // Created once for the whole run, unlike the server; init() empties its secrets so that a
    // stored token does not reach the next test.
    std::unique_ptr<test::TestEnv> m_env;
    // Replaced by init() before each test. Tests about restarts put a server with a data folder
    // here instead, and may leave it empty, which cleanup() accepts.
    std::unique_ptr<DevServer> m_server;
    // Records the toasts the client shows, so tests can check both the text of an error and that
    // nothing was shown.
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    QNetworkAccessManager m_nam;
    QString m_base; // the server raw() and call() speak to
};

// The session restore reports through a callback, so this waits for it before the first test; a
// restore still running could otherwise change the session state a test is checking.
void TstDevServer::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    bool restored = false;
    AuthService::restoreSession([&] { restored = true; });
    QTRY_VERIFY(restored);
}

void TstDevServer::cleanupTestCase()
{
    // The presenter is taken out before the environment goes, the reverse of the order in which
    // they were set up.
    test::RecordingPresenter::uninstall();
    m_env.reset();
}

// Builds the server first, since the client needs its address, then clears what the previous test
// left in the presenter, the session, the secret store and the client before pointing the client
// at the new server.
void TstDevServer::init()
{
    DevServer::Options o = DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<DevServer>(o);
    // Port 0 lets the system choose a free port, so baseUrl() is read after this call.
    QVERIFY(m_server->listen(0));
    m_presenter = test::RecordingPresenter::install();
    AuthService::resetForTests();
    m_env->secrets().values.clear();
    ApiClient::instance().resetForTests();
    ApiClient::setBaseUrl(m_server->baseUrl());
    // Installed after the session and client resets, so neither can undo it. The test with the
    // Unauthorized fault relies on the sign-in that follows a 401.
    AuthService::installReLoginCallback();
    m_base = m_server->baseUrl();
}

// The server goes first and the client is reset after it. For a test that has already dropped its
// server the first step does nothing.
void TstDevServer::cleanup()
{
    m_server.reset();
    ApiClient::instance().resetForTests();
}

// The signature is the HMAC-SHA256, in lower-case hex, of fingerprint|timestamp|path|token under
// the current signing key. With no token the last bar stays, so the message for a signed-out call
// at second 1000 ends in "|1000|/app/config|". Neither the method nor the body is part of it.
QByteArray TstDevServer::sign(const QByteArray& timestamp, const QByteArray& path, const QByteArray& token) const
{
    const QByteArray message = signingFingerprint().toUtf8() + '|' + timestamp + '|' + path + '|' + token;
    return QMessageAuthenticationCode::hash(message, SecuritySettings::current().signingKey, QCryptographicHash::Sha256).toHex();
}

// Sends one request and waits in an event loop for up to 5 seconds. It performs no checks itself,
// so a timeout or a refusal reaches the caller as a RawAnswer to compare.
RawAnswer TstDevServer::raw(const QByteArray& method, const QString& path, const QByteArray& timestamp,
                            const QByteArray& signature, const QByteArray& token, const QByteArray& body)
{
    QNetworkRequest req(QUrl(m_base + path));
    // Skipping the header, instead of sending it empty, is what produces the "missing-headers"
    // case; calls to dev/ paths use the same way to go unsigned.
    if (!timestamp.isEmpty())
        req.setRawHeader("X-Client-Timestamp", timestamp);
    if (!signature.isEmpty())
        req.setRawHeader("X-Client-Signature", signature);
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token);
    if (!body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A custom request takes the verb as bytes and can carry a body with it, which the DELETE of a
    // portfolio position needs.
    QNetworkReply* reply = m_nam.sendCustomRequest(req, method, body);
    // The spy is attached after sending, which loses nothing: the reply finishes from the event
    // loop, and that runs again in wait().
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(5000);
    RawAnswer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = json::parse(reply->readAll()).value_or(Json());
    a.date = reply->rawHeader("date");
    // The reply is freed by the event loop later; its status, body and date have been copied out
    // by now.
    reply->deleteLater();
    return a;
}

RawAnswer TstDevServer::call(const QByteArray& method, const QString& path, const QByteArray& token, const Json& body)
{
    // The signature is made with the present time, so call() suits tests about a route's own
    // behaviour; tests of the signature check itself use raw() with values of their own.
    const QByteArray ts = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    // Cuts the query off before signing: "app/portfolio/list?status=closed" is signed as
    // "/app/portfolio/list", while the full path is what gets sent.
    const QByteArray signedPath = '/' + path.section(QLatin1Char('?'), 0, 0).toUtf8();
    // A null body means no body and no content type. An empty JSON object is not null and is sent
    // as "{}".
    return raw(method, path, ts, sign(ts, signedPath, token), token, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
}

QByteArray TstDevServer::signIn(const QString& account, const QString& password)
{
    // The account may be a phone number or an e-mail address; the tests sign in with both through
    // this one field.
    const RawAnswer a = call("POST", QStringLiteral("app/user/login"), {},
                             Json{{"account", account.toStdString()}, {"password", password.toStdString()}});
    // A refusal has no token under "data", and the reader then falls back to an empty string.
    return QByteArray::fromStdString(JsonReader(a.body).reader("data").stringOr("token").toStdString());
}

// Each row names a way to alter a correct request, the HTTP status expected and a part of the
// message. Only a part is compared, so the rest of the server's wording may change.
void TstDevServer::signatureChecked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("correct") << "correct" << 200 << "success";
    QTest::newRow("wrong-signature") << "wrong" << 403 << "Invalid signature";
    // The signature is well formed and made with the right key, but for /app/user/info, so it must
    // not open /app/config.
    QTest::newRow("signed-other-path") << "other-path" << 403 << "Invalid signature";
    QTest::newRow("missing-headers") << "missing" << 403 << "Missing signature";
    QTest::newRow("old-timestamp") << "old" << 403 << "Timestamp";
    // The path is sent as app/config?v=1 with the signature made for /app/config, and must pass:
    // the server has to drop the query before it checks.
    QTest::newRow("query-not-signed") << "query" << 200 << "success";
}

void TstDevServer::signatureChecked()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, messagePart);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QByteArray ts = QByteArray::number(now);
    // The values prepared here form the correct request; each kind below changes one aspect of it,
    // and "correct" changes nothing.
    QByteArray sig = sign(ts, "/app/config", "");
    QString path = QStringLiteral("app/config");
    // Swaps one hex digit for another, so length and alphabet stay valid and the refusal can come
    // only from the value.
    if (kind == QLatin1String("wrong"))
        sig[0] = sig[0] == 'a' ? 'b' : 'a';
    else if (kind == QLatin1String("other-path"))
        sig = sign(ts, "/app/user/info", "");
    else if (kind == QLatin1String("missing"))
        ts.clear(), sig.clear();
    else if (kind == QLatin1String("old")) {
        // Fifteen minutes back. The signature is made again for this old time, so the age is the
        // one thing wrong and the message must speak of the timestamp, not the signature.
        ts = QByteArray::number(now - 900);
        sig = sign(ts, "/app/config", "");
    } else if (kind == QLatin1String("query"))
        path += QStringLiteral("?v=1");

    const RawAnswer a = raw("GET", path, ts, sig);
    QCOMPARE(a.status, status);
    // Always the envelope and a date.
    QVERIFY(a.body.is_object());
    const JsonReader r(a.body);
    // The envelope's code is 0 for success and otherwise repeats the HTTP status, here 403. A
    // missing code reads as -1 and fails in both cases.
    QCOMPARE(r.integerOr("code", -1), qint64(status == 200 ? 0 : status));
    QVERIFY2(r.stringOr("msg").contains(messagePart), qPrintable(r.stringOr("msg")));
    QVERIFY(!a.date.isEmpty());
    // Compares the served version with the document built in this process, which shows that the
    // route delivers the configuration and not just an empty success.
    if (status == 200)
        QCOMPARE(r.reader("data").stringOr("config_version"),
                 json::qs(dev::appConfigDocument()["config_version"].get<std::string>()));
}

void TstDevServer::unknownPathIsEnvelope404()
{
    // The request is signed correctly for the unknown path, so it gets past the signature check
    // and the 404 comes from the path itself.
    const QByteArray ts = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    const RawAnswer a = raw("GET", QStringLiteral("app/nowhere"), ts, sign(ts, "/app/nowhere", ""));
    QCOMPARE(a.status, 404);
    QCOMPARE(JsonReader(a.body).integerOr("code", 0), qint64(404));
    QVERIFY(!a.date.isEmpty());

    // Through the client: a 404 error with the server's message.
    std::optional<ApiError> error;
    ApiRequestOptions o;
    // The handler writes into a local of this test, which stays alive because the test waits for
    // it below.
    o.onError = [&](const ApiError& e) { error = e; };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/nowhere"), o);
    QTRY_VERIFY(error);
    QCOMPARE(error->code, qint64(404));
    QVERIFY(error->message.contains(QStringLiteral("app/nowhere")));
}

// Signs in through the app's own service, so the session lands in AuthService and the following
// client requests carry it; signIn() gives a bare token and leaves that state alone.
void TstDevServer::signInDemo(bool remember)
{
    // The outer optional tells that the callback came, the inner one whether a token was granted.
    // One level could not tell a refusal from an answer still on its way.
    std::optional<std::optional<QString>> result;
    AuthService::loginWithPassword(DevUsers::demoPhone(), DevUsers::demoPassword(), remember,
                                   [&](std::optional<QString> t) { result = t; });
    QTRY_VERIFY_WITH_TIMEOUT(result, 10000);
    QVERIFY(result->has_value());
}

void TstDevServer::passwordLoginAndUserInfoThroughClient()
{
    signInDemo(true);
    QVERIFY(!AuthService::token().isEmpty());
    // currentUser() is already filled when the sign-in reports, so the fields below are read
    // without another wait.
    QVERIFY(AuthService::currentUser());
    QCOMPARE(AuthService::currentUser()->email, DevUsers::demoEmail());
    QCOMPARE(AuthService::currentUser()->nickname, QStringLiteral("演示用户"));
    QVERIFY(AuthService::currentUser()->hasPassword);
    QVERIFY(m_presenter->toasts().isEmpty());
}

void TstDevServer::wrongPasswordIsEnvelopeError()
{
    // Here the outer optional must be set and the inner one empty: the sign-in has to report its
    // refusal and not just stay silent.
    std::optional<std::optional<QString>> result;
    AuthService::loginWithPassword(DevUsers::demoPhone(), QStringLiteral("wrong"), false,
                                   [&](std::optional<QString> t) { result = t; });
    QTRY_VERIFY_WITH_TIMEOUT(result, 10000);
    QVERIFY(!result->has_value());
    QCOMPARE(AuthService::token(), QString());
    // Compares the whole list, so a second toast for the same refusal would fail as well. The
    // client puts the envelope's code in brackets before the server's message.
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[1001] 账号或密码错误")});
}

// Walks a new account through code, refusal, registration and the session that follows, all
// through the client.
void TstDevServer::registerWithMailedCode()
{
    const QString email = QStringLiteral("new.user@example.com");
    std::optional<bool> sent;
    AuthService::sendEmailCode(email, QStringLiteral("register"), QString(), [&](bool ok) { sent = ok; });
    QTRY_VERIFY(sent);
    QVERIFY(*sent);
    QVERIFY(m_presenter->toasts().contains(QStringLiteral("验证码已发送，若未收到请检查垃圾箱")));
    // No mail is read: the code comes straight from the server's user records, where the send
    // request left it.
    const QString code = m_server->users().lastEmailCode(email);
    QCOMPARE(code.size(), 6);

    // A wrong code is refused with the server's message.
    std::optional<bool> registered;
    // Uses 000000 as the wrong code unless that happens to be the real one, in which case 111111
    // takes its place. The refusal must leave the real code usable, since the second attempt sends
    // it.
    AuthService::registerAccount(QStringLiteral("000000") == code ? QStringLiteral("111111") : QStringLiteral("000000"), email,
                                 QStringLiteral("secret-pw"), QString(), [&](bool ok) { registered = ok; });
    QTRY_VERIFY(registered);
    QVERIFY(!*registered);
    // The refused attempt has to clear the in-progress state, or the next attempt would start with
    // a sign-in still marked as running.
    QVERIFY(!AuthService::loginInProgress());

    // Emptied so that the wait below sees the second callback and not the value left by the first.
    registered.reset();
    AuthService::registerAccount(code, email, QStringLiteral("secret-pw"), QString(), [&](bool ok) { registered = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(registered, 10000);
    QVERIFY(*registered);
    // Registering also signs the new account in; no separate sign-in is made here.
    QVERIFY(!AuthService::token().isEmpty());
    QCOMPARE(AuthService::currentUser()->email, email);
    QVERIFY(!AuthService::loginInProgress());
    // Registration remembers the password, labelled with the e-mail.
    std::optional<RememberedLogin> remembered;
    // A flag of its own marks the callback, because the value it brings may itself be empty.
    bool read = false;
    AuthService::readRememberedLogin([&](std::optional<RememberedLogin> r) {
        remembered = r;
        read = true;
    });
    QTRY_VERIFY(read);
    QVERIFY(remembered);
    QCOMPARE(remembered->account, email);
}

// One refused answer must be repaired without the caller noticing: the client signs in again and
// the fetch still completes.
void TstDevServer::unauthorizedFaultRecoversBySignIn()
{
    // Signs in with remember set, so there is a stored login for the second sign-in;
    // newTokenHandedOut(), which needs none, passes false.
    signInDemo(true);
    const QString first = AuthService::token();
    // The count of 1 spends the fault on one request, so what the client sends afterwards is
    // answered normally.
    m_server->addFault(DevServer::Fault::Unauthorized, 1);
    bool fetched = false;
    AuthService::fetchUserInfo([&] { fetched = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fetched, 10000);
    QVERIFY(!AuthService::token().isEmpty());
    // A different token proves that a new session was opened; the old one being accepted again
    // would leave it unchanged.
    QVERIFY(AuthService::token() != first);
    QVERIFY(AuthService::currentUser());
    QCOMPARE(AuthService::currentUser()->phone, DevUsers::demoPhone());
}

void TstDevServer::skewedServerClockIsAdopted()
{
    // Moves the server's clock 600 seconds, so the client must learn the difference from the
    // server and still get its answer.
    m_server->setClockSkewSeconds(600);
    std::optional<Json> data;
    ApiRequestOptions o;
    o.onSuccess = [&](const Json& d) { data = d; };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/config"), o);
    QTRY_VERIFY_WITH_TIMEOUT(data, 10000);
    const qint64 offset = ApiClient::instance().signing().clockOffsetSeconds();
    // The offset is counted in whole seconds on both sides and the request takes time, so a small
    // band around 600 is accepted: 598 to 601.
    QVERIFY2(offset >= 598 && offset <= 601, qPrintable(QString::number(offset)));
}

// The refusal is set for one answer. The client has to repeat the request by itself; no error
// handler is given, so giving up would show as a timeout here, and a toast would show that the
// user was bothered.
void TstDevServer::tooManyRequestsIsRepeated()
{
    m_server->addFault(DevServer::Fault::TooManyRequests, 1);
    std::optional<Json> data;
    ApiRequestOptions o;
    o.onSuccess = [&](const Json& d) { data = d; };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/config"), o);
    QTRY_VERIFY_WITH_TIMEOUT(data, 10000);
    QVERIFY(m_presenter->toasts().isEmpty());
}

// The server may hand out a fresh token along with an ordinary answer; the client must use it from
// then on and also store it.
void TstDevServer::newTokenHandedOut()
{
    signInDemo(false);
    const QString first = AuthService::token();
    m_server->addFault(DevServer::Fault::NewToken, 1);
    bool fetched = false;
    AuthService::fetchUserInfo([&] { fetched = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fetched, 10000);
    QVERIFY(AuthService::token() != first);
    // Polled, as the write to the secret store may land after the fetch has reported. The stored
    // value must equal the one in memory, or a later start would use the old token.
    QTRY_COMPARE(m_env->secrets().values.value(QStringLiteral("token")), AuthService::token());
}

// Two servers with the same seed are asked the same things in the same order, first a token and
// then a code. A change in that order on one side could make the values differ although the seed
// is the same. Neither server needs to listen for this.
void TstDevServer::sameSeedSameData()
{
    DevServer::Options o = DevServer::defaultOptions();
    o.seed = 7;
    DevServer a(o), b(o);
    QCOMPARE(a.users().issueToken(1), b.users().issueToken(1));
    QCOMPARE(a.users().issueEmailCode(QStringLiteral("x@y.z"), QStringLiteral("bind")),
             b.users().issueEmailCode(QStringLiteral("x@y.z"), QStringLiteral("bind")));
}

void TstDevServer::sectorCatalogueHasTheUniverseBoards()
{
    // Through the client and the app's own catalogue service, as the sector search uses it.
    SectorCatalogService service;
    std::optional<QList<SectorEntry>> boards;
    service.getSectors(false, this, [&](const QList<SectorEntry>& l) { boards = l; });
    QTRY_VERIFY_WITH_TIMEOUT(boards.has_value(), 10000);
    QVERIFY(boards->size() >= 10);
    // Collects the symbols to compare their number with the number of boards: a symbol used twice
    // makes the set smaller than the list.
    QSet<QString> symbols;
    int industries = 0;
    for (const SectorEntry& b : *boards) {
        QVERIFY(!b.themeName.isEmpty());
        symbols.insert(b.themeSymbol);
        // Adds 1 for a board of level "parent" and 0 otherwise, so the check below asks for at
        // least one such board.
        industries += b.level == QLatin1String("parent");
    }
    QCOMPARE(symbols.size(), boards->size());
    QVERIFY(industries > 0);
    // Takes the search word from the catalogue itself, so the check does not depend on particular
    // board names.
    QVERIFY(!service.searchSectors(boards->first().themeName, 5).isEmpty());
}

// The rows with code 0 replace the set of strategies; the two refused rows must leave the three
// starter strategies as they were.
void TstDevServer::strategySeedRoute_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");  // of the envelope: 0 for success
    QTest::addColumn<int>("count"); // the demo account's strategies afterwards
    QTest::newRow("none") << QByteArray(R"({"set":"none"})") << 0 << 0;
    QTest::newRow("one") << QByteArray(R"({"set":"one"})") << 0 << 1;
    QTest::newRow("starter by default") << QByteArray("{}") << 0 << 3;
    QTest::newRow("varied") << QByteArray(R"({"set":"varied"})") << 0 << 9;
    QTest::newRow("many") << QByteArray(R"({"set":"many"})") << 0 << 500;
    QTest::newRow("unknown set") << QByteArray(R"({"set":"all"})") << 400 << 3;
    // The phone belongs to no account, and the body asks for "none". A count still at 3 shows that
    // the demo account was not emptied in its place.
    QTest::newRow("unknown account") << QByteArray(R"({"phone":"13900000000","set":"none"})") << 404 << 3;
}

// The control path that gives one account a known set of strategies (unsigned, like every dev/ path).
void TstDevServer::strategySeedRoute()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(int, count);
    const qint64 demo = m_server->users().ensureDemo().id;
    // Every row begins from the three starter strategies. That makes "none" a real removal, from 3
    // to 0, and lets the refused rows show that nothing changed.
    QVERIFY(m_server->strategies().seed(demo, QStringLiteral("starter")));
    const RawAnswer a = raw("POST", QStringLiteral("dev/strategies/seed"), {}, {}, {}, body);
    // The HTTP status is 200 even for the refused rows; the refusal is told by the envelope's
    // code, checked next.
    QCOMPARE(a.status, 200);
    QCOMPARE(int(jsonInteger(a.body, "code", 0)), code);
    if (code == 0)
        QCOMPARE(int(jsonInteger(a.body["data"], "count", -1)), count);
    // Reads the strategies from the server object and not from the answer, so a count that was
    // reported but not stored would fail.
    QCOMPARE(int(m_server->strategies().list(demo, false).size()), count);
}

// strategy/scan through the client: hits from the scope pool, the same for the same strategy and
// inputs, another list once the buy rule changed, the scan size, and an unknown strategy refused.
void TstDevServer::strategyScanFollowsPoolAndBuyRule()
{
    signInDemo(false);
    const qint64 demo = m_server->users().ensureDemo().id;
    QVERIFY(m_server->strategies().seed(demo, QStringLiteral("starter")));
    // A copy of the first starter strategy. It is changed and written back further down, and its
    // sid stays the same, so the later scans differ in the rule and not in the id.
    Json stored = m_server->strategies().list(demo, false).first();
    const qint64 sid = stored["sid"].get<qint64>();
    // Runs one scan and waits for it. Date and period are fixed, so between calls only the
    // strategy and the scope vary. The result is empty both for a refusal and for a scan that gave
    // no answer within 8 seconds.
    const auto scan = [&](qint64 id, const QString& scope) {
        std::optional<std::optional<Json>> got;
        StrategyService().scanMarket(QStringLiteral("2025-12-12"), QStringLiteral("101"), id, this,
                                     [&](std::optional<Json> d) { got = std::move(d); }, scope);
        // QTRY_VERIFY_WITH_TIMEOUT leaves with a plain return, which a lambda that returns a value
        // cannot contain, so the wait sits in a small void lambda of its own. After a timeout the
        // outer lambda goes on and returns an empty result.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 8000); }();
        return got.value_or(std::nullopt);
    };
    // Keeps the order of the answer, so comparing two lists also compares their ranking.
    const auto codes = [](const Json& answer) {
        QStringList out;
        for (const Json& h : answer["list"])
            out << QString::fromStdString(h["code"].get<std::string>());
        return out;
    };
    // Maps each code to its industry. Funds and indices are told apart from stocks by the
    // industries "ETF" and "指数"; a security without an industry gets an empty string.
    QHash<QString, QString> industries;
    for (const DevStock& s : devStockUniverse().stocks)
        industries.insert(s.code, s.industry.value_or(QString()));

    const std::optional<Json> first = scan(sid, QStringLiteral("stock"));
    QVERIFY(first);
    const QStringList stocks = codes(*first);
    QVERIFY(stocks.size() >= 8 && stocks.size() <= 40);
    for (const QString& c : stocks)
        QVERIFY2(industries.value(c) != QLatin1String("ETF") && industries.value(c) != QLatin1String("指数"), qPrintable(c));
    // The same strategy, scope, date and period must give the same codes in the same order, which
    // rules out a list drawn afresh for each scan.
    QCOMPARE(codes(*scan(sid, QStringLiteral("stock"))), stocks);
    const std::optional<Json> funds = scan(sid, QStringLiteral("etf"));
    QVERIFY(funds && !codes(*funds).isEmpty());
    for (const QString& c : codes(*funds))
        QCOMPARE(industries.value(c), QStringLiteral("ETF"));

    // Changes the buy rule and nothing else, so a different list below can be put down to the
    // rule.
    stored["buyExpr"] = "MA5 > MA60";
    QVERIFY(m_server->strategies().update(demo, stored));
    QVERIFY(codes(*scan(sid, QStringLiteral("stock"))) != stocks);

    // Fixes the number of hits at 3, below the 8 that an ordinary scan is expected to reach, so
    // the setting has a visible effect.
    setDevScanSize(*m_server, 3);
    QCOMPARE(codes(*scan(sid, QStringLiteral("stock"))).size(), 3);
    setDevScanSize(*m_server, std::nullopt);

    // No strategy has this id; the client must report the refusal as an empty result.
    QVERIFY(!scan(999999, QStringLiteral("stock")));
}

// Everything a user made outlives the server: a second server on the same data folder knows the
// account, its session, its strategy and its watchlist group; a revoked session stays revoked;
// the demo account keeps what was changed in its watchlist instead of getting its first one again.
// Devices are kept per user and token; a test push needs the token registered for that user.
void TstDevServer::deviceRoutesPerUserAndToken()
{
    const QByteArray demo = signIn(DevUsers::demoPhone(), DevUsers::demoPassword());
    // A second account with a token issued directly, used to show that devices do not cross from
    // one user to another.
    DevUser& other = m_server->users().create(QStringLiteral("13900002222"), QString(), QStringLiteral("secret-2"));
    const QByteArray otherToken = m_server->users().issueToken(other.id).toUtf8();
    // A complete registration. The refused variants below are copies with one field removed or one
    // of the wrong type, so each refusal has a single cause.
    Json device{{"deviceToken", "abc123"}, {"platform", "macos"}, {"bundleId", "com.qelmora.zentraDesk"}, {"deviceName", "macOS"},
                {"appVersion", "1.0.0"}, {"environment", "prod"}, {"lang", "zh-Hant"}};
    // Reads the envelope's code; -1 stands for an answer without one and matches none of the
    // expected values.
    const auto code = [](const RawAnswer& a) { return JsonReader(a.body).integerOr("code", -1); };

    Json missing = device;
    missing.erase("lang");
    QCOMPARE(code(call("POST", QStringLiteral("app/user/device/register"), demo, missing)), qint64(400));
    Json numeric = device;
    // A number where text is expected must be refused, not converted.
    numeric["appVersion"] = 1;
    QCOMPARE(code(call("POST", QStringLiteral("app/user/device/register"), demo, numeric)), qint64(400));
    // Without a session the HTTP status itself is 401, so this compares the status and not the
    // envelope's code.
    QCOMPARE(call("POST", QStringLiteral("app/user/device/register"), {}, device).status, 401);
    // Asked before the first accepted registration: the 404 shows that the refused ones above
    // stored nothing.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/device/test"), demo, Json{{"deviceToken", "abc123"}})), qint64(404));

    QCOMPARE(code(call("POST", QStringLiteral("app/user/device/register"), demo, device)), qint64(0));
    QCOMPARE(code(call("POST", QStringLiteral("app/user/device/test"), demo, Json{{"deviceToken", "abc123"}})), qint64(0));
    // Another account cannot test that device.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/device/test"), otherToken, Json{{"deviceToken", "abc123"}})), qint64(404));

    const RawAnswer listed = raw("GET", QStringLiteral("dev/devices"), {}, {});
    QCOMPARE(listed.status, 200);
    const Json& rows = listed.body["data"];
    // One row, although three registrations were refused before the accepted one.
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value("phone", std::string()), DevUsers::demoPhone().toStdString());
    QCOMPARE(rows[0].value("lang", std::string()), std::string("zh-Hant"));
    // Of the three test pushes asked for so far, one was accepted; the two answered with 404 must
    // not be counted.
    QCOMPARE(rows[0].value("testsSent", 0), 1);

    QCOMPARE(code(call("POST", QStringLiteral("app/user/device/unregister"), demo, Json{{"deviceToken", "abc123"}})), qint64(0));
    QCOMPARE(raw("GET", QStringLiteral("dev/devices"), {}, {}).body["data"].size(), size_t(0));
    // Once unregistered, the token is as unknown as it was before registration, even to its former
    // owner.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/device/test"), demo, Json{{"deviceToken", "abc123"}})), qint64(404));
}

// Binding, setting, changing and resetting passwords: each proof checked, every refusal an
// envelope the client shows, and a reset that needs no session.
void TstDevServer::accountSecurityRoutes()
{
    const auto code = [](const RawAnswer& a) { return JsonReader(a.body).integerOr("code", -1); };
    const QByteArray demo = signIn(DevUsers::demoPhone(), DevUsers::demoPassword());
    // Starts with neither an e-mail nor a password, so the steps below can go through binding an
    // address and then setting a first password.
    DevUser& other = m_server->users().create(QStringLiteral("13900002222"), QString(), QString());
    const QByteArray otherToken = m_server->users().issueToken(other.id).toUtf8();
    // The code sent, or nothing when the send was refused (the call using it then fails).
    const auto mail = [&](const QString& email, const char* purpose) -> std::string {
        // Sending a code needs no session. The purpose goes along with the address, and the code
        // is later good for that purpose alone.
        if (code(call("POST", QStringLiteral("app/user/email/send-code"), {}, Json{{"email", email.toStdString()}, {"purpose", purpose}})) != 0)
            return {};
        return m_server->users().lastEmailCode(email).toStdString();
    };

    QCOMPARE(call("POST", QStringLiteral("app/user/email/bind"), {}, Json{{"email", "a@tavo.dev"}, {"code", "1"}}).status, 401);
    // The demo account's address is its own; a code for "bind" is not one for "register".
    const std::string registerCode = mail(QStringLiteral("taken@tavo.dev"), "register");
    // The code is genuine and belongs to this address, but it was sent for "register"; binding
    // must refuse it.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/email/bind"), otherToken,
                       Json{{"email", "taken@tavo.dev"}, {"code", registerCode}})),
             qint64(400));
    // The capital letters must make no difference: the address is still the demo account's, and
    // the answer is 409 for an address in use.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/email/bind"), otherToken,
                       Json{{"email", "DEMO@tavo.dev"}, {"code", mail(QStringLiteral("demo@tavo.dev"), "bind")}})),
             qint64(409));
    // No password and no e-mail: a first password waits for the e-mail.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/password"), otherToken, Json{{"newPassword", "first66"}})), qint64(400));
    QCOMPARE(code(call("POST", QStringLiteral("app/user/email/bind"), otherToken,
                       Json{{"email", "other@tavo.dev"}, {"code", mail(QStringLiteral("other@tavo.dev"), "bind")}})),
             qint64(0));
    // With the e-mail bound, the length decides: "first" has 5 characters and is refused,
    // "first66" has 7 and is accepted.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/password"), otherToken, Json{{"newPassword", "first"}})), qint64(400));
    QCOMPARE(code(call("POST", QStringLiteral("app/user/password"), otherToken, Json{{"newPassword", "first66"}})), qint64(0));
    // The newly bound address works as an account name together with the password just set.
    QVERIFY(!signIn(QStringLiteral("other@tavo.dev"), QStringLiteral("first66")).isEmpty());

    // A change needs a proof, and the right one.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/password"), demo, Json{{"newPassword", "change66"}})), qint64(400));
    QCOMPARE(code(call("POST", QStringLiteral("app/user/password"), demo, Json{{"oldPassword", "wrong"}, {"newPassword", "change66"}})),
             qint64(400));
    // No code for "change_pwd" has been sent yet in this test, so there is nothing this one could
    // match.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/password"), demo, Json{{"newPassword", "change66"}, {"emailCode", "000000"}})),
             qint64(400));
    // A mailed code stands in for the old password: either proof is enough for a change.
    QCOMPARE(code(call("POST", QStringLiteral("app/user/password"), demo,
                       Json{{"newPassword", "change66"}, {"emailCode", mail(DevUsers::demoEmail(), "change_pwd")}})),
             qint64(0));
    // The old password must stop working once the change is accepted.
    QVERIFY(signIn(DevUsers::demoPhone(), DevUsers::demoPassword()).isEmpty());

    // A reset needs no session; a phone given must be the account's, and the code stays usable
    // after that refusal.
    const std::string resetCode = mail(DevUsers::demoEmail(), "reset_pwd");
    // The code and address are right, but the phone is that of the other account, so the first
    // attempt below must fail on the phone.
    Json reset{{"email", DevUsers::demoEmail().toStdString()}, {"code", resetCode}, {"newPassword", "reset66"}, {"phone", "13900002222"}};
    QCOMPARE(code(call("POST", QStringLiteral("app/user/reset-password"), {}, reset)), qint64(400));
    // An address without an account gives 404, apart from the 400 for details that do not fit.
    reset["email"] = "nobody@tavo.dev";
    QCOMPARE(code(call("POST", QStringLiteral("app/user/reset-password"), {}, reset)), qint64(404));
    // Puts the right address and phone back. The code is the one already sent with two refused
    // attempts, so success shows that refusals do not use it up.
    reset["email"] = DevUsers::demoEmail().toStdString();
    reset["phone"] = DevUsers::demoPhone().toStdString();
    QCOMPARE(code(call("POST", QStringLiteral("app/user/reset-password"), {}, reset)), qint64(0));
    QCOMPARE(code(call("POST", QStringLiteral("app/user/reset-password"), {}, reset)), qint64(400)); // used up
    QVERIFY(!signIn(DevUsers::demoEmail(), QStringLiteral("reset66")).isEmpty());
}

// A deleted account, its data and its sessions go; the demo account is made anew at the next start.
void TstDevServer::deletedDemoReturnsAtTheNextStart()
{
    // The folder belongs to this test and is removed when it goes out of scope, so the server must
    // be gone by then.
    QTemporaryDir home;
    DevServer::Options o = DevServer::defaultOptions();
    o.logRequests = false;
    // With a data folder the server keeps its state on disk; the same options are used for the
    // second start, which is what makes it a restart and not a new server.
    o.dataDir = home.filePath(QStringLiteral("data/Tavo/devserver"));
    m_server = std::make_unique<DevServer>(o);
    QVERIFY(m_server->listen(0));
    m_base = m_server->baseUrl();
    const QByteArray demo = signIn(DevUsers::demoPhone(), DevUsers::demoPassword());
    // Noted while the account still exists, to look for leftovers and to compare with the new
    // account's id later.
    const qint64 oldId = m_server->users().findByAccount(DevUsers::demoPhone())->id;
    QCOMPARE(call("POST", QStringLiteral("app/user/delete"), {}).status, 401);
    QCOMPARE(JsonReader(call("POST", QStringLiteral("app/user/delete"), demo).body).integerOr("code", -1), qint64(0));
    // The token was valid until the deletion, so this 401 shows that the session went with the
    // account.
    QCOMPARE(call("GET", QStringLiteral("app/user/info"), demo).status, 401);
    // The demo account is not made again while the server runs, so its usual password must fail
    // here.
    QVERIFY(signIn(DevUsers::demoPhone(), DevUsers::demoPassword()).isEmpty());
    QVERIFY(m_server->store().documents(oldId, QStringLiteral("reminder")).isEmpty());

    // The old server is dropped before the new one is built. A plain assignment would construct
    // the second server while the first still had the folder in use.
    m_server.reset();
    m_server = std::make_unique<DevServer>(o);
    QVERIFY(m_server->listen(0));
    m_base = m_server->baseUrl();
    const QByteArray again = signIn(DevUsers::demoPhone(), DevUsers::demoPassword());
    QVERIFY(!again.isEmpty());
    const Json info = call("GET", QStringLiteral("app/user/info"), again).body["data"];
    // The new demo account has the same phone but another id, so nothing kept under the old id can
    // become its own.
    QVERIFY(info["id"].get<qint64>() != oldId);
    // Its picture is served here.
    QVERIFY(QString::fromStdString(info["avatarUrl"].get<std::string>()).startsWith(m_base));
    // The new account gets the full first watchlist of 11; keptAcrossRestart() starts from the
    // same number.
    QCOMPARE(call("POST", QStringLiteral("app/favorite/list"), again).body["data"].size(), size_t(11));
    m_server.reset();
}

// Recomputes the pool's statistics from the listed positions and compares them with those the
// server sends, then checks the filter, the wrong-type fault and an empty pool.
void TstDevServer::portfolioDemoPoolAndStatistics()
{
    const QByteArray demo = signIn(DevUsers::demoPhone(), DevUsers::demoPassword());
    const RawAnswer listed = call("GET", QStringLiteral("app/portfolio/list"), demo);
    QCOMPARE(listed.status, 200);
    const Json& data = listed.body["data"];
    const Json& items = data["items"];
    QCOMPARE(items.size(), size_t(6));
    QCOMPARE(data["total_positions"], Json(6));
    QCOMPARE(data["holding_count"], Json(4));
    QCOMPARE(data["closed_count"], Json(2));
    // Counted over all six positions, open and closed alike. A return of exactly 0 is neither a
    // win nor a loss.
    int wins = 0, losses = 0, tpExits = 0, slExits = 0;
    double sum = 0;
    for (const Json& p : items) {
        const double rate = p["profit_rate"].get<double>();
        wins += rate > 0;
        losses += rate < 0;
        sum += rate;
        QVERIFY(p["current_price"].get<double>() > 0);
        if (p["status"] == Json("closed")) {
            const double cost = p["cost_price"].get<double>();
            const double close = p["close_price"].get<double>();
            QVERIFY(p["hold_days"].get<int>() > 0);
            // Each left at its line, which the bars since the entry reached (and not the other).
            if (p["tp_hit"] == Json(true)) {
                ++tpExits;
                QVERIFY(p["sl_hit"] == Json(false));
                // The exit price must lie on the profit line: a cost of 100 with target_tp 12
                // gives 112. The tolerance of 0.01 leaves room for rounding to the cent.
                QVERIFY(std::fabs(close - cost * (1 + p["target_tp"].get<double>() / 100)) < 0.01);
            } else {
                QVERIFY(p["sl_hit"] == Json(true));
                ++slExits;
                // target_sl is a signed percentage and is added like the profit target: a cost of
                // 100 with -4 gives 96.
                QVERIFY(std::fabs(close - cost * (1 + p["target_sl"].get<double>() / 100)) < 0.01);
            }
        }
    }
    QCOMPARE(tpExits, 1);
    QCOMPARE(slExits, 1);
    QCOMPARE(data["win_count"], Json(wins));
    QCOMPARE(data["loss_count"], Json(losses));
    // A percentage of the whole pool, not of the closed positions: 3 wins out of 6 would be 50.
    // The average return below is divided by the same 6.
    QVERIFY(std::fabs(data["win_rate"].get<double>() - wins * 100.0 / 6) < 0.01);
    QVERIFY(std::fabs(data["avg_profit_rate"].get<double>() - sum / 6) < 0.01);

    // A status keeps the statistics of the whole pool and lists only its positions.
    const Json closed = call("GET", QStringLiteral("app/portfolio/list?status=closed"), demo).body["data"];
    // The filter shortens the list to the two closed positions, while total_positions still says
    // 6.
    QCOMPARE(closed["items"].size(), size_t(2));
    QCOMPARE(closed["total_positions"], Json(6));
    // wrong-type: one price as text.
    m_server->addFault(DevServer::Fault::WrongType, 1, 0, QStringLiteral("app/portfolio/list"));
    QVERIFY(call("GET", QStringLiteral("app/portfolio/list"), demo).body["data"]["items"][0]["current_price"].is_string());
    // A new account starts with none.
    DevUser& other = m_server->users().create(QStringLiteral("13900003333"), QString(), QStringLiteral("secret-3"));
    const Json empty = call("GET", QStringLiteral("app/portfolio/list"), m_server->users().issueToken(other.id).toUtf8()).body["data"];
    QCOMPARE(empty["items"], Json::array());
    // With no positions the rate is 0.0 and not the result of a division by zero.
    QCOMPARE(empty["win_rate"], Json(0.0));
    QCOMPARE(call("GET", QStringLiteral("app/portfolio/list")).status, 401);
}

// Follows one position through create, update, close and delete, with the refusals around each
// step. The account is new, so its list holds that position alone and index 0 can be read
// directly.
void TstDevServer::portfolioChangesAndRefusals()
{
    DevUser& user = m_server->users().create(QStringLiteral("13900004444"), QString(), QStringLiteral("secret-4"));
    const QByteArray token = m_server->users().issueToken(user.id).toUtf8();
    const auto code = [](const RawAnswer& a) { return JsonReader(a.body).integerOr("code", -1); };
    const QString create = QStringLiteral("app/portfolio/create");
    // The four refusals have one cause each: a price of zero, a negative price, a code that is not
    // in the universe and a price sent as text.
    QCOMPARE(code(call("POST", create, token, Json{{"code", "600519"}, {"name", "贵州茅台"}, {"cost_price", 0}})), qint64(400));
    QCOMPARE(code(call("POST", create, token, Json{{"code", "600519"}, {"cost_price", -1}})), qint64(400));
    QCOMPARE(code(call("POST", create, token, Json{{"code", "999999"}, {"cost_price", 10}})), qint64(400));
    QCOMPARE(code(call("POST", create, token, Json{{"code", "600519"}, {"cost_price", "10"}})), qint64(400));

    // Leaves out the date and target_sl on purpose; the checks below expect today and 0.0 in their
    // place.
    const RawAnswer made = call("POST", create, token,
                                Json{{"code", "600519"}, {"name", "贵州茅台"}, {"cost_price", 1500.5}, {"target_tp", 12},
                                     {"notes", "试仓"}});
    QCOMPARE(code(made), qint64(0));
    const qint64 id = made.body["data"]["id"].get<qint64>();
    QCOMPARE(id, qint64(7)); // after the demo account's six: the refusals used no id
    QCOMPARE(made.body["data"]["buy_date"], Json(QDate::currentDate().toString(Qt::ISODate).toStdString()));
    QCOMPARE(made.body["data"]["target_sl"], Json(0.0));

    // Update: 0 and "" clear; the id it names must be the user's.
    QCOMPARE(code(call("POST", QStringLiteral("app/portfolio/update"), token,
                       Json{{"id", id}, {"target_tp", 0}, {"target_sl", -4}, {"notes", ""}})),
             qint64(0));
    Json p = call("GET", QStringLiteral("app/portfolio/list"), token).body["data"]["items"][0];
    QCOMPARE(p["target_tp"], Json(0));
    QCOMPARE(p["target_sl"], Json(-4));
    QCOMPARE(p["notes"], Json(""));
    // The update did not mention the cost price, so it must keep its value; a field left out
    // differs from one sent as 0 or "".
    QCOMPARE(p["cost_price"], Json(1500.5));
    QCOMPARE(code(call("POST", QStringLiteral("app/portfolio/update"), token, Json{{"id", 99}, {"notes", "x"}})), qint64(404));

    // Close without a price: the latest close, and the final return from it.
    const RawAnswer closed = call("POST", QStringLiteral("app/portfolio/close"), token, Json{{"id", id}});
    QCOMPARE(code(closed), qint64(0));
    p = call("GET", QStringLiteral("app/portfolio/list"), token).body["data"]["items"][0];
    QCOMPARE(p["status"], Json("closed"));
    // The price and the return stored at closing must agree with what the list shows afterwards,
    // and with the final_profit in the answer to the close.
    QCOMPARE(p["close_price"], p["current_price"]);
    QCOMPARE(closed.body["data"]["final_profit"], p["profit_rate"]);
    // A position can be closed once; a second close must not overwrite the exit price.
    QCOMPARE(code(call("POST", QStringLiteral("app/portfolio/close"), token, Json{{"id", id}})), qint64(400));

    // Delete names the position in its JSON body.
    QCOMPARE(code(call("DELETE", QStringLiteral("app/portfolio/delete?id=1"), token)), qint64(400));
    QCOMPARE(code(call("DELETE", QStringLiteral("app/portfolio/delete"), token, Json{{"id", id}})), qint64(0));
    QCOMPARE(call("GET", QStringLiteral("app/portfolio/list"), token).body["data"]["items"], Json::array());
    // The position is gone, so the same request that succeeded now finds nothing.
    QCOMPARE(code(call("DELETE", QStringLiteral("app/portfolio/delete"), token, Json{{"id", id}})), qint64(404));
}

// {code, end, limit 1}: the last bar on or before the date (a weekend gives the Friday's).
void TstDevServer::latestBarOnOrBeforeADate()
{
    const QByteArray demo = signIn(DevUsers::demoPhone(), DevUsers::demoPassword());
    const Json all = call("POST", QStringLiteral("app/day/his"), demo, Json{{"code", "600519"}, {"limit", 30}}).body["data"];
    QCOMPARE(all.size(), size_t(30));
    // Starts from a bar in the middle of the 30 and goes back to a Friday, at most six days.
    // Working from the returned bars avoids a fixed date that the data might not cover.
    QDate friday = QDate::fromString(QString::fromStdString(all[20]["d"].get<std::string>()), Qt::ISODate);
    while (friday.dayOfWeek() != Qt::Friday)
        friday = friday.addDays(-1);
    // Friday, Saturday and Sunday as the end date; all three must lead to the last bar up to that
    // Friday.
    for (const QDate& end : {friday, friday.addDays(1), friday.addDays(2)}) {
        const Json one = call("POST", QStringLiteral("app/day/his"), demo,
                              Json{{"code", "600519"}, {"end", end.toString(Qt::ISODate).toStdString()}, {"limit", 1}})
                             .body["data"];
        QCOMPARE(one.size(), size_t(1));
        QVERIFY(QDate::fromString(QString::fromStdString(one[0]["d"].get<std::string>()), Qt::ISODate) <= friday);
        // The Friday itself may have no bar, as on a holiday, so a bar from as far back as the
        // Monday of that week is accepted.
        QVERIFY(QDate::fromString(QString::fromStdString(one[0]["d"].get<std::string>()), Qt::ISODate) >= friday.addDays(-4));
        QVERIFY(one[0]["cl"].is_number());
    }
}

// Fills a server with an account, two sessions, a strategy, watchlist entries and positions,
// replaces it by another on the same folder and reads everything back with the old tokens.
void TstDevServer::keptAcrossRestart()
{
    QTemporaryDir home;
    DevServer::Options o = DevServer::defaultOptions();
    o.logRequests = false;
    o.dataDir = home.filePath(QStringLiteral("data/Tavo/devserver"));
    m_server = std::make_unique<DevServer>(o);
    // An unusable store is reported here, before the checks below could fail for reasons harder to
    // read.
    QVERIFY(m_server->storeError().isEmpty());
    QVERIFY(m_server->listen(0));
    m_base = m_server->baseUrl();

    const QString phone = QStringLiteral("13900001111");
    QCOMPARE(JsonReader(call("POST", QStringLiteral("app/user/register"), {},
                             Json{{"phone", phone.toStdString()}, {"password", "secret-1"}})
                            .body)
                 .integerOr("code", -1),
             qint64(0));
    // Two sign-ins of one account give two separate sessions; one is revoked below while the other
    // must live on.
    const QByteArray token = signIn(phone, QStringLiteral("secret-1"));
    const QByteArray revoked = signIn(phone, QStringLiteral("secret-1"));
    QVERIFY(!token.isEmpty() && !revoked.isEmpty() && token != revoked);
    // The fault is limited to this path and to one request, and that request carries the second
    // token, so the first session is untouched.
    m_server->addFault(DevServer::Fault::Unauthorized, 1, 0, QStringLiteral("app/user/info"));
    QCOMPARE(call("GET", QStringLiteral("app/user/info"), revoked).status, 401);

    const RawAnswer created = call("POST", QStringLiteral("strategy"), token, Json{{"name", "重启之后"}, {"buyExpr", "MA5 > MA20"}});
    const qint64 sid = JsonReader(created.body).reader("data").integerOr("sid", 0);
    QVERIFY(sid > 0);
    QCOMPARE(call("POST", QStringLiteral("app/favorite"), token, Json{{"code", "600519"}, {"name", "贵州茅台"}}).status, 200);
    QCOMPARE(call("POST", QStringLiteral("app/favorite"), token, Json{{"code", "000001"}, {"name", "平安银行"}}).status, 200);
    QCOMPARE(JsonReader(call("POST", QStringLiteral("app/favorite/move"), token,
                             Json{{"codes", Json::array({"600519"})}, {"targetGroup", "长线"}})
                            .body)
                 .reader("data")
                 .integerOr("moved", 0),
             qint64(1));
    // Takes one entry out of the demo's first watchlist, leaving 10 of 11. If the list were made
    // anew at the restart, the entry would be back.
    const QByteArray demo = signIn(DevUsers::demoPhone(), DevUsers::demoPassword());
    QCOMPARE(call("DELETE", QStringLiteral("app/favorite?code=000858"), demo).status, 200);
    QCOMPARE(JsonReader(call("POST", QStringLiteral("app/portfolio/create"), token,
                             Json{{"code", "600036"}, {"name", "招商银行"}, {"cost_price", 35.2}})
                            .body)
                 .integerOr("code", -1),
             qint64(0));

    // The same folder, another server (and port).
    m_server.reset();
    m_server = std::make_unique<DevServer>(o);
    QVERIFY(m_server->storeError().isEmpty());
    QVERIFY(m_server->listen(0));
    m_base = m_server->baseUrl();

    // Uses the token from before the restart without signing in again, which shows that sessions
    // are stored too.
    const RawAnswer info = call("GET", QStringLiteral("app/user/info"), token);
    QCOMPARE(info.status, 200);
    QCOMPARE(JsonReader(info.body).reader("data").stringOr("phone"), phone);
    // The new server has no fault set, so this 401 can come only from the stored state of the
    // session.
    QCOMPARE(call("GET", QStringLiteral("app/user/info"), revoked).status, 401);
    QVERIFY(!signIn(phone, QStringLiteral("secret-1")).isEmpty()); // the password's hash and salt

    const Json strategies = call("GET", QStringLiteral("strategy/list"), token).body["data"];
    QCOMPARE(strategies.size(), size_t(1));
    QCOMPARE(strategies[0]["sid"], Json(sid));
    QCOMPARE(strategies[0]["name"], Json("重启之后"));
    QCOMPARE(strategies[0]["buyExpr"], Json("MA5 > MA20"));
    const RawAnswer next = call("POST", QStringLiteral("strategy"), token, Json{{"name", "新的"}, {"buyExpr", "Close > MA60"}});
    QVERIFY(JsonReader(next.body).reader("data").integerOr("sid", 0) > sid); // no sid handed out twice

    const Json entries = call("POST", QStringLiteral("app/favorite/list"), token).body["data"];
    QCOMPARE(entries.size(), size_t(2));
    // The entries come back in the order they were added, and the one that was moved still has its
    // group.
    QCOMPARE(entries[0]["code"], Json("600519"));
    QCOMPARE(entries[0]["groupName"], Json("长线"));
    QCOMPARE(entries[1]["code"], Json("000001"));
    const Json groups = call("GET", QStringLiteral("app/favorite/groups"), token).body["data"];
    // One entry was moved to "长线" and one stayed in the default group, hence 1 and 1. The extra
    // parentheses keep the commas of the initialiser from being read as macro arguments.
    QCOMPARE(groups, (Json::array({Json{{"name", "默认"}, {"count", 1}}, Json{{"name", "长线"}, {"count", 1}}})));

    const Json positions = call("GET", QStringLiteral("app/portfolio/list"), token).body["data"]["items"];
    QCOMPARE(positions.size(), size_t(1));
    // The price must return as the same number, with nothing lost on its way through the store.
    QCOMPARE(positions[0]["cost_price"], Json(35.2));
    // The demo's first positions are not made again either.
    QCOMPARE(call("GET", QStringLiteral("app/portfolio/list"), demo).body["data"]["items"].size(), size_t(6));
    // The demo account and the one registered above.
    QCOMPARE(m_server->store().users().size(), 2); // the demo account was not made again
    const Json demoEntries = call("POST", QStringLiteral("app/favorite/list"), demo).body["data"];
    // 11 at first, less the one removed; the loop below makes sure that the missing one is the
    // right one.
    QCOMPARE(demoEntries.size(), size_t(10));
    for (const Json& e : demoEntries)
        QVERIFY(e["code"] != Json("000858"));
    m_server.reset(); // while its folder is there
}

// A server killed (SIGKILL) while strategies are being saved has every save it confirmed, and
// starts again on its file without finding it unreadable.
void TstDevServer::killedServerLosesNothingConfirmed()
{
    // This test needs a process of its own to kill, since the servers of the other tests live
    // inside the test program.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/devserver");
    if (!QFileInfo::exists(program))
        QSKIP("devserver is not built beside the tests");
    QTemporaryDir home;
    const QString dataDir = home.filePath(QStringLiteral("devserver"));
    // Starts the program on a free port and reads its address from the standard error output. It
    // leaves m_base empty when no address was found, and returns the text read so far for the
    // failure message.
    const auto start = [&](QProcess& p) {
        p.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet"), QStringLiteral("--data-dir"), dataDir});
        QByteArray err;
        QRegularExpressionMatch m;
        const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+/)"));
        QDeadlineTimer deadline(20000);
        // Matches against all the text gathered so far, because the line may arrive in pieces. The
        // loop ends on a match, after 20 seconds, or when the process has stopped.
        while (!(m = listening.match(QString::fromUtf8(err))).hasMatch() && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(200);
            err += p.readAllStandardError();
        }
        // The captured address ends in "/", as raw() and the posts below append paths without one.
        m_base = m.captured(1);
        return err;
    };

    // Declared after the folder, so it is destroyed before it. Destroying a QProcess also kills a
    // process still running, which covers a check that fails half-way.
    QProcess first;
    start(first);
    QVERIFY(!m_base.isEmpty());
    // Used again with the second process, so the session itself must survive the kill as well.
    const QByteArray token = signIn(DevUsers::demoPhone(), DevUsers::demoPassword());
    QVERIFY(!token.isEmpty());

    // Many saves in flight at once; the kill comes while the rest are still arriving.
    constexpr int kSaves = 120;
    // Holds the names whose save was answered with success; these are the ones the second server
    // is held to.
    QSet<QString> confirmed;
    int finished = 0;
    // One timestamp serves all the posts. The body is not signed, so the signature is the same for
    // each of them too.
    const QByteArray ts = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    for (int i = 0; i < kSaves; ++i) {
        const QString name = QStringLiteral("s%1").arg(i);
        QNetworkRequest req(QUrl(m_base + QStringLiteral("strategy")));
        req.setRawHeader("X-Client-Timestamp", ts);
        req.setRawHeader("X-Client-Signature", sign(ts, "/strategy", token));
        req.setRawHeader("Authorization", "Bearer " + token);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = m_nam.post(req, QByteArray::fromStdString(Json{{"name", name.toStdString()}, {"buyExpr", "MA5 > MA20"}}.dump()));
        // The handler refers to locals of this test, so the test must wait until all the replies
        // have finished. The reply and the name are captured by value, since they change with each
        // turn of the loop.
        connect(reply, &QNetworkReply::finished, this, [&, reply, name] {
            const auto body = json::parse(reply->readAll());
            // A save counts as confirmed when there was no network error, the body could be read
            // and its code is 0. An answer cut off by the kill fails one of these and is left out.
            if (reply->error() == QNetworkReply::NoError && body && JsonReader(*body).integerOr("code", -1) == 0)
                confirmed.insert(name);
            ++finished;
            // Of 120 replies the 40th to finish triggers the kill, while later saves are still
            // open.
            if (finished == kSaves / 3)
                first.kill();
            reply->deleteLater();
        });
    }
    // The count includes replies that ended in an error after the kill, so it still reaches 120.
    QTRY_COMPARE_WITH_TIMEOUT(finished, kSaves, 30000);
    // waitForFinished() returns false for a process that has already ended, hence the look at the
    // state first.
    QVERIFY(first.state() == QProcess::NotRunning || first.waitForFinished(10000));
    // An end by the kill counts as a crash; a normal exit would mean that the server had a chance
    // to save while shutting down.
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    // At least 39 of the first 40 must be confirmed, or there would be too little to check. The
    // upper bound below shows that the kill did cut some saves off.
    QVERIFY(confirmed.size() >= kSaves / 3 - 1);
    QVERIFY(confirmed.size() < kSaves);

    QProcess second;
    const QByteArray log = start(second);
    QVERIFY2(!m_base.isEmpty(), log.constData());
    // An address alone is not enough: the server may start and still report that it could not read
    // its file, so its output is searched too.
    QVERIFY2(!log.contains("cannot be read"), log.constData());
    const Json list = call("GET", QStringLiteral("strategy/list"), token).body["data"];
    QSet<QString> kept;
    for (const Json& r : list)
        kept.insert(QString::fromStdString(r["name"].get<std::string>()));
    // Checked in this direction only. The list may hold more names, such as a save that reached
    // the disk but whose answer was lost in the kill.
    for (const QString& name : confirmed)
        QVERIFY2(kept.contains(name), qPrintable(name));
    // The second server is asked to end and waited for, so that it no longer uses the folder when
    // that is removed.
    second.terminate();
    QVERIFY(second.waitForFinished(10000));
}

// Runs the tests under a QCoreApplication: they need an event loop for network and timers but no
// display.
QTEST_GUILESS_MAIN(TstDevServer)
#include "tst_dev_server.moc"
