// The request operation against a real local server: envelope rules, transport failures, the
// single repeat, session and clock recovery, decoding, token refresh, the overlay and contexts.
#include "account/auth_service.h"
#include "base/json_fast_value.h"
#include "net/api_client.h"
#include "net/api_get.h"
#include "store/pinned_fingerprint.h"
#include "net/request_signing.h"
#include "store/security_settings.h"
#include "platform/facilities.h"
#include "platform/logger.h"
#include "recording_presenter.h"
#include "test_certificates.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/http_codec.h"

#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QTcpServer>
#include <QTimeZone>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {

// Counts writes, so "written once" can be checked.
class CountingSecretStore : public MemorySecretStore {
public:
    // Bumps the counter before handing over to the base class, so a write counts as soon as it is
    // asked for, whether or not its completion callback has run. The callback is moved on and must
    // not be touched here afterwards.
    void write(const QString& key, const QString& value, WriteDone done = {}) override
    {
        // QHash's operator[] creates a missing entry with 0, so the first write of a key leaves 1.
        ++writes[key];
        MemorySecretStore::write(key, value, std::move(done));
    }
    QHash<QString, int> writes;
};

// What the callbacks of one call left behind. Successes and errors are counters, not flags, so a
// callback that ran twice shows up as 2. Assign a fresh Outcome before the next request of the
// same test: a stale finished would make waitFinished() return at once and the old results would
// be checked.
struct Outcome {
    int successes = 0;
    int errors = 0;
    bool finished = false;
    Json data;
    ApiError error;
    // -1 means onError has not run. 0 means the callback came before the toast, 1 that the toast
    // was already up.
    int toastsAtError = -1; // toasts already shown when onError ran
};

// Accepts connections and counts every byte that reaches it; answers nothing on its own.
class ByteCountingServer : public QTcpServer {
public:
    // The loop drains the queue of pending connections, so one signal that stands for several
    // connections loses none. Both lambdas use the server as context and end with it.
    ByteCountingServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                sockets << s;
                // readAll() also empties the socket's buffer, so no byte is counted twice when
                // readyRead fires again.
                connect(s, &QTcpSocket::readyRead, this, [this, s]() { bytes += s->readAll().size(); });
            }
        });
    }
    // The sockets are children of the server and would go with it in the base destructor. Deleting
    // them here happens while the counters that their lambdas write to still exist.
    ~ByteCountingServer() override { qDeleteAll(sockets); }
    int connections = 0;
    qint64 bytes = 0;
    QList<QTcpSocket*> sockets;
};

// Formats a time in the form of an HTTP Date header. The C locale keeps the day and month names
// English on a machine with another language, and the quoted GMT is literal text, which is right
// because the time is built in UTC. Milliseconds are dropped.
QByteArray httpDate(qint64 ms)
{
    return QLocale::c()
        .toString(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

// Sets the response's contentEncoding field and leaves the body as given. The decoding tests
// further down work the other way: they pass bytes that are already encoded, or broken on purpose,
// and set the Content-Encoding header themselves.
HttpResponse withEncoding(HttpResponse r, const QByteArray& encoding)
{
    r.contentEncoding = encoding;
    return r;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// row gets a new server, secret store, presenter and outcome. Client timers run on m_clock and
// move when a test advances it, while network traffic and QTest::qWait take real time; most tests
// alternate between the two.
class TstApiClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void envelopeRules_data();
    void envelopeRules();
    void envelopeFailureCallsBackBeforeToast();
    void badResponses_data();
    void badResponses();
    void connectionRefusedTurnsDisconnected();
    void receiveTimeouts();
    void connectTimeoutOnSilentTlsServer();
    void sendTimeoutWhenServerStopsReading();
    void tlsCertificateDecidedByCheck();
    void repeatAfterTransportFailure_data();
    void repeatAfterTransportFailure();
    void sessionRecovery();
    void concurrentUnauthorizedShareOneSignIn();
    void failedSignInLogsOut();
    void loginPathIsNotRecovered();
    void timestampRejectionCorrectsClock();
    void compressedBodies_data();
    void compressedBodies();
    void undecodableBodies_data();
    void undecodableBodies();
    void bodyCutWithoutALength();
    void parsedDataAsTheJsonValue_data();
    void parsedDataAsTheJsonValue();
    void refreshedTokenWrittenOnce();
    void overlayTimings();
    void overlayRemovedAtOnceOnFailure();
    void goneContextDropsCallbacks();
    void exceptionInCallbackBecomesError();
    void requestHeadersAndSignature();
    void queryValuesArePercentEncoded();

    // Faults found under attack and fault injection.
    void redirectsAreErrors_data();
    void redirectsAreErrors();
    void plainHttpOnlyToLoopback_data();
    void plainHttpOnlyToLoopback();
    void tricklingServerMeetsDeadline();
    void deadlineCoversTheRepeat();
    void truncatedBodyIsReceiveFailure();
    void throwingErrorCallbackReportsOnce_data();
    void throwingErrorCallbackReportsOnce();
    void oversizedBodiesFail_data();
    void oversizedBodiesFail();
    void unauthorizedInsideRecoveryEnds();

private:
    void get(const QString& path, ApiRequestOptions o = {}, NWMethod m = NWMethod::GET);
    // The 10 seconds are real time and do not move m_clock. A call that ends through a client
    // timer therefore needs the clock advanced before this is called, or the wait runs out.
    void waitFinished() { QTRY_VERIFY_WITH_TIMEOUT(m_out.finished, 10000); }
    int logCount(const QString& part) const;

    // Lives for the whole run, unlike the server and the fakes, which init() replaces.
    std::unique_ptr<TestEnv> m_env;
    // The same object is registered as the SecretStore facility, so a test sees in values and
    // writes what the code under test did to it.
    std::shared_ptr<CountingSecretStore> m_secrets;
    // Not owned: it points at the clock that m_env hands out, and init() sets it again for each
    // row.
    ManualClock* m_clock = nullptr;
    std::shared_ptr<RecordingPresenter> m_presenter;
    // Some tests empty this on purpose to get a port on which nothing listens, so code that can
    // run after that has to check it for null.
    std::unique_ptr<TestServer> m_server;
    QStringList m_log;
    Outcome m_out;
};

void TstApiClient::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // The sink captures this and stays installed across all tests. It keeps the text of each line
    // and drops the other two arguments, so tests match on wording alone.
    Log::setSink([this](Log::Level, const QString&, const QString& line) { m_log << line; });
}

void TstApiClient::cleanupTestCase()
{
    // The sink goes first because it points into this object. The environment goes last, once
    // nothing here uses it any more.
    Log::setSink({});
    RecordingPresenter::uninstall();
    m_env.reset();
}

// Puts the fakes in place first, then resets the session and the client, so that whatever these
// two look up from then on belongs to this row. The base URL can be set only after the server has
// started, because it contains the server's port.
void TstApiClient::init()
{
    // The start time is a whole number of seconds, so the nowMs() / 1000 used for signing
    // timestamps loses nothing: 1765771200000 becomes 1765771200.
    m_clock = &m_env->useManualClock(1765771200000);
    m_secrets = std::make_shared<CountingSecretStore>();
    Facilities::set<SecretStore>(m_secrets);
    m_presenter = RecordingPresenter::install();
    // The session and the client are process-wide, so a token, connection state or callback left
    // by one row could otherwise decide the result of the next.
    AuthService::resetForTests();
    ApiClient::instance().resetForTests();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
    ApiClient::setBaseUrl(m_server->baseUrl());
    // Cleared last, so lines logged during the setup do not enter the counts.
    m_log.clear();
    m_out = Outcome{};
}

void TstApiClient::cleanup()
{
    // m_server may already be null, as after the closed-twice row of repeatAfterTransportFailure;
    // resetting an empty pointer does nothing.
    m_server.reset();
    ApiClient::instance().resetForTests();
}

// Counts the log lines that contain the text, not its occurrences: a line that has it twice still
// adds 1. The match is case-sensitive.
int TstApiClient::logCount(const QString& part) const
{
    int n = 0;
    for (const QString& l : m_log)
        n += l.contains(part) ? 1 : 0;
    return n;
}

// Starts one request and records its result in m_out. A success or error callback brought by the
// test is kept and then takes the place of the recording one, so the matching counter in m_out
// stays 0. The call returns before the answer is in; follow it with waitFinished() or a QTRY
// macro.
void TstApiClient::get(const QString& path, ApiRequestOptions o, NWMethod m)
{
    auto* presenter = m_presenter.get();
    // The lambdas keep this address beyond the call. That works across m_out = Outcome{}, which
    // assigns to the same member, but it also means that a late callback of an earlier request
    // would write into the new outcome.
    Outcome* out = &m_out;
    if (!o.onSuccess)
        o.onSuccess = [out](const Json& d) {
            ++out->successes;
            out->data = d;
        };
    if (!o.onError)
        o.onError = [out, presenter](const ApiError& e) {
            ++out->errors;
            out->error = e;
            // The toasts are counted at the moment the callback runs, which is what lets a test
            // tell the order of callback and toast after the fact.
            out->toastsAtError = int(presenter->toasts().size());
        };
    // Replaces any onFinished the test has set, since waitFinished() depends on it. Tests that
    // need their own call ApiClient::request() directly.
    o.onFinished = [out]() { out->finished = true; };
    ApiClient::instance().request(m, path, std::move(o));
}

// ---------------------------------------------------------------------------------------------------

void TstApiClient::envelopeRules_data()
{
    QTest::addColumn<QByteArray>("body");
    // ApiExpect travels as an int, because a data column needs a type known to Qt's meta-type
    // system; the test casts it back.
    QTest::addColumn<int>("expect");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QByteArray>("expected"); // data JSON on success
    QTest::addColumn<qint64>("code");         // error code on failure

    const int raw = int(ApiExpect::Raw), list = int(ApiExpect::List), map = int(ApiExpect::Map), any = int(ApiExpect::Any),
              nothing = int(ApiExpect::Nothing);
    // Code 200 counts as success even beside "success": false, so the flag cannot turn a good code
    // into a failure.
    QTest::newRow("code-200-success-false") << QByteArray(R"({"code":200,"success":false,"data":{"a":1}})") << map << true << QByteArray(R"({"a":1})") << qint64(0);
    // The reverse case: "success": true outweighs the non-zero code 5. With neither a good code
    // nor a true flag, as in the next row, the code becomes the error's code.
    QTest::newRow("code-5-success-true") << QByteArray(R"({"code":5,"success":true,"data":[1]})") << list << true << QByteArray("[1]") << qint64(0);
    QTest::newRow("code-5") << QByteArray(R"({"code":5,"msg":"失败了"})") << any << false << QByteArray() << qint64(5);
    QTest::newRow("message-key") << QByteArray(R"({"code":7,"message":"m"})") << any << false << QByteArray() << qint64(7);
    QTest::newRow("list-body-any") << QByteArray("[1,2]") << any << true << QByteArray("[1,2]") << qint64(0);
    QTest::newRow("list-body-list") << QByteArray("[1,2]") << list << true << QByteArray("[1,2]") << qint64(0);
    // Fields of the wrong type are not converted. A code, message or flag of another kind makes
    // the whole envelope malformed, reported as -2, even where the text would read as 200.
    QTest::newRow("string-code") << QByteArray(R"({"code":"200","data":{}})") << map << false << QByteArray() << qint64(-2);
    QTest::newRow("msg-not-text") << QByteArray(R"({"code":1,"msg":5})") << any << false << QByteArray() << qint64(-2);
    QTest::newRow("success-not-bool") << QByteArray(R"({"code":0,"success":"yes"})") << any << false << QByteArray() << qint64(-2);
    // Absent or null data becomes the empty value of the expected kind, so a caller that asked for
    // a list or a map need not test for null. With Any there is no kind to choose and null is
    // passed on.
    QTest::newRow("missing-data-list") << QByteArray(R"({"code":0})") << list << true << QByteArray("[]") << qint64(0);
    QTest::newRow("missing-data-map") << QByteArray(R"({"code":0})") << map << true << QByteArray("{}") << qint64(0);
    QTest::newRow("null-data-map") << QByteArray(R"({"code":0,"data":null})") << map << true << QByteArray("{}") << qint64(0);
    QTest::newRow("missing-data-any") << QByteArray(R"({"code":0})") << any << true << QByteArray("null") << qint64(0);
    QTest::newRow("data-for-nothing") << QByteArray(R"({"code":0,"data":5})") << nothing << true << QByteArray("null") << qint64(0);
    // Raw hands over the complete envelope and not its data member.
    QTest::newRow("raw-whole-body") << QByteArray(R"({"code":0,"data":1})") << raw << true << QByteArray(R"({"code":0,"data":1})") << qint64(0);
    // Data of another kind than expected is an error, though the code says success. It is not
    // replaced by an empty map, which would hide a changed interface.
    QTest::newRow("map-expected-list-given") << QByteArray(R"({"code":0,"data":[1]})") << map << false << QByteArray() << qint64(-2);
    // A body of zero bytes under status 200 is treated like missing data and not like broken JSON.
    QTest::newRow("empty-body") << QByteArray() << map << true << QByteArray("{}") << qint64(0);
    // A real number without a fraction is accepted as a code, so 200.0 equals 200.
    QTest::newRow("integral-real-code") << QByteArray(R"({"code":200.0,"data":3})") << any << true << QByteArray("3") << qint64(0);
}

void TstApiClient::envelopeRules()
{
    QFETCH(QByteArray, body);
    QFETCH(int, expect);
    QFETCH(bool, success);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, code);

    // The HTTP status is 200 in every row, so the envelope alone decides between success and
    // failure.
    m_server->route("GET", "app/x", HttpResponse::json(200, body));
    ApiRequestOptions o;
    o.expect = ApiExpect(expect);
    get("app/x", o);
    waitFinished();
    if (success) {
        QCOMPARE(m_out.errors, 0);
        QCOMPARE(m_out.successes, 1);
        // Both sides go through the same parser and printer, so spacing cannot make them differ.
        // The expected text must be valid JSON in success rows, since the parse result is
        // dereferenced; failure rows leave it empty and do not get here.
        QCOMPARE(json::dump(m_out.data), json::dump(*json::parse(expected)));
    } else {
        QCOMPARE(m_out.successes, 0);
        QCOMPARE(m_out.errors, 1);
        QCOMPARE(m_out.error.code, code);
        QCOMPARE(m_presenter->toasts().size(), 1);
        // Checks the code prefix only, for instance "[5] ", as the message text differs from row
        // to row.
        QVERIFY(m_presenter->toasts().first().startsWith(QStringLiteral("[%1] ").arg(code)));
    }
    // A failure told by the envelope is still an answer from the server, so the connection counts
    // as up in all rows.
    QVERIFY(ApiClient::instance().serverConnected().value());
}

