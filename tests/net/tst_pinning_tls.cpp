// Certificate pinning and fingerprint learning over real TLS connections: the API client against
// a local HTTPS server, with certificates and an Ed25519 key made by the test.
#include "account/auth_service.h"
#include "net/api_client.h"
#include "config/app_config_store.h"
#include "net/certificate_pinning.h"
#include "store/pinned_fingerprint.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/security_settings.h"
#include "config/tag_guides.h"
#include "platform/logger.h"
#include "recording_presenter.h"
#include "store/user_data.h"
#include "config/signal_tags.h"
#include "test_certificates.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {

// Result of one request, shared between the callbacks that get() registers and the copy it
// returns. If the wait runs out before any callback, finished stays false and successes stays 0.
struct Outcome {
    bool finished = false;
    int successes = 0;
    ApiError error;
};

// Rewrites a hex fingerprint in the notation a server may announce: "AB12" becomes "ab:12". An
// empty string stays empty, and an odd last digit would form a piece of its own.
QString withColonsLowerCase(const QString& fingerprint)
{
    QStringList pairs;
    for (int i = 0; i < fingerprint.size(); i += 2)
        pairs << fingerprint.mid(i, 2).toLower();
    return pairs.join(':');
}

} // namespace

// Each test starts from the state init() builds: six validly signed entries, none of which matches
// the test certificates. The test appends the entries it needs, starts a server with serve(),
// sends requests with get(), and then looks at the outcome, the trusted list, the signing
// fingerprint, the stored preference or the lines from pinLines(). Entries must be added after
// init(), which resets the list. Expected list sizes therefore count from six: one added entry
// makes 7, and one learned on top makes 8.
class TstPinningTls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void acceptedByFingerprint_data();
    void acceptedByFingerprint();
    void unknownCertificateRefused();
    void corruptedEntrySkippedForLaterValidOne();
    void onlyTheLeafDecides();
    void learnsFromHeaders();
    void alreadyTrustedWritesNothing();
    void invalidHeaderSignatureLearnsNothing();
    void handEditedEntryNeverTrusted();
    void devServerOverTls();

private:
    // Builds an entry that passes the signature check, because init() installs the public half of
    // m_key as the verification key. The signature covers the fingerprint text alone, so the
    // signing flag can differ without changing it.
    PinnedFingerprint entry(const QString& fingerprint, bool signing = true) const
    {
        return {fingerprint, m_key.signHex(fingerprint), signing};
    }
    // Serves app/x over TLS with the certificate; the answer carries the given headers.
    bool serve(const TestCertificate& cert, const dev::HeaderList& headers = {});
    // Sends a GET and blocks in the event loop until onFinished runs or 15 seconds pass. serve()
    // has to come first, since it sets the base URL the path is resolved against.
    Outcome get(const QString& path = QStringLiteral("app/x"));
    QStringList pinLines() const;
    void reloadUserData();

    std::unique_ptr<TestEnv> m_env;
    std::shared_ptr<RecordingPresenter> m_presenter;
    std::unique_ptr<TestServer> m_server;
    // Signs both the list entries and the fingerprint headers of the server. A test that needs a
    // bad signature damages one or uses another key pair.
    Ed25519KeyPair m_key;
    TestCertificate m_rsa;
    TestCertificate m_ec;
    // Filled by the sink set in initTestCase(). init() empties it, and a test may empty it again
    // between two requests to see the lines of the second one alone.
    QList<std::pair<QString, QString>> m_log; // tag, line
};

// The key and the two certificates are made once and shared by the tests; init() rebuilds the
// state that tests change.
void TstPinningTls::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    m_key = makeEd25519KeyPair();
    m_rsa = makeCertificate({KeyKind::Rsa});
    m_ec = makeCertificate({KeyKind::Ec});
    QVERIFY(!m_rsa.isNull() && !m_ec.isNull());
    // The sink captures this object, so cleanupTestCase() must remove it before the object goes
    // away.
    Log::setSink([this](Log::Level, const QString& tag, const QString& line) { m_log.push_back({tag, line}); });
}

void TstPinningTls::cleanupTestCase()
{
    Log::setSink({});
    RecordingPresenter::uninstall();
    SecuritySettings::reset();
    m_env.reset();
}