void TstApiClient::envelopeFailureCallsBackBeforeToast()
{
    m_server->route("GET", "app/x", HttpResponse::json(200, R"({"code":5,"msg":"失败了"})"));
    get("app/x");
    waitFinished();
    // The callback runs while no toast is up yet, so the page has already reacted when the user
    // sees the message.
    QCOMPARE(m_out.toastsAtError, 0);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[5] 失败了")});
    QVERIFY(m_out.error.data);
    // The error carries the parsed envelope, so a page can read further fields from it. The code
    // is read back from there, not from the error's own code.
    QCOMPARE(JsonReader(*m_out.error.data).integerOr("code", 0), 5);

    // Transport failures show the toast first.
    m_out = Outcome{};
    // Without this the toast of the first half would still be counted and toastsAtError would be 2
    // instead of 1.
    m_presenter->clear();
    m_server->route("GET", "app/y", HttpResponse::json(500, R"({"msg":"坏了"})"));
    get("app/y");
    waitFinished();
    QCOMPARE(m_out.toastsAtError, 1);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[500] 坏了")});
}

void TstApiClient::badResponses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("message");

    // A status inside the body goes before the HTTP status: 502 on the wire with 500 in the body
    // is reported as 500. A code in the body does the same, so the next row gives 1234 and not
    // 400.
    QTest::newRow("status-in-body") << 502 << QByteArray(R"({"status":500,"msg":"x"})") << QByteArray() << qint64(500) << "x";
    QTest::newRow("code-in-body") << 400 << QByteArray(R"({"code":1234,"message":"m"})") << QByteArray() << qint64(1234) << "m";
    QTest::newRow("no-code-takes-status") << 503 << QByteArray(R"({"msg":"维护中"})") << QByteArray() << qint64(503) << "维护中";
    // The body is not JSON, so there is no message to take. The HTTP reason phrase is used and the
    // body text is not shown.
    QTest::newRow("text-body-reason") << 404 << QByteArray("nope") << QByteArray() << qint64(404) << "Not Found";
    QTest::newRow("429-empty") << 429 << QByteArray() << QByteArray() << qint64(429) << "请求过于频繁，请稍候重试";
    // For 429 the client's own text replaces the server's, whether the body is empty or carries an
    // English message.
    QTest::newRow("429-english") << 429 << QByteArray(R"({"msg":"Too Many Requests!"})") << QByteArray() << qint64(429) << "请求过于频繁，请稍候重试";
    // An error body is decompressed like a good one; otherwise the code would fall back to 400 and
    // the message would be lost.
    QTest::newRow("br-error-body") << 400 << QByteArray(R"({"code":4001,"msg":"压缩的错误"})") << QByteArray("br") << qint64(4001) << "压缩的错误";
    QTest::newRow("gzip-error-body") << 400 << QByteArray(R"({"code":4002,"msg":"g"})") << QByteArray("gzip") << qint64(4002) << "g";
    // A code that is no integer is passed over here and the HTTP status takes its place. In a 200
    // answer the same mistake makes the envelope malformed.
    QTest::newRow("code-not-integer") << 500 << QByteArray(R"({"code":"E1","msg":"m"})") << QByteArray() << qint64(500) << "m";
    // No message of its own: the failure's message, not the generic text.
    QTest::newRow("object-without-message") << 500 << QByteArray(R"({"code":500})") << QByteArray() << qint64(500) << "HTTP 500 Internal Server Error";
    QTest::newRow("object-without-message-404") << 404 << QByteArray(R"({"error":"x"})") << QByteArray() << qint64(404) << "HTTP 404 Not Found";
}

void TstApiClient::badResponses()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(qint64, code);
    QFETCH(QString, message);

    m_server->route("GET", "app/x", withEncoding(HttpResponse::json(status, body), encoding));
    ApiRequestOptions o;
    // Without this the 429 rows would wait for a repeat on the manual clock, which this test does
    // not advance, and the request count below would not be 1.
    o.retry = false;
    get("app/x", o);
    waitFinished();
    QCOMPARE(m_out.errors, 1);
    QCOMPARE(m_out.error.code, code);
    QCOMPARE(m_out.error.message, message);
    QCOMPARE(m_server->requestCount("app/x"), 1);
    // Even a 5xx status shows that the server can be reached, so the client stays connected.
    QVERIFY(ApiClient::instance().serverConnected().value());
}

void TstApiClient::connectionRefusedTurnsDisconnected()
{
    // Read before the server is destroyed; afterwards the free port is what makes the operating
    // system refuse the connection.
    const quint16 port = m_server->port();
    m_server.reset(); // nothing listens there any more
    ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    ApiRequestOptions o;
    o.retry = false;
    get("app/x", o);
    waitFinished();
    QCOMPARE(m_out.error.code, qint64(-104));
    QCOMPARE(m_out.error.message, QStringLiteral("网络连接中断，请检查网络配置后重试"));
    QVERIFY(!ApiClient::instance().serverConnected().value());
    // Exactly one line per refused attempt. repeatAfterTransportFailure relies on this and counts
    // attempts by it.
    QCOMPARE(logCount(QStringLiteral("[-104]")), 1);

    // The next answer with an accepted status turns it back.
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
    m_server->route("GET", "app/y", TestServer::envelope("1"));
    // The new server picks its own port, so the base URL has to follow.
    ApiClient::setBaseUrl(m_server->baseUrl());
    m_out = Outcome{};
    get("app/y");
    waitFinished();
    QVERIFY(ApiClient::instance().serverConnected().value());
}