// Puts settings, user data, preferences and client back to a known state before each test and each
// data row. Without this, a fingerprint learned in one test would make the next one trust the
// certificate.
void TstPinningTls::init()
{
    SecuritySettings s = SecuritySettings::defaults();
    s.apiDomain = QStringLiteral("localhost");
    s.verificationKeyHex = m_key.publicKeyHex();
    s.builtInEntryTexts.clear();
    // Entries 0 to 2 may sign and 3 to 5 may not. The fingerprints are hashes of the digits "0" to
    // "5", so they have the right form but belong to no certificate here. Entry 0 is the first
    // signing entry, which the tests expect whenever no other signing fingerprint has been taken.
    for (int i = 0; i < 6; ++i)
        s.builtInEntryTexts << entry(sha256HexUpper(QByteArray::number(i)), i < 3).toJsonText();
    // Must precede UserData::resetToDefaults(), which fills the trusted list from the installed
    // settings.
    SecuritySettings::install(s);

    m_presenter = RecordingPresenter::install();
    AuthService::resetForTests();
    UserData::resetToDefaults();
    // An empty value forgets the fingerprint remembered by an earlier test, so
    // signingFingerprint() falls back to the first entry that may sign.
    rememberSigningFingerprint(QString());
    PreferencesStore* prefs = PreferencesStore::openDefault();
    // Tests that expect nothing to be learned check that this preference is absent, so a list
    // stored by an earlier test has to go.
    prefs->remove(QString::fromLatin1(kTrustedFingerprintsKey));
    QVERIFY(prefs->flush());
    Preferences::attach(prefs);
    ApiClient::instance().resetForTests();
    AppConfigStore::instance().resetForTests();
    SignalTags::resetForTests();
    // Comes last so that lines logged during the setup don't reach the tests that compare the
    // complete list of pinning lines.
    m_log.clear();
}

// The server lives until the test ends, because several tests connect to it more than once.
void TstPinningTls::cleanup()
{
    m_server.reset();
}

bool TstPinningTls::serve(const TestCertificate& cert, const dev::HeaderList& headers)
{
    // Replaces any server from before. The object must outlive the requests, hence the member.
    m_server = std::make_unique<TestServer>();
    if (!m_server->startTls(cert))
        return false;
    HttpResponse answer = TestServer::envelope(R"({"ok":true})");
    for (const auto& [name, value] : headers)
        answer.setHeader(name, value);
    m_server->route("GET", QStringLiteral("app/x"), answer);
    // The URL uses the name localhost, the same as the apiDomain setting from init(), and is read
    // once the server has started.
    ApiClient::setBaseUrl(m_server->baseUrl(QStringLiteral("localhost")));
    return true;
}

Outcome TstPinningTls::get(const QString& path)
{
    // Held by shared pointer because the callbacks can outlive this call: if the wait runs out, a
    // late answer still writes to valid memory.
    auto out = std::make_shared<Outcome>();
    ApiRequestOptions o;
    // One attempt per call keeps the request counts and the logged lines exact.
    o.retry = false;
    o.showError = false;
    o.onSuccess = [out](const Json&) { ++out->successes; };
    o.onError = [out](const ApiError& e) { out->error = e; };
    o.onFinished = [out]() { out->finished = true; };
    ApiClient::instance().request(NWMethod::GET, path, std::move(o));
    if (!QTest::qWaitFor([&] { return out->finished; }, 15000))
        qWarning("request did not finish");
    return *out;
}

QStringList TstPinningTls::pinLines() const
{
    QStringList lines;
    // Keeps the lines with the pinning tag and cuts off the prefix up to the first "] E ", so "x]
    // E text" gives "text". A line without that separator gives an empty string.
    for (const auto& [tag, line] : m_log)
        if (tag == QLatin1String(kPinningLogTag))
            lines << line.section(QStringLiteral("] E "), 1);
    return lines;
}

void TstPinningTls::reloadUserData()
{
    // A new run: built-in entries, then the stored list.
    UserData::resetToDefaults();
    bool done = false;
    // The callback may come later than the call returns, so the wait below keeps the captured flag
    // alive until the list is loaded.
    UserData::load([&] { done = true; });
    QTRY_VERIFY(done);
}