void TstApiClient::receiveTimeouts()
{
    HttpResponse hang;
    hang.action = HttpResponse::Action::Hang;
    m_server->route("GET", "app/slow", hang);

    // The default receive time-out.
    ApiRequestOptions o;
    // Makes the time-out the final outcome, with no repeat waiting on the clock behind it.
    o.retry = false;
    get("app/slow", o);
    // The request must have reached the server before time moves. Advancing earlier could run into
    // the limits for connecting or sending and give another code.
    QTRY_COMPARE(m_server->requestCount("app/slow"), 1);
    QTest::qWait(50);
    // 14999 ms leaves the call open and one more makes it 15000, which pins the limit to the
    // millisecond. The real wait after it gives an early time-out the chance to show.
    m_clock->advance(14999);
    QTest::qWait(50);
    QVERIFY(!m_out.finished);
    m_clock->advance(1);
    waitFinished();
    QCOMPARE(m_out.error.code, qint64(-103));
    QCOMPARE(m_out.error.message, QStringLiteral("接收超时"));
    QVERIFY(!ApiClient::instance().serverConnected().value());

    // A caller's own receive time-out.
    m_out = Outcome{};
    // The same options are used again with a limit of 3000 ms, so a call that ignored it would
    // still be open after the advance below.
    o.receiveTimeoutMs = 3000;
    get("app/slow", o);
    // The server counts over the whole test, so the second request makes 2.
    QTRY_COMPARE(m_server->requestCount("app/slow"), 2);
    QTest::qWait(50);
    m_clock->advance(3000);
    waitFinished();
    QCOMPARE(m_out.error.code, qint64(-103));
}

void TstApiClient::connectTimeoutOnSilentTlsServer()
{
    // Accepts the connection but never answers the TLS handshake.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> held;
    // The accepted socket is kept, as dropping it would close the connection and turn the time-out
    // into another failure.
    connect(&silent, &QTcpServer::newConnection, this, [&]() { held << silent.nextPendingConnection(); });
    ApiClient::setBaseUrl(QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort()));
    ApiRequestOptions o;
    o.retry = false;
    get("app/x", o);
    // TCP is connected from here on, and what remains is the TLS handshake. The result is still
    // the connect time-out -101 after 9999 + 1 ms, so the handshake belongs to the connect phase.
    QTRY_COMPARE(held.size(), 1);
    m_clock->advance(9999);
    QTest::qWait(50);
    QVERIFY(!m_out.finished);
    m_clock->advance(1);
    waitFinished();
    QCOMPARE(m_out.error.code, qint64(-101));
    QCOMPARE(m_out.error.message, QStringLiteral("连接超时"));
    QVERIFY(!ApiClient::instance().serverConnected().value());
    // Deleted by hand before the server, which is their parent, goes out of scope. Each socket
    // detaches itself from the parent, so none is deleted twice.
    qDeleteAll(held);
}

void TstApiClient::sendTimeoutWhenServerStopsReading()
{
    // Accepts, never reads: once the socket buffers are full the upload stalls.
    QTcpServer deaf;
    QVERIFY(deaf.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> held;
    connect(&deaf, &QTcpServer::newConnection, this, [&]() {
        QTcpSocket* s = deaf.nextPendingConnection();
        // By default QTcpSocket has no limit on its read buffer and would take in the whole upload
        // by itself while the event loop runs. With a limit of one byte the data backs up into the
        // system's socket buffers and the sender is held.
        s->setReadBufferSize(1);
        held << s;
    });
    ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(deaf.serverPort()));
    ApiRequestOptions o;
    o.retry = false;
    // 32 MiB is meant to be far more than the socket buffers at both ends can hold. A small body
    // would disappear into them, sending would count as done, and the time-out would be the
    // receive one, -103.
    o.body = Json{{"blob", std::string(32 * 1024 * 1024, 'x')}};
    get("app/upload", o, NWMethod::POST);
    QTRY_COMPARE(held.size(), 1);
    QTest::qWait(500); // let the upload fill the buffers and stall
    // 15 seconds at once on the manual clock. The code -102 shows that the client still regarded
    // itself as sending.
    m_clock->advance(15000);
    waitFinished();
    QCOMPARE(m_out.error.code, qint64(-102));
    QCOMPARE(m_out.error.message, QStringLiteral("发送超时"));
    qDeleteAll(held);
}

void TstApiClient::tlsCertificateDecidedByCheck()
{
    const TestCertificate cert = makeCertificate({KeyKind::Rsa});
    QVERIFY(!cert.isNull());
    TestServer tls;
    // A TLS server of its own; the plain m_server from init() plays no part in this test.
    QVERIFY(tls.startTls(cert));
    tls.route("GET", "app/x", TestServer::envelope(R"({"ok":true})"));
    ApiClient::setBaseUrl(tls.baseUrl());

    // The default pinning check refuses it (127.0.0.1 is outside the API domain).
    ApiRequestOptions o;
    o.retry = false;
    get("app/x", o);
    waitFinished();
    QCOMPARE(m_out.error.code, qint64(-105));
    QCOMPARE(m_out.error.message, QStringLiteral("安全校验未通过：服务器身份验证失败，请确认应用版本并在安全网络下使用"));
    // The refusal comes before the HTTP request, so no path, header or token has left the client.
    QCOMPARE(tls.requestCount(), 0);

    // A check that refuses: refused, and it saw the leaf certificate.
    QByteArray seenDer;
    QString seenHost;
    int seenPort = 0;
    // The lambda captures locals by reference. It is replaced further down, before the last
    // request of the test.
    ApiClient::instance().setCertificateCheck([&](const QByteArray& der, const QString& host, int port) {
        seenDer = der;
        seenHost = host;
        seenPort = port;
        return false;
    });
    m_out = Outcome{};
    get("app/x", o);
    waitFinished();
    QCOMPARE(m_out.error.code, qint64(-105));
    // The check gets the certificate in DER form, with host and port as the request used them.
    // That lets a check decide per server, as redirectsAreErrors does with the port.
    QCOMPARE(seenDer, cert.der);
    QCOMPARE(seenHost, QStringLiteral("127.0.0.1"));
    QCOMPARE(seenPort, int(tls.port()));

    // A check that accepts this certificate: the request goes through.
    ApiClient::instance().setCertificateCheck([&](const QByteArray& der, const QString&, int) { return der == cert.der; });
    m_out = Outcome{};
    get("app/x", o);
    waitFinished();
    QCOMPARE(m_out.successes, 1);
    QCOMPARE(json::dump(m_out.data), QStringLiteral(R"({"ok":true})"));
}

void TstApiClient::repeatAfterTransportFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<bool>("secondSucceeds");
    // Time from the failure to the repeat on the manual clock. 0 stands for rows in which no
    // repeat is expected.
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("requests");

    // A 429 is repeated after 600 ms.
    QTest::newRow("429-twice") << 429 << true << false << 600 << 2;
    QTest::newRow("429-then-ok") << 429 << true << true << 600 << 2;
    // secondSucceeds is true here although no second request may come: if one did, the row would
    // end in success and fail the checks.
    QTest::newRow("429-retry-off") << 429 << false << true << 0 << 1;
    // Status 0 stands for a refused connection, where the server is gone before the first attempt.
    // The repeat then comes after 1000 ms.
    QTest::newRow("closed-twice") << 0 << true << false << 1000 << 2;
    QTest::newRow("closed-then-ok") << 0 << true << true << 1000 << 2;
    // An answer of 500 is not repeated even with retry on, so the good second answer stays unused.
    QTest::newRow("500-not-repeated") << 500 << true << true << 0 << 1;
}

void TstApiClient::repeatAfterTransportFailure()
{
    QFETCH(int, status);
    QFETCH(bool, retry);
    QFETCH(bool, secondSucceeds);
    QFETCH(int, delayMs);
    QFETCH(int, requests);

    const HttpResponse ok = TestServer::envelope(R"("fine")");
    // Kept so that the server can come back on the same port later; the client's base URL still
    // points there.
    const quint16 port = m_server->port();
    if (status) {
        const HttpResponse fail = HttpResponse::json(status, "");
        // The first request gets the first entry and the second one the second, so the repeat
        // meets either the good answer or the same failure again.
        m_server->routeSequence("GET", "app/x", {fail, secondSucceeds ? ok : fail});
    } else {
        m_server.reset(); // refused by the operating system: -104
        ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    }
    // Attempts so far: answers the server saw plus refused connections.
    auto attempts = [this]() { return (m_server ? m_server->requestCount("app/x") : 0) + logCount(QStringLiteral("[-104]")); };

    ApiRequestOptions o;
    o.retry = retry;
    get("app/x", o);
    // Waits for the first failure before the clock moves, because the delay counts from there.
    QTRY_COMPARE(attempts(), 1);
    if (delayMs > 0) {
        QTest::qWait(50);
        QVERIFY(!m_out.finished);
        // The first failure stays silent while a repeat is pending. A toast now would report an
        // error that the repeat may yet repair.
        QCOMPARE(m_presenter->toasts().size(), 0);
        // One millisecond short of the delay, 599 or 999: the repeat must not have started yet.
        m_clock->advance(delayMs - 1);
        QTest::qWait(50);
        QCOMPARE(attempts(), 1);
        // The server comes back only now, so the first attempt was surely refused and the repeat
        // finds it listening.
        if (!status && secondSucceeds) {
            m_server = std::make_unique<TestServer>();
            QVERIFY(m_server->start(port));
            m_server->route("GET", "app/x", ok);
        }
        m_clock->advance(1);
        // In the closed-then-ok row this is 1 request seen by the new server plus 1 logged
        // refusal. In the 429 rows it is 2 requests and no refusal.
        QTRY_COMPARE(attempts(), 2);
    }
    waitFinished();
    // Never more than one repeat.
    m_clock->advance(5000);
    // After five more seconds on the clock, a second repeat would have raised the number of
    // attempts.
    QTest::qWait(50);
    QCOMPARE(attempts(), requests);
    // Success needs both conditions, since 429-retry-off and 500-not-repeated set secondSucceeds
    // without reaching a second request.
    if (requests == 2 && secondSucceeds) {
        QCOMPARE(m_out.successes, 1);
        QCOMPARE(m_out.errors, 0);
        QVERIFY(ApiClient::instance().serverConnected().value());
    } else {
        QCOMPARE(m_out.successes, 0);
        QCOMPARE(m_out.errors, 1);
        // Two failed attempts give one toast and one error callback, because the caller sees them
        // as a single call.
        QCOMPARE(m_presenter->toasts().size(), 1);
        if (status == 429)
            QCOMPARE(m_out.error.message, QStringLiteral("请求过于频繁，请稍候重试"));
        if (!status)
            QCOMPARE(m_out.error.code, qint64(-104));
    }
}