void TstPinningTls::acceptedByFingerprint_data()
{
    QTest::addColumn<bool>("rsa");
    QTest::addColumn<bool>("byPublicKey");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("RSA by certificate fingerprint") << true << false << true;
    QTest::newRow("RSA by public-key fingerprint") << true << true << true;
    QTest::newRow("EC by certificate fingerprint") << false << false << true;
    // Here the hash of the EC public key is in the list with a valid signature, and the connection
    // is still refused: the public-key way in is for RSA.
    QTest::newRow("EC has no public-key fingerprint") << false << true << false;
}

void TstPinningTls::acceptedByFingerprint()
{
    QFETCH(bool, rsa);
    QFETCH(bool, byPublicKey);
    QFETCH(bool, accepted);
    const TestCertificate& cert = rsa ? m_rsa : m_ec;
    // Appended after the six entries from init(), so the match has to be found at the end of the
    // list.
    UserData::trustedFingerprints << entry(sha256HexUpper(byPublicKey ? cert.spkiDer : cert.der));
    QVERIFY(serve(cert));
    const Outcome out = get();
    if (accepted) {
        QCOMPARE(out.successes, 1);
        QCOMPARE(m_server->requestCount(), 1);
        // Holds for both RSA rows: even when the public key made the match, the certificate's own
        // fingerprint becomes the signing one.
        QCOMPARE(signingFingerprint(), sha256HexUpper(cert.der));
    } else {
        QCOMPARE(out.error.code, qint64(-105));
        // The refusal happens during the connection, before an HTTP request reaches the server.
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(!pinLines().contains(QStringLiteral("当前公钥指纹 (App看到): ") + sha256HexUpper(cert.spkiDer)));
    }
}

void TstPinningTls::unknownCertificateRefused()
{
    QVERIFY(serve(m_rsa));
    const Outcome out = get();
    QCOMPARE(out.error.code, qint64(-105));
    QCOMPARE(m_server->requestCount(), 0);
    // The order of the lines is part of the expectation: six fixed lines, then one for each
    // trusted entry in list order, twelve in total here.
    QStringList expected{
        QStringLiteral("❌ 拒绝连接：指纹及公钥均不在受信任列表中。"),
        QStringLiteral("--- 诊断信息 ---"),
        QStringLiteral("当前主机: localhost"),
        QStringLiteral("当前证书指纹 (App看到): ") + sha256HexUpper(m_rsa.der),
        QStringLiteral("当前公钥指纹 (App看到): ") + sha256HexUpper(m_rsa.spkiDer),
        QStringLiteral("预期合法指纹列表:"),
    };
    for (const PinnedFingerprint& e : UserData::trustedFingerprints)
        expected << QStringLiteral("  - ") + e.fingerprint;
    // Compares the beginning of the log, so further lines after the list are allowed.
    QCOMPARE(pinLines().mid(0, expected.size()), expected);
    // The signing fingerprint was not taken from a refused certificate.
    QCOMPARE(signingFingerprint(), UserData::trustedFingerprints.first().fingerprint);
}

void TstPinningTls::corruptedEntrySkippedForLaterValidOne()
{
    PinnedFingerprint corrupted = entry(sha256HexUpper(m_rsa.der));
    // Overwrites the first two hex digits with a value that is sure to differ: "11" if they were
    // "00", otherwise "00". The fingerprint still matches, so the signature alone causes the
    // refusal.
    corrupted.signature.replace(0, 2, corrupted.signature.startsWith(QLatin1String("00")) ? "11" : "00");
    UserData::trustedFingerprints << corrupted;
    QVERIFY(serve(m_rsa));
    QCOMPARE(get().error.code, qint64(-105));

    // Drops kept connections so that the next request makes a new handshake and runs the check
    // again.
    ApiClient::instance().network().clearConnectionCache();
    m_log.clear();
    // The corrupted entry stays in front of this one. The search must log its warning, go on, and
    // accept the certificate by its public key.
    UserData::trustedFingerprints << entry(sha256HexUpper(m_rsa.spkiDer), false);
    const Outcome out = get();
    QCOMPARE(out.successes, 1);
    QCOMPARE(pinLines(), QStringList{QStringLiteral("❌ 严重警告：发现匹配指纹内容但本地签名失效！")});
    // The accepting entry may not sign: the first signing entry stays in use.
    QCOMPARE(signingFingerprint(), UserData::trustedFingerprints.first().fingerprint);
}