void TstApiClient::sessionRecovery()
{
    AuthService::setToken(QStringLiteral("old"));
    // The route answers by the token it receives, so the call can succeed only if the repeat is
    // sent with the new one. Repeating the old request unchanged would meet 401 again.
    m_server->route("GET", "app/user/info", [](const HttpRequest& r) {
        if (r.header("Authorization") == "Bearer fresh")
            return TestServer::envelope(R"({"id":1})");
        return TestServer::envelope("", 401, QStringLiteral("expired"), 401);
    });
    int signIns = 0;
    // A value that no session has, so an empty string seen later proves that the callback ran and
    // found the token dropped.
    QString tokenDuringSignIn = QStringLiteral("unset");
    // The sign-in callback is what stores the new token.
    ApiClient::setReLoginCallback([&](ApiClient::ReLogin reLogin) {
        reLogin.signingIn();
        // Copied out because the answer comes from a timer, after this callback has returned and
        // its parameter is gone.
        const auto done = reLogin.done;
        ++signIns;
        tokenDuringSignIn = AuthService::token();
        // A real timer of 10 ms, independent of m_clock, so waitFinished() alone sees it through.
        QTimer::singleShot(10, this, [done]() {
            AuthService::setToken(QStringLiteral("fresh"));
            done(QStringLiteral("fresh"));
        });
    });
    get("app/user/info");
    waitFinished();
    QCOMPARE(signIns, 1);
    // The rejected token is gone before the sign-in starts, so a request made by the sign-in
    // cannot send it along.
    QCOMPARE(tokenDuringSignIn, QString()); // only the token was dropped before signing in
    QCOMPARE(m_out.successes, 1);
    // The first request with 401 and its repeat.
    QCOMPARE(m_server->requestCount("app/user/info"), 2);
    QCOMPARE(logCount(QStringLiteral("检测到 401！尝试自动重新登录...")), 1);
    QCOMPARE(logCount(QStringLiteral("重新登录成功，重试请求: app/user/info")), 1);

    // A repeat that meets 401 again is reported without a second sign-in.
    m_out = Outcome{};
    signIns = 0;
    // The route now refuses every token, so the repeat after a successful sign-in fails as well.
    m_server->route("GET", "app/user/info", TestServer::envelope("", 401, QStringLiteral("expired"), 401));
    get("app/user/info");
    waitFinished();
    QCOMPARE(signIns, 1);
    QCOMPARE(m_out.errors, 1);
    QCOMPARE(m_out.error.code, qint64(401));
    // Two requests from the first half and two from this one. A loop of sign-in and repeat would
    // go past 4.
    QCOMPARE(m_server->requestCount("app/user/info"), 4);
}

void TstApiClient::concurrentUnauthorizedShareOneSignIn()
{
    AuthService::setToken(QStringLiteral("old"));
    // Both paths behave alike: 401 for the old token, data for the new one.
    for (const char* p : {"app/a", "app/b"})
        m_server->route("GET", QString::fromLatin1(p), [](const HttpRequest& r) {
            if (r.header("Authorization") == "Bearer fresh")
                return TestServer::envelope(R"("ok")");
            return TestServer::envelope("", 401, QStringLiteral("expired"), 401);
        });
    int signIns = 0;
    std::function<void(const QString&)> pending;
    ApiClient::setReLoginCallback([&](ApiClient::ReLogin reLogin) {
        reLogin.signingIn();
        const auto done = reLogin.done;
        ++signIns;
        pending = done; // answered once both 401s are in
    });
    // Two calls are open at once, so each needs its own outcome; get() records into m_out alone.
    Outcome a, b;
    auto opts = [](Outcome* o) {
        ApiRequestOptions x;
        x.onSuccess = [o](const Json&) { ++o->successes; };
        x.onError = [o](const ApiError& e) {
            ++o->errors;
            o->error = e;
        };
        x.onFinished = [o]() { o->finished = true; };
        return x;
    };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/a"), opts(&a));
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/b"), opts(&b));
    QTRY_COMPARE(m_server->requestCount(), 2);
    QTRY_VERIFY(pending);
    // Both requests have reached the server, but their answers may still be on the way. The wait
    // lets the second 401 arrive, which is when a second sign-in would start.
    QTest::qWait(100);
    QCOMPARE(signIns, 1);
    // The new token is stored before pending() releases the waiting calls, as their repeats must
    // carry it.
    AuthService::setToken(QStringLiteral("fresh"));
    pending(QStringLiteral("fresh"));
    QTRY_VERIFY(a.finished && b.finished);
    QCOMPARE(signIns, 1);
    QCOMPARE(a.successes, 1);
    QCOMPARE(b.successes, 1);
    // Each call sends its first request and one repeat, 2 x 2 = 4. One sign-in served both.
    QCOMPARE(m_server->requestCount(), 4);
}

void TstApiClient::failedSignInLogsOut()
{
    AuthService::setToken(QStringLiteral("old"));
    // Put straight into the store's map, so there is an entry for the logout to remove.
    m_secrets->values.insert(QStringLiteral("token"), QStringLiteral("old"));
    m_server->route("GET", "app/x", TestServer::envelope("", 401, QStringLiteral("登录已过期"), 401));
    int signIns = 0;
    ApiClient::setReLoginCallback([&](ApiClient::ReLogin reLogin) {
        reLogin.signingIn();
        const auto done = reLogin.done;
        ++signIns;
        // An empty token means that the sign-in failed. It is reported from within the callback,
        // so done has to work before the callback has returned.
        done(QString());
    });
    get("app/x");
    waitFinished();
    QCOMPARE(signIns, 1);
    QCOMPARE(m_out.errors, 1);
    QCOMPARE(m_out.error.code, qint64(401));
    // The caller gets the message of the original 401, not one about the failed sign-in.
    QCOMPARE(m_out.error.message, QStringLiteral("登录已过期"));
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[401] 登录已过期")});
    QCOMPARE(AuthService::token(), QString());
    // Polled, because the entry may leave the store some time after the call has finished.
    QTRY_VERIFY(!m_secrets->values.contains(QStringLiteral("token")));
}

void TstApiClient::loginPathIsNotRecovered()
{
    // A 401 from the login itself means that the sign-in was refused. Recovering from it would
    // sign in again in order to sign in.
    m_server->route("POST", "app/user/login", TestServer::envelope("", 401, QStringLiteral("no"), 401));
    int signIns = 0;
    ApiClient::setReLoginCallback([&](ApiClient::ReLogin reLogin) {
        reLogin.signingIn();
        const auto done = reLogin.done;
        ++signIns;
        // Would hand out a token if the callback were called after all; the repeat would then show
        // up in the request count below.
        done(QStringLiteral("t"));
    });
    ApiRequestOptions o;
    o.body = Json::object();
    get("app/user/login", o, NWMethod::POST);
    waitFinished();
    QCOMPARE(signIns, 0);
    QCOMPARE(m_out.error.code, qint64(401));
    QCOMPARE(m_server->requestCount(), 1);
}

void TstApiClient::timestampRejectionCorrectsClock()
{
    // Two minutes, well past the 60 seconds that the route tolerates.
    const qint64 skewMs = 120 * 1000;
    // A server whose clock runs 120 s ahead. The first request carries the client's own time, a
    // difference of 120 s, and gets 403. The Date header of that answer shows the gap, the client
    // takes 120 s as its offset, and the repeat arrives with a difference of 0.
    m_server->route("GET", "app/x", [this, skewMs](const HttpRequest& r) {
        const qint64 serverSec = (m_clock->nowMs() + skewMs) / 1000;
        HttpResponse resp = std::abs(r.header("X-Client-Timestamp").toLongLong() - serverSec) > 60
            ? TestServer::envelope("", 403, QStringLiteral("Timestamp expired"), 403)
            : TestServer::envelope(R"("ok")");
        // Set on both answers. The client learns the server's time from this header, since the
        // envelope does not contain it.
        resp.setHeader("date", httpDate(m_clock->nowMs() + skewMs));
        return resp;
    });
    get("app/x");
    waitFinished();
    QCOMPARE(m_out.successes, 1);
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(ApiClient::instance().signing().clockOffsetSeconds(), qint64(120));
    // The manual clock has not moved, so the repeat's timestamp must equal the server's time
    // exactly.
    QCOMPARE(m_server->lastRequest().header("X-Client-Timestamp").toLongLong(), (m_clock->nowMs() + skewMs) / 1000);
    QCOMPARE(logCount(QStringLiteral("检测到时钟偏差导致 403")), 1);

    // A 403 about something else is not repeated.
    m_out = Outcome{};
    // Clears the two earlier requests, so the count of 1 below speaks for the second half alone.
    m_server->clearRequests();
    // A 403 whose message says nothing of the timestamp, so there is no reason to touch the clock
    // or to try again.
    m_server->route("GET", "app/y", TestServer::envelope("", 403, QStringLiteral("Forbidden"), 403));
    get("app/y");
    waitFinished();
    QCOMPARE(m_out.error.code, qint64(403));
    QCOMPARE(m_server->requestCount(), 1);
}

void TstApiClient::compressedBodies_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("header"); // the header as sent, when it differs
    QTest::newRow("br") << QByteArray("br") << QByteArray();
    // Same Brotli bytes, but the coding is named in capitals: names of codings are compared
    // without regard to case.
    QTest::newRow("BR-upper-case") << QByteArray("br") << QByteArray("BR");
    QTest::newRow("gzip") << QByteArray("gzip") << QByteArray();
    QTest::newRow("deflate") << QByteArray("deflate") << QByteArray();
    QTest::newRow("identity") << QByteArray() << QByteArray();
}

void TstApiClient::compressedBodies()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, header);
    const QByteArray body = R"({"code":0,"data":{"name":"贵州茅台","bars":[1,2,3]}})";
    // The body is encoded here and passed on as finished bytes, so the header set below has to
    // name the same coding.
    HttpResponse r = HttpResponse::json(200, dev::encodeContent(body, encoding));
    if (!encoding.isEmpty())
        r.setHeader("Content-Encoding", header.isEmpty() ? encoding : header);
    m_server->route("GET", "app/x", r);
    get("app/x");
    waitFinished();
    QCOMPARE(m_out.successes, 1);
    QCOMPARE(JsonReader(m_out.data).stringOr("name"), QStringLiteral("贵州茅台"));
    // The client names the codings it accepts itself, and these are the ones the rows above cover.
    QCOMPARE(m_server->lastRequest().header("Accept-Encoding"), QByteArray("gzip, deflate, br"));
}

void TstApiClient::undecodableBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("contentType");
    const QByteArray json = "application/json";
    // The length is given because the literal contains a zero byte, at which a QByteArray made
    // from the bare pointer would stop: 3 + 17 = 20 bytes. The same goes for the 11 bytes of
    // corrupt-gzip.
    QTest::newRow("corrupt-br") << QByteArray("\x1b\x03\x00not brotli at all", 20) << QByteArray("br") << json;
    // The last 4 bytes are missing, so the stream begins well and breaks off. Whatever had been
    // unpacked by then must not pass for an answer.
    QTest::newRow("cut-br") << dev::brotliCompress(R"({"code":0,"data":[1,2,3,4,5,6,7,8,9]})").chopped(4) << QByteArray("br") << json;
    // Without the header the bytes are taken as plain text and fail as JSON; the client does not
    // guess at a coding.
    QTest::newRow("br-bytes-without-header") << dev::brotliCompress(R"({"code":0})") << QByteArray() << json;
    QTest::newRow("corrupt-gzip") << QByteArray("\x1f\x8b\x08\x00garbage", 11) << QByteArray("gzip") << json;
    // A gzip stream ends with 8 bytes of checksum and length. Cutting 6 leaves the compressed data
    // whole and only this trailer short, and the answer is refused all the same.
    QTest::newRow("cut-gzip") << dev::encodeContent(R"({"code":0,"data":[1,2,3,4,5,6,7,8,9]})", "gzip").chopped(6) << QByteArray("gzip") << json;
    // Readable JSON under a wrong label fails too. The header is taken at its word, with no second
    // try on the raw bytes.
    QTest::newRow("plain-json-labelled-gzip") << QByteArray(R"({"code":0,"data":[1]})") << QByteArray("gzip") << json;
    QTest::newRow("plain-json-labelled-br") << QByteArray(R"({"code":0,"data":[1]})") << QByteArray("br") << json;
    // C3 opens a two-byte character, but 28 is not a continuation byte. In the next row C0 AF is
    // an overlong form of the slash, which UTF-8 forbids although its bit pattern can be worked
    // out.
    QTest::newRow("malformed-utf8") << QByteArray("{\"code\":0,\"data\":\"\xC3\x28\"}") << QByteArray() << json;
    QTest::newRow("overlong-utf8") << QByteArray("{\"code\":0,\"data\":\"\xC0\xAF\"}") << QByteArray() << json;
    QTest::newRow("invalid-json") << QByteArray("{\"code\":0,") << QByteArray() << json;
    QTest::newRow("html-page") << QByteArray("<!DOCTYPE html><html><body>502 Bad Gateway</body></html>") << QByteArray()
                               << QByteArray("text/html; charset=utf-8");
}

void TstApiClient::undecodableBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, contentType);
    HttpResponse r = HttpResponse::json(200, body);
    r.setHeader("Content-Type", contentType);
    if (!encoding.isEmpty())
        r.setHeader("Content-Encoding", encoding);
    m_server->route("GET", "app/x", r);
    // Whatever the caller expects, a 2xx answer that is no JSON document is a failure: the
    // toast first, then the error callback, and the decoding's own line in the log.
    for (const ApiExpect expect : {ApiExpect::Any, ApiExpect::Raw, ApiExpect::Map, ApiExpect::List}) {
        // The same route is asked four times, so outcome, toasts and log are emptied for each
        // round to keep the counts of 1 below valid.
        m_out = Outcome{};
        m_presenter->clear();
        m_log.clear();
        ApiRequestOptions o;
        o.expect = expect;
        get("app/x", o);
        waitFinished();
        QCOMPARE(m_out.successes, 0);
        QCOMPARE(m_out.errors, 1);
        QCOMPARE(m_out.error.code, qint64(-2));
        QCOMPARE(m_out.error.message, QStringLiteral("服务器返回的数据格式不正确"));
        QCOMPARE(m_out.toastsAtError, 1);
        QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[-2] 服务器返回的数据格式不正确")});
        QCOMPARE(logCount(QStringLiteral("Response 解析或解压失败: ")), 1);
        QVERIFY(ApiClient::instance().serverConnected().value());
    }
    // One request for each of the four expectations. Retry was left at its default, so a repeat
    // would have raised the number.
    QCOMPARE(m_server->requestCount("app/x"), 4); // never repeated

    // The services' GET seam reports it to its failure branch as well, raw body asked or not.
    for (const bool raw : {false, true}) {
        bool succeeded = false;
        std::optional<ApiError> failed;
        ApiGetRequest request;
        request.path = QStringLiteral("app/x");
        request.rawBody = raw;
        // Turns off the toast for this call; the failure still has to reach the callback.
        request.showError = false;
        // The callbacks are bound to this object, so it has to live until the wait below is over.
        QObject context;
        defaultApiGet()(request, &context, [&succeeded](const Json&) { succeeded = true; },
                        [&failed](const ApiError& e) { failed = e; });
        // This interface has no finished callback, so the wait is for the failure itself.
        QTRY_VERIFY(failed.has_value());
        QVERIFY(!succeeded);
        QCOMPARE(failed->code, qint64(-2));
    }
}

void TstApiClient::bodyCutWithoutALength()
{
    // HTTP/1.0 style: no length, the end of the body is the end of the connection, which comes
    // half-way through the JSON. Nothing tells the transport that it was cut.
    QTcpServer cut;
    QVERIFY(cut.listen(QHostAddress::LocalHost, 0));
    connect(&cut, &QTcpServer::newConnection, this, [&]() {
        QTcpSocket* s = cut.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [s]() {
            s->readAll();
            // The headers announce the end by Connection: close and give no Content-Length, so the
            // early end looks like a regular one.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"code\":0,\"data\":[{\"c\":\"600519\",\"o\":1");
            s->flush();
            s->disconnectFromHost();
        });
        // The socket ends itself once the connection is closed, since no one else keeps a pointer
        // to it.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(cut.serverPort()));
    ApiRequestOptions o;
    o.expect = ApiExpect::List;
    get("app/x", o);
    waitFinished();
    QCOMPARE(m_out.successes, 0);
    QCOMPARE(m_out.errors, 1);
    // The cut shows up in the JSON parser, hence -2. With a Content-Length the same cut is a
    // transport failure, -103, as in truncatedBodyIsReceiveFailure.
    QCOMPARE(m_out.error.code, qint64(-2));
    QCOMPARE(m_out.error.message, QStringLiteral("服务器返回的数据格式不正确"));
}

void TstApiClient::parsedDataAsTheJsonValue_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("expect");
    QTest::addColumn<bool>("fromDocument"); // the data comes straight from simdjson's document

    const int list = int(ApiExpect::List), map = int(ApiExpect::Map), any = int(ApiExpect::Any);
    // Saves the casts in the long table. The arguments stand in another order than the columns, so
    // that the encoding can be left out.
    const auto row = [](const char* name, const QByteArray& body, int expect, bool fromDocument,
                        const QByteArray& encoding = {}) {
        QTest::newRow(name) << body << encoding << expect << fromDocument;
    };
    const QByteArray bars = R"({"code":0,"msg":"success","data":[{"c":"600519","o":1.5,"ti":{"m5":2}}],"success":true})";
    row("list", bars, list, true);
    row("list, br", bars, list, true, "br");
    row("list, gzip", bars, list, true, "gzip");
    row("map", R"({"code":0,"data":{"a":[1]}})", map, true);
    row("any", R"({"code":0,"data":5})", any, true);
    row("body is the list", "[1,2]", list, true);
    // In rows that fail, fromDocument is false because the success callback does not run and the
    // flag keeps its initial value.
    row("body is a list, map expected", "[1]", map, false);
    // The empty list that stands in for missing data is made by the client. There is no such
    // element in the document, so the caller gets an ordinary value.
    row("data absent", R"({"code":0})", list, false);
    row("data null", R"({"code":0,"data":null})", list, false);
    row("data null, any", R"({"code":0,"data":null})", any, false);
    row("data of another kind", R"({"code":0,"data":{}})", list, false);
    row("error code", R"({"code":5,"msg":"失败了","data":[1]})", list, false);
    row("error code, message key", R"({"code":7,"message":"m","data":[1]})", list, false);
    // Together with the next row this repeats the rule from envelopeRules, here for the other
    // path: a true flag or a good code is enough.
    row("success flag beside an error code", R"({"code":5,"success":true,"data":[1]})", list, true);
    row("code 200, success false", R"({"code":200,"success":false,"data":[]})", list, true);
    row("code 200.0", R"({"code":200.0,"data":[]})", list, true);
    row("code as text", R"({"code":"200","data":[]})", list, false);
    // This is 2^64 - 1, which fits an unsigned 64-bit number but not a signed one. The next row
    // fits neither; both have to fail the same way on the two paths.
    row("code past the signed range", R"({"code":18446744073709551615,"data":[]})", list, false);
    row("code past 64 bits", R"({"code":99999999999999999999,"data":[]})", list, false);
    // A null code counts as absent, and an envelope without a code is no failure, so the data is
    // delivered.
    row("code null", R"({"code":null,"msg":"x","data":[3]})", list, true);
    row("message not text", R"({"code":1,"msg":5})", list, false);
    // The type of the message is checked even when the code says success, so this row fails
    // although its data is fine.
    row("message not text on success", R"({"code":0,"msg":5,"data":[1]})", list, false);
    row("success not a boolean", R"({"code":0,"success":"yes","data":[1]})", list, false);
    // With a repeated key the last one counts: code 5 and then 0 is a success, 0 and then 9 in the
    // next row is an error. A reader that stopped at the first match would get both wrong.
    row("repeated code, last one counts", R"({"code":5,"data":[1],"code":0})", list, true);
    row("repeated code, last one an error", R"({"code":0,"data":[1],"code":9,"msg":"坏"})", list, false);
    row("repeated data", R"({"code":0,"data":"x","data":[2]})", list, true);
    row("invalid UTF-8", "{\"code\":0,\"data\":[\"\xC3\x28\"]}", list, false);
    row("overlong UTF-8", "{\"code\":0,\"data\":[\"\xC0\xAF\"]}", list, false);
    // 1e400 lies beyond the largest double, about 1.8e308, so the answer is refused and not turned
    // into infinity.
    row("number overflow", R"({"code":0,"data":[1e400]})", list, false);
    row("invalid JSON", R"({"code":0,"data":[)", list, false);
    row("empty body", "", list, false);
    row("corrupt br", QByteArray("\x1b\x03\x00not brotli at all", 20), list, false, "as-is br");
    // 255 nested lists plus the envelope object around them make 256 levels, which are accepted.
    // The next row has 257 and fails.
    row("nesting at the limit", R"({"code":0,"data":)" + QByteArray(255, '[') + QByteArray(255, ']') + "}", list, true);
    row("nesting past the limit", R"({"code":0,"data":)" + QByteArray(256, '[') + QByteArray(256, ']') + "}", list, false);
}