void TstPinningTls::onlyTheLeafDecides()
{
    // A chain that merely contains a trusted certificate is not trusted: only the leaf counts.
    const TestCertificate ca = makeCertificate({KeyKind::Rsa, QStringLiteral("Test CA"), {}, {}, 30, true});
    const TestCertificate leaf = makeCertificate({KeyKind::Rsa}, &ca);
    QVERIFY(!leaf.isNull());
    // Both fingerprints of the issuer are listed with valid signatures, so a check that looked
    // beyond the leaf would accept this chain.
    UserData::trustedFingerprints << entry(sha256HexUpper(ca.der)) << entry(sha256HexUpper(ca.spkiDer));
    QVERIFY(serve(leaf));
    // Makes the server send the issuer along with the leaf; it has to be set before the first
    // connection.
    m_server->server().setTlsChainTail({ca.certificate});
    QCOMPARE(get().error.code, qint64(-105));
    QVERIFY(pinLines().contains(QStringLiteral("当前证书指纹 (App看到): ") + sha256HexUpper(leaf.der)));

    // The same chain with the leaf trusted goes through.
    ApiClient::instance().network().clearConnectionCache();
    UserData::trustedFingerprints << entry(sha256HexUpper(leaf.der));
    QCOMPARE(get().successes, 1);
}

void TstPinningTls::learnsFromHeaders()
{
    // Trusted by its public key; the server announces its certificate fingerprint, written with
    // colons in lower case.
    const QString certFp = sha256HexUpper(m_rsa.der);
    UserData::trustedFingerprints << entry(sha256HexUpper(m_rsa.spkiDer), false);
    // The signature is made over the plain upper-case form while the header carries the colon
    // form, so the client has to normalize the text before it verifies and stores it.
    QVERIFY(serve(m_rsa, {{"X-Server-Fingerprint", withColonsLowerCase(certFp).toLatin1()},
                          {"X-Server-Signature", m_key.signHex(certFp).toLatin1()}}));
    QCOMPARE(get().successes, 1);

    QCOMPARE(UserData::trustedFingerprints.size(), 8);
    // Ed25519 signatures are deterministic, so signing again here yields the same text the header
    // carried. The learned entry may sign, although the entry that let the connection through may
    // not.
    QCOMPARE(UserData::trustedFingerprints.last(), (PinnedFingerprint{certFp, m_key.signHex(certFp), true}));
    QStringList stored;
    for (const PinnedFingerprint& e : UserData::trustedFingerprints)
        stored << QStringLiteral(R"({"f":"%1","s":"%2","l":%3})").arg(e.fingerprint, e.signature, e.signing ? "true" : "false");
    // The preference holds the complete list, built-in entries included, as JSON objects joined by
    // "|" in list order.
    QCOMPARE(readStringPreference(kTrustedFingerprintsKey), std::optional<QString>(stored.join('|')));

    // Next run: the learned entry alone (restored from the preference) trusts the certificate and
    // may sign.
    QVERIFY(PreferencesStore::openDefault()->flush());
    reloadUserData();
    // Still 8 and not 14: the six built-in entries are also in the stored list and must not be
    // added twice.
    QCOMPARE(UserData::trustedFingerprints.size(), 8);
    UserData::trustedFingerprints.removeAt(6); // the public-key entry the first run had
    ApiClient::instance().resetForTests();
    ApiClient::setBaseUrl(m_server->baseUrl(QStringLiteral("localhost")));
    // Forgets what the first run remembered, so the value compared below must come from this
    // connection.
    rememberSigningFingerprint(QString());
    QCOMPARE(get().successes, 1);
    QCOMPARE(signingFingerprint(), certFp);
}

void TstPinningTls::alreadyTrustedWritesNothing()
{
    const QString certFp = sha256HexUpper(m_rsa.der);
    UserData::trustedFingerprints << entry(certFp);
    QVERIFY(serve(m_rsa, {{"X-Server-Fingerprint", certFp.toLatin1()},
                          {"X-Server-Signature", m_key.signHex(certFp).toLatin1()}}));
    QCOMPARE(get().successes, 1);
    // The second request shows that a repeated announcement of a known fingerprint has no effect
    // either.
    QCOMPARE(get().successes, 1);
    QCOMPARE(UserData::trustedFingerprints.size(), 7);
    QVERIFY(!readStringPreference(kTrustedFingerprintsKey));
}