void TstApiClient::parsedDataAsTheJsonValue()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(int, expect);
    QFETCH(bool, fromDocument);

    // "as-is <coding>": the body is sent as it stands under that header.
    const bool asIs = encoding.startsWith("as-is ");
    // Drops the six characters of "as-is ", so "as-is br" becomes "br" for the header. asIs was
    // worked out before, as the prefix is gone from here on.
    if (asIs)
        encoding = encoding.mid(6);
    HttpResponse r = HttpResponse::json(200, encoding.isEmpty() || asIs ? body : dev::encodeContent(body, encoding));
    if (!encoding.isEmpty())
        r.setHeader("Content-Encoding", encoding);
    m_server->route("POST", "app/day/his", r);

    // What a caller sees: outcome, data, error, toasts and log lines.
    const auto run = [this, expect](bool parsed, bool* cameFromDocument) {
        // Both runs start from the same empty state, otherwise toasts and log lines of the first
        // would count in the second.
        m_out = Outcome{};
        m_presenter->clear();
        m_log.clear();
        ApiRequestOptions o;
        o.expect = ApiExpect(expect);
        o.retry = false;
        // get() still adds its own onSuccess beside this callback. If the client called both,
        // successes would be 2 and the comparison of the two runs would fail.
        if (parsed) {
            Outcome* out = &m_out;
            o.onSuccessParsed = [out, cameFromDocument](json::ParsedValue&& data) {
                ++out->successes;
                *cameFromDocument = data.fast != nullptr;
                // The data is either an element of the parsed document or an ordinary value, and
                // fast tells which. The element is turned into a Json here, while the document it
                // belongs to is still held by data.
                out->data = data.fast ? json::toJson(data.fast->element).value_or(Json()) : std::move(data.value);
            };
        }
        get("app/day/his", o, NWMethod::POST);
        waitFinished();
        // Everything observable is gathered into one tuple, so a difference in message, toast or
        // log between the two paths fails the test as well as one in the data.
        return std::make_tuple(m_out.successes, m_out.errors, json::dump(m_out.data), m_out.error.code,
                               m_out.error.message, m_out.error.data ? json::dump(*m_out.error.data) : QString(),
                               m_presenter->toasts(), logCount(QStringLiteral("Response 解析或解压失败")),
                               logCount(QStringLiteral("Exception")));
    };
    // The first run does not write this, but the lambda takes a pointer in either case.
    bool unused = false;
    const auto asJsonValue = run(false, &unused);
    bool cameFromDocument = false;
    const auto asParsed = run(true, &cameFromDocument);
    // The ordinary path is the yardstick: the row does not say what the right answer is, only that
    // both paths give the same one.
    QCOMPARE(asParsed, asJsonValue);
    // Guards the shortcut itself. If the client quietly converted everything first, the results
    // above would still agree, but this would fail.
    QCOMPARE(cameFromDocument, fromDocument);
    QVERIFY(ApiClient::instance().serverConnected().value());
}

void TstApiClient::refreshedTokenWrittenOnce()
{
    AuthService::setToken(QStringLiteral("old"));
    HttpResponse r = TestServer::envelope("1");
    // The first answer replaces the token "old". The second one carries the same token again and
    // must not cause another write.
    r.setHeader("x-new-token", "renewed");
    m_server->route("GET", "app/x", r);
    get("app/x");
    waitFinished();
    m_out = Outcome{};
    get("app/x");
    waitFinished();
    QCOMPARE(AuthService::token(), QStringLiteral("renewed"));
    QTRY_COMPARE(m_secrets->values.value(QStringLiteral("token")), QStringLiteral("renewed"));
    // Two answers brought the header, yet the store was written once.
    QCOMPARE(m_secrets->writes.value(QStringLiteral("token")), 1);
    QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer renewed"));

    // An empty header changes nothing.
    r.setHeader("x-new-token", "");
    // The response is used again with the header present but empty, which must not be taken as a
    // new, empty token.
    m_server->route("GET", "app/y", r);
    m_out = Outcome{};
    get("app/y");
    waitFinished();
    QCOMPARE(AuthService::token(), QStringLiteral("renewed"));
}

void TstApiClient::overlayTimings()
{
    m_server->route("GET", "app/x", TestServer::envelope("1"));
    ApiRequestOptions o;
    o.loadingText = QStringLiteral("加载中...");
    bool succeeded = false;
    // Marks the outcome separately from m_out.finished, because with an overlay the two come 500
    // ms apart.
    o.onSuccess = [&](const Json&) { succeeded = true; };
    get("app/x", o);
    // Checked without running the event loop: the overlay is up by the time request() returns.
    QCOMPARE(m_presenter->overlayEvents().size(), 1);
    QCOMPARE(m_presenter->overlayEvents().first().what, RecordingPresenter::What::ShowOverlay);
    QCOMPARE(m_presenter->overlayEvents().first().text, QStringLiteral("加载中..."));
    QTRY_VERIFY(succeeded);
    // Removed 500 ms after the outcome; the call completes then.
    m_clock->advance(499);
    QVERIFY(m_presenter->overlayShown());
    // onSuccess has run, but the call is not finished as long as the overlay is still there.
    QVERIFY(!m_out.finished);
    m_clock->advance(1);
    // No wait is needed in between, as advance() fires the timers that fall due.
    QVERIFY(!m_presenter->overlayShown());
    QVERIFY(m_out.finished);

    // An envelope failure also keeps it 500 ms.
    m_out = Outcome{};
    m_presenter->clear();
    m_server->route("GET", "app/y", HttpResponse::json(200, R"({"code":9,"msg":"no"})"));
    // Emptied so that get() puts its recording callback back; the lambda above would otherwise
    // stay in use.
    o.onSuccess = {};
    get("app/y", o);
    // Waits for the error and not for finished, which comes only after the clock has been moved
    // below.
    QTRY_COMPARE(m_out.errors, 1);
    QVERIFY(m_presenter->overlayShown());
    m_clock->advance(500);
    QVERIFY(!m_presenter->overlayShown());

    // No loading text: nothing shown.
    m_out = Outcome{};
    m_presenter->clear();
    get("app/x");
    waitFinished();
    QVERIFY(m_presenter->overlayEvents().isEmpty());
}

void TstApiClient::overlayRemovedAtOnceOnFailure()
{
    m_server->routeSequence("GET", "app/x", {HttpResponse::json(429, ""), HttpResponse::json(429, "")});
    ApiRequestOptions o;
    o.loadingText = QStringLiteral("加载中...");
    get("app/x", o);
    // Makes sure that the first attempt is out before the test looks for the overlay to go.
    QTRY_COMPARE(m_server->requestCount(), 1);
    // Removed when the failure arrives, shown again for the repeat 600 ms later.
    QTRY_VERIFY(!m_presenter->overlayShown());
    m_clock->advance(600);
    QVERIFY(m_presenter->overlayShown());
    QTRY_COMPARE(m_out.errors, 1);
    // No advance lies between the error and this check. A transport failure removes the overlay at
    // once, while an answered call keeps it for 500 ms.
    QVERIFY(!m_presenter->overlayShown());
    const auto events = m_presenter->events;
    // There is one toast for two failed attempts, and it comes after the last dismissal, so it
    // does not appear beneath an overlay.
    QCOMPARE(events.size(), 5); // show, dismiss, show, dismiss, toast
    QCOMPARE(events[3].what, RecordingPresenter::What::DismissOverlay);
    QCOMPARE(events[4].what, RecordingPresenter::What::Toast);
    QCOMPARE(events[2].atMs - events[1].atMs, 600);
}

void TstApiClient::goneContextDropsCallbacks()
{
    HttpResponse slow = TestServer::envelope("1");
    // Keeps the answer back, so that the page is surely gone before it comes.
    slow.delayMs = 100;
    m_server->route("GET", "app/x", slow);
    m_server->route("GET", "app/y", HttpResponse::json(200, R"({"code":3,"msg":"x"})"));
    // The first path ends in success and the second in an envelope failure, so both kinds of
    // callback are covered.
    for (const char* path : {"app/x", "app/y"}) {
        auto* page = new QObject();
        int calls = 0;
        ApiRequestOptions o;
        o.context = page;
        o.onSuccess = [&](const Json&) { ++calls; };
        o.onError = [&](const ApiError&) { ++calls; };
        o.onFinished = [&]() { ++calls; };
        o.showError = false;
        // Called directly, because get() would replace the onFinished that has to be counted here.
        ApiClient::instance().request(NWMethod::GET, QString::fromLatin1(path), o);
        delete page;
        // The request still reaches the server: deleting the context drops the callbacks, not the
        // request.
        QTRY_COMPARE(m_server->requestCount(QString::fromLatin1(path)), 1);
        // Three times the 100 ms delay of the slow route, so the answer is in when the calls are
        // counted.
        QTest::qWait(300);
        QCOMPARE(calls, 0);
    }
}

void TstApiClient::exceptionInCallbackBecomesError()
{
    m_server->route("GET", "app/x", TestServer::envelope("1"));
    ApiRequestOptions o;
    // The answer itself is good and the exception comes from the page's code. It must not escape
    // into the event loop, and the caller learns of it through onError.
    o.onSuccess = [](const Json&) { throw std::runtime_error("boom in page"); };
    get("app/x", o);
    waitFinished();
    QCOMPARE(m_out.errors, 1);
    QCOMPARE(m_out.error.code, qint64(-2));
    QCOMPARE(m_out.error.message, QStringLiteral("boom in page"));
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[-2] boom in page")});
    QCOMPARE(logCount(QStringLiteral("Exception: boom in page")), 1);

    // An error callback that throws as well is contained.
    m_out = Outcome{};
    // From here on m_out.errors is no longer counted. What remains to check is that the call still
    // finishes and that the second exception reaches the log.
    o.onError = [](const ApiError&) { throw std::runtime_error("boom again"); };
    get("app/x", o);
    waitFinished();
    QVERIFY(logCount(QStringLiteral("boom again")) >= 1);
}

void TstApiClient::requestHeadersAndSignature()
{
    AuthService::setToken(QStringLiteral("tok-1"));
    m_server->route("POST", "app/x", TestServer::envelope("1"));
    ApiRequestOptions o;
    o.body = Json{{"k", "v"}};
    o.query = Json{{"a", 1}};
    o.headers.insert(QStringLiteral("X-Extra"), QStringLiteral("e"));
    get("app/x", o, NWMethod::POST);
    waitFinished();
    HttpRequest r = m_server->lastRequest();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(r.header("X-Client-Type"), QByteArray("macOS"));
    QCOMPARE(r.header("X-Extra"), QByteArray("e"));
    QVERIFY(r.header("Content-Type").startsWith("application/json"));
    // The body is sent as compact JSON without spaces.
    QCOMPARE(r.body, QByteArray(R"({"k":"v"})"));
    const QByteArray ts = QByteArray::number(m_clock->nowMs() / 1000);
    QCOMPARE(r.header("X-Client-Timestamp"), ts);
    // Checked here with Qt's HMAC, independently of the client's own code.
    const QByteArray message = signingFingerprint().toUtf8() + "|" + ts + "|/app/x|tok-1";
    // The signed text is the fingerprint, the timestamp in seconds, the path with a leading slash
    // and the token, joined by "|". The query is not part of it, although this request has one.
    // The result is HMAC-SHA256 in lower-case hex.
    const QByteArray expected =
        QMessageAuthenticationCode::hash(message, SecuritySettings::current().signingKey, QCryptographicHash::Sha256).toHex();
    QCOMPARE(r.header("X-Client-Signature"), expected);

    // An empty Authorization sends no token and signs the empty token.
    m_out = Outcome{};
    // A header given by the caller goes before the session's own, and an empty value means that
    // none is sent.
    o.headers.insert(QStringLiteral("Authorization"), QString());
    get("app/x", o, NWMethod::POST);
    waitFinished();
    r = m_server->lastRequest();
    QVERIFY(!r.hasHeader("Authorization"));
    // The clock has not moved, so the same timestamp still holds. The text ends with the
    // separator, since the token after it is empty.
    const QByteArray message2 = signingFingerprint().toUtf8() + "|" + ts + "|/app/x|";
    QCOMPARE(r.header("X-Client-Signature"),
             QMessageAuthenticationCode::hash(message2, SecuritySettings::current().signingKey, QCryptographicHash::Sha256).toHex());

    // Every method maps to its verb.
    for (auto [m, verb] : {std::pair{NWMethod::PUT, QByteArray("PUT")}, std::pair{NWMethod::DELETE, QByteArray("DELETE")}}) {
        // The route exists for this one verb, and the verb that arrived is compared below as well.
        m_server->route(verb, "app/x", TestServer::envelope("1"));
        m_out = Outcome{};
        get("app/x", {}, m);
        waitFinished();
        QCOMPARE(m_server->lastRequest().method, verb);
    }
}

void TstApiClient::queryValuesArePercentEncoded()
{
    m_server->route("GET", "app/q", TestServer::envelope("1"));
    ApiRequestOptions o;
    // One entry for each kind of value: text with reserved characters, non-ASCII text, number,
    // boolean, list and null.
    o.query = Json{{"q", "a+b c&d"}, {"name", "茅台"}, {"n", 5}, {"flag", true}, {"list", {1, 2}}, {"none", nullptr}};
    get("app/q", o);
    waitFinished();
    const HttpRequest r = m_server->lastRequest();
    // The entries keep the order in which they were written. A list repeats its key for each
    // element, and null is left out altogether. The space becomes %20 and not "+".
    QCOMPARE(r.target, QByteArray("/app/q?q=a%2Bb%20c%26d&name=%E8%8C%85%E5%8F%B0&n=5&flag=true&list=1&list=2"));
    QCOMPARE(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a+b c&d"));
    // An unescaped "+" in a query is read as a space by form decoding, so "a+b" would arrive as "a
    // b".
    QCOMPARE(encodeQueryValue(QStringLiteral("+")), QStringLiteral("%2B"));
}

// ---------------------------------------------------------------------------------------------------

void TstApiClient::redirectsAreErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("scheme"); // of the redirect's target
    QTest::newRow("302-to-unpinned-tls") << 302 << "app/x" << int(NWMethod::GET) << "https";
    // With 307 and 308 a client that follows repeats the method and the body, which here would
    // send the login data to the second server.
    QTest::newRow("307-login-post") << 307 << "app/user/login" << int(NWMethod::POST) << "https";
    QTest::newRow("301-to-plain-http") << 301 << "app/x" << int(NWMethod::GET) << "http";
    QTest::newRow("308-post-to-plain-http") << 308 << "app/x" << int(NWMethod::POST) << "http";
}

void TstApiClient::redirectsAreErrors()
{
    QFETCH(int, status);
    QFETCH(QString, path);
    QFETCH(int, method);
    QFETCH(QString, scheme);

    // A pinned server that redirects to a second one, which must not see a single byte.
    ByteCountingServer second;
    QVERIFY(second.listen(QHostAddress::LocalHost, 0));
    const TestCertificate cert = makeCertificate({KeyKind::Rsa});
    TestServer pinned;
    QVERIFY(pinned.startTls(cert));
    // Accepts this certificate on the first server's port alone, so a TLS connection to the second
    // one would be refused as well.
    ApiClient::instance().setCertificateCheck([&](const QByteArray& der, const QString&, int port) {
        return der == cert.der && port == pinned.port();
    });
    HttpResponse redirect = HttpResponse::text(status, "moved");
    redirect.setHeader("Location", QStringLiteral("%1://127.0.0.1:%2/%3").arg(scheme).arg(second.serverPort()).arg(path).toUtf8());
    // The "*" answers each method, as the rows use GET and POST.
    pinned.route("*", path, redirect);
    ApiClient::setBaseUrl(pinned.baseUrl());
    AuthService::setToken(QStringLiteral("secret-token"));

    ApiRequestOptions o;
    o.retry = false;
    if (NWMethod(method) == NWMethod::POST)
        o.body = Json{{"account", "13800000000"}, {"password", "pw"}};
    get(path, o, NWMethod(method));
    waitFinished();
    QTest::qWait(100); // time for a follow-up that must not come
    QCOMPARE(m_out.errors, 1);
    // The redirect's own status is the error code; it is handled like any other unwanted status.
    QCOMPARE(m_out.error.code, qint64(status));
    QCOMPARE(pinned.requestCount(), 1);
    // Stricter than counting bytes: not even a connection may have been opened.
    QCOMPARE(second.connections, 0);
    QCOMPARE(second.bytes, qint64(0));
}

void TstApiClient::plainHttpOnlyToLoopback_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("sent");
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("localhost") << "localhost" << true;
    // This address and the domain in the next row are reserved for documentation, so no real host
    // stands behind them.
    QTest::newRow("lan-address") << "192.0.2.10" << false;
    QTest::newRow("host-name") << "api.example.com" << false;
}

void TstApiClient::plainHttpOnlyToLoopback()
{
    QFETCH(QString, host);
    QFETCH(bool, sent);
    m_server->route("GET", "app/x", TestServer::envelope("1"));
    // The rows differ in the host alone; the server, its port and the route stay the same.
    ApiClient::setBaseUrl(m_server->baseUrl(host));
    AuthService::setToken(QStringLiteral("secret-token"));
    ApiRequestOptions o;
    o.retry = false;
    get("app/x", o);
    waitFinished();
    if (sent) {
        QCOMPARE(m_out.successes, 1);
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer secret-token"));
        return;
    }
    QCOMPARE(m_out.errors, 1);
    // The same code as for a refused certificate. It is a refusal by the client and not a network
    // failure, so the message names the reason.
    QCOMPARE(m_out.error.code, qint64(-105));
    QCOMPARE(m_out.error.message, QStringLiteral("安全校验未通过：未加密的连接只允许用于本机开发服务器"));
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[-105] 安全校验未通过：未加密的连接只允许用于本机开发服务器")});
}