void TstPinningTls::invalidHeaderSignatureLearnsNothing()
{
    const QString spkiFp = sha256HexUpper(m_rsa.spkiDer);
    UserData::trustedFingerprints << entry(sha256HexUpper(m_rsa.der));
    // A well-formed signature from a key the client doesn't know. The connection itself is
    // accepted through the certificate entry, so the header check is tested on its own.
    const Ed25519KeyPair stranger = makeEd25519KeyPair();
    QVERIFY(serve(m_rsa, {{"X-Server-SPKI-Fingerprint", spkiFp.toLatin1()},
                          {"X-Server-SPKI-Signature", stranger.signHex(spkiFp).toLatin1()}}));
    QCOMPARE(get().successes, 1);
    QCOMPARE(UserData::trustedFingerprints.size(), 7);
    QVERIFY(!readStringPreference(kTrustedFingerprintsKey));
    QCOMPARE(pinLines(), QStringList{QStringLiteral("⚠️ 收到新指纹但【验签失败】：") + spkiFp});
}

void TstPinningTls::handEditedEntryNeverTrusted()
{
    const QString certFp = sha256HexUpper(m_rsa.der);
    // 128 hex digits are 64 bytes, the length of an Ed25519 signature, so the entry fails on the
    // signature's content and not on its form.
    PinnedFingerprint forged{certFp, QStringLiteral("0f").repeated(64), true};
    PreferencesStore* prefs = PreferencesStore::openDefault();
    prefs->setString(QString::fromLatin1(kTrustedFingerprintsKey), storedFingerprintList(UserData::trustedFingerprints + QList{forged}));
    QVERIFY(prefs->flush());
    reloadUserData();
    // Loading keeps the forged entry in the list; its signature is judged when a certificate
    // matches it during the connection.
    QCOMPARE(UserData::trustedFingerprints.last(), forged);
    QVERIFY(serve(m_rsa));
    QCOMPARE(get().error.code, qint64(-105));
    QCOMPARE(pinLines().first(), QStringLiteral("❌ 严重警告：发现匹配指纹内容但本地签名失效！"));
}

void TstPinningTls::devServerOverTls()
{
    // The development server in its TLS mode, announcing both fingerprints signed with the key.
    UserData::trustedFingerprints << entry(sha256HexUpper(m_rsa.spkiDer));
    dev::DevServer::Options options = dev::DevServer::defaultOptions();
    options.logRequests = false;
    // The server is an independent peer: it is told the fingerprints this test's client signs with.
    options.acceptedFingerprints.clear();
    // The hashes of "0", "1" and "2" are the three entries from init() that may sign, so the first
    // request is signed with a fingerprint on this list.
    for (int i = 0; i < 3; ++i)
        options.acceptedFingerprints << sha256HexUpper(QByteArray::number(i));
    dev::DevServer server(options);
    QString error;
    QVERIFY2(server.enableTls(m_rsa.certificate, m_rsa.key, QString::fromLatin1(m_key.privateKey.toHex()), &error),
             qPrintable(error));
    QVERIFY(server.listen(0));
    ApiClient::setBaseUrl(server.http().baseUrl(QStringLiteral("localhost")));

    fetchAppConfig();
    // The version changes once the answer has been processed, which also means the fingerprint
    // headers have arrived by the checks below.
    QTRY_COMPARE_WITH_TIMEOUT(AppConfigStore::instance().version(), QStringLiteral("dev-2025.12.1"), 15000);
    QVERIFY(readStringPreference(kAppConfigCacheKey));
    // The certificate's own fingerprint was learned; its public key was already trusted.
    QCOMPARE(UserData::trustedFingerprints.size(), 8);
    QCOMPARE(UserData::trustedFingerprints.last().fingerprint, sha256HexUpper(m_rsa.der));
    QCOMPARE(signingFingerprint(), sha256HexUpper(m_rsa.der));

    // Later requests are signed with the certificate's fingerprint, which the server accepts.
    bool done = false;
    QList<TagGuide> guides;
    refreshTagGuides([&](const QList<TagGuide>& g) {
        guides = g;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    QCOMPARE(guides.size(), 11);
    QCOMPARE(SignalTags::serverNames()->value(4096), QStringLiteral("洗盘"));
    QVERIFY(readStringPreference(kTagGuidesCacheKey));
}

QTEST_MAIN(TstPinningTls)
#include "tst_pinning_tls.moc"