void TstApiClient::tricklingServerMeetsDeadline()
{
    // One body byte per (manual) second: each byte restarts the receive timer, the deadline holds.
    QTcpServer trickle;
    QVERIFY(trickle.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    connect(&trickle, &QTcpServer::newConnection, this, [&]() { peer = trickle.nextPendingConnection(); });
    ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(trickle.serverPort()));
    ApiRequestOptions o;
    o.retry = false;
    get("app/x", o);
    QTRY_VERIFY(peer);
    QTRY_VERIFY(peer->bytesAvailable() > 0);
    // Promises 100000 bytes, far more than the loop below sends, so the body cannot complete.
    peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
    const ApiClient::Timeouts t = ApiClient::instance().timeouts();
    // The deadline is the sum of the three limits. With the 10, 15 and 15 seconds seen in the
    // time-out tests that is 40 seconds.
    const int deadlineSeconds = (t.connectMs + t.sendMs + t.receiveMs) / 1000;
    int seconds = 0;
    // The 5 extra seconds end the loop if the deadline does not work, so the test fails and does
    // not hang.
    while (!m_out.finished && seconds < deadlineSeconds + 5) {
        peer->write(" ");
        peer->flush();
        // Real time for the byte to arrive before the clock moves on. It restarts the receive
        // timer, so that timer sees one second at a time and does not reach its limit.
        QTest::qWait(20);
        m_clock->advance(1000);
        ++seconds;
        QTest::qWait(5);
    }
    QTRY_VERIFY(m_out.finished);
    // Ended in the very second in which the sum is reached, neither earlier through the receive
    // timer nor later.
    QCOMPARE(seconds, deadlineSeconds);
    QCOMPARE(m_out.error.code, qint64(-103));
    QCOMPARE(m_out.error.message, QStringLiteral("接收超时"));
    delete peer;
}

void TstApiClient::deadlineCoversTheRepeat()
{
    // The same trickle with the automatic repeat allowed: the deadline covers the whole call,
    // so the call ends when the first attempt's time is up, without a second exchange.
    QTcpServer trickle;
    QVERIFY(trickle.listen(QHostAddress::LocalHost, 0));
    // Collects each connection, so that a second exchange would be seen by the count at the end.
    QList<QTcpSocket*> peers;
    connect(&trickle, &QTcpServer::newConnection, this, [&]() {
        while (QTcpSocket* s = trickle.nextPendingConnection()) {
            peers << s;
            connect(s, &QTcpSocket::readyRead, s, [s]() {
                // readyRead can fire more than once for a request. The property makes sure that
                // the header is sent a single time, since a second one would land in the body.
                if (s->property("answered").toBool())
                    return;
                s->setProperty("answered", true);
                s->readAll();
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
            });
        }
    });
    ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(trickle.serverPort()));
    get("app/x");
    QTRY_COMPARE(peers.size(), 1);
    QTRY_VERIFY(peers.first()->property("answered").toBool());
    const ApiClient::Timeouts t = ApiClient::instance().timeouts();
    const int deadlineSeconds = (t.connectMs + t.sendMs + t.receiveMs) / 1000;
    int seconds = 0;
    // Room for two full deadlines plus 5 seconds, so a repeat with a deadline of its own would
    // show up as a larger number of seconds instead of an early stop.
    while (!m_out.finished && seconds < 2 * deadlineSeconds + 5) {
        for (QTcpSocket* peer : std::as_const(peers))
            if (peer->state() == QAbstractSocket::ConnectedState && peer->property("answered").toBool()) {
                peer->write(" ");
                peer->flush();
            }
        QTest::qWait(20);
        m_clock->advance(1000);
        ++seconds;
        QTest::qWait(5);
    }
    QTRY_VERIFY(m_out.finished);
    QCOMPARE(seconds, deadlineSeconds);
    QCOMPARE(peers.size(), 1);
    QCOMPARE(m_out.errors, 1);
    QCOMPARE(m_out.error.code, qint64(-103));
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[-103] 接收超时")});
    qDeleteAll(peers);
}

void TstApiClient::truncatedBodyIsReceiveFailure()
{
    // The connection drops half-way through a 200 answer's body.
    QTcpServer cut;
    QVERIFY(cut.listen(QHostAddress::LocalHost, 0));
    connect(&cut, &QTcpServer::newConnection, this, [&]() {
        QTcpSocket* s = cut.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [s]() {
            s->readAll();
            // Announces 100 bytes and sends 13, so the transport itself can tell that the body is
            // incomplete.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"code\":0,\"da");
            s->flush();
            s->disconnectFromHost();
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(cut.serverPort()));
    ApiRequestOptions o;
    o.retry = false;
    get("app/x", o);
    waitFinished();
    QCOMPARE(m_out.successes, 0);
    QCOMPARE(m_out.errors, 1);
    // A receive failure and not the -2 of a malformed body, although the 13 bytes are no valid
    // JSON either.
    QCOMPARE(m_out.error.code, qint64(-103));
    QCOMPARE(m_out.error.message, QStringLiteral("接收数据不完整：连接在传输中断开"));
}

void TstApiClient::throwingErrorCallbackReportsOnce_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("code");
    // The two rows take different ways: an envelope failure calls back before its toast, a bad
    // HTTP status after it. The exception must do no harm in either order.
    QTest::newRow("envelope-failure") << QByteArray(R"({"code":1001,"msg":"bad"})") << 200 << qint64(1001);
    QTest::newRow("bad-response") << QByteArray(R"({"code":4001,"msg":"no"})") << 400 << qint64(4001);
}

void TstApiClient::throwingErrorCallbackReportsOnce()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(qint64, code);
    m_server->route("GET", "app/x", HttpResponse::json(status, body));
    int calls = 0;
    std::int64_t seen = 0;
    ApiRequestOptions o;
    o.retry = false;
    // Counts and notes the code before it throws, so the call is on record even though it did not
    // return normally.
    o.onError = [&](const ApiError& e) {
        ++calls;
        seen = e.code;
        throw std::runtime_error("boom in error callback");
    };
    get("app/x", o);
    waitFinished();
    QTest::qWait(50);
    // An exception from onSuccess is passed to onError, but one from onError is not passed to
    // onError again. The caller keeps the original code and does not see a second one for the
    // exception.
    QCOMPARE(calls, 1);
    QCOMPARE(seen, code);
    // The toast of the failure itself; the exception goes to the log and adds none.
    QCOMPARE(m_presenter->toasts().size(), 1);
    QCOMPARE(logCount(QStringLiteral("boom in error callback")), 1);
}

void TstApiClient::oversizedBodiesFail_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    // 70 MB of spaces: a few KB of Brotli that would unpack past every limit.
    const QByteArray huge(70 * 1024 * 1024, ' ');
    // The two compressed rows stay small on the wire, so a limit on the received bytes would not
    // stop them. The size has to be watched while unpacking.
    QTest::newRow("br-bomb") << dev::brotliCompress(huge, 1) << QByteArray("br");
    QTest::newRow("gzip-bomb") << dev::gzipCompress(huge) << QByteArray("gzip");
    // Under the size limit, but 8 MB out of a few KB.
    QTest::newRow("br-ratio") << dev::brotliCompress(QByteArray(8 * 1024 * 1024, 'a'), 1) << QByteArray("br");
    // Without compression the 70 MB themselves pass the limit of 64 MB while they are received.
    QTest::newRow("plain-too-large") << huge << QByteArray();
}

void TstApiClient::oversizedBodiesFail()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    HttpResponse r = HttpResponse::json(200, QByteArray());
    r.body = body;
    if (!encoding.isEmpty())
        r.setHeader("Content-Encoding", encoding);
    m_server->route("GET", "app/x", r);
    ApiRequestOptions o;
    // Raw leaves envelope and kind out of it, so the size alone can be the reason for the failure.
    o.expect = ApiExpect::Raw;
    get("app/x", o);
    // Longer than the usual 10 seconds, as tens of megabytes have to be sent or unpacked.
    QTRY_VERIFY_WITH_TIMEOUT(m_out.finished, 30000);
    QCOMPARE(m_out.successes, 0);
    QCOMPARE(m_out.errors, 1);
    QCOMPARE(m_out.error.code, qint64(-2));
    // The same text in all rows, including the one refused for its ratio, which stays below 64 MB.
    QCOMPARE(m_out.error.message, QStringLiteral("服务器返回的数据过大（超过 64 MB），已停止接收"));
    QCOMPARE(m_server->requestCount("app/x"), 1); // not worth a repeat
}

void TstApiClient::unauthorizedInsideRecoveryEnds()
{
    // The sign-in of a recovery makes a request of its own, which meets 401 with the new token.
    AuthService::setToken(QStringLiteral("old"));
    m_server->route("GET", "app/x", TestServer::envelope("", 401, QStringLiteral("expired"), 401));
    m_server->route("GET", "app/user/info", TestServer::envelope("", 401, QStringLiteral("expired"), 401));
    int signIns = 0;
    int innerErrors = 0;
    ApiClient::setReLoginCallback([&](ApiClient::ReLogin reLogin) {
        reLogin.signingIn();
        const auto done = reLogin.done;
        ++signIns;
        // The new token is stored before the inner request starts, so its 401 is about the new
        // token and not a late answer to the old one.
        AuthService::setToken(QStringLiteral("fresh-%1").arg(signIns));
        ApiRequestOptions inner;
        inner.showError = false;
        inner.onError = [&](const ApiError&) { ++innerErrors; };
        // signIns is captured by value, so the token name belongs to this sign-in. done is called
        // although the inner request failed, which lets the outer call go on to its repeat.
        inner.onFinished = [done, signIns]() { done(QStringLiteral("fresh-%1").arg(signIns)); };
        ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/user/info"), std::move(inner));
    });
    get("app/x");
    waitFinished();
    // The inner 401 must neither start a second sign-in nor wait for the running one. That one
    // ends only through done, which the inner request calls when it finishes, so waiting would
    // block both for good.
    QCOMPARE(signIns, 1);
    QCOMPARE(innerErrors, 1);
    QCOMPARE(m_out.errors, 1);
    QCOMPARE(m_out.error.code, qint64(401));

    // The next 401 starts a recovery of its own and ends as well.
    m_out = Outcome{};
    get("app/x");
    waitFinished();
    // The count goes to 2, so the first recovery left nothing behind that would block or suppress
    // the next.
    QCOMPARE(signIns, 2);
    QCOMPARE(innerErrors, 2);
    QCOMPARE(m_out.errors, 1);
}

// Needs an event loop but no window, hence the variant that creates a QCoreApplication. The moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TstApiClient)
#include "tst_api_client.moc"
