// The shared test tooling itself: certificates of both key kinds and chains, Ed25519 pairs, the
// scripted server's TLS with each, its encodings, delays and answer order.
#include "net/api_client.h"
#include "recording_presenter.h"
#include "test_certificates.h"
#include "test_env.h"
#include "test_server.h"

#include <QElapsedTimer>
#include <QtTest>
#include <openssl/evp.h>

using namespace tavo;
using namespace tavo::test;

// Lets the enum travel through QTest's data columns and QFETCH, which need its type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(tavo::test::KeyKind)

class TstTestSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One environment serves all the tests of this class, made before the first and released after
    // the last.
    void initTestCase() { m_env = std::make_unique<TestEnv>(); }
    void cleanupTestCase() { m_env.reset(); }
    void tlsWithEachKeyKind_data();
    void tlsWithEachKeyKind();
    void chainSignedByIssuer();
    void ed25519SignaturesVerify();
    void scriptedAnswers();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstTestSupport::tlsWithEachKeyKind_data()
{
    QTest::addColumn<KeyKind>("kind");
    QTest::newRow("rsa") << KeyKind::Rsa;
    QTest::newRow("ec") << KeyKind::Ec;
}

void TstTestSupport::tlsWithEachKeyKind()
{
    QFETCH(KeyKind, kind);
    CertificateOptions options;
    options.kind = kind;
    const TestCertificate cert = makeCertificate(options);
    QVERIFY(!cert.isNull());
    QVERIFY(!cert.key.isNull());
    QCOMPARE(cert.certificate.publicKey().algorithm(), kind == KeyKind::Rsa ? QSsl::Rsa : QSsl::Ec);
    // SHA-256 gives 32 bytes, written as 64 hex digits.
    QCOMPARE(sha256HexUpper(cert.der).size(), 64);
    QVERIFY(!cert.spkiDer.isEmpty());

    TestServer server;
    QVERIFY(server.startTls(cert));
    server.route("GET", "ping", TestServer::envelope(R"("pong")"));
    // The client is one shared instance, so whatever the previous row set is cleared before this
    // row sets its own address and check.
    ApiClient::instance().resetForTests();
    ApiClient::setBaseUrl(server.baseUrl());
    // Accepts exactly the certificate made above, compared byte for byte. The lambda refers to the
    // local cert, so it must not be called once this method has returned.
    ApiClient::instance().setCertificateCheck([&](const QByteArray& der, const QString&, int) { return der == cert.der; });
    std::optional<Json> data;
    ApiRequestOptions o;
    o.onSuccess = [&](const Json& d) { data = d; };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("ping"), o);
    QTRY_VERIFY_WITH_TIMEOUT(data, 10000);
    // The callback gets the data inside the envelope, here a JSON string, so its dump still
    // carries the quotes.
    QCOMPARE(json::dump(*data), QStringLiteral("\"pong\""));
    QVERIFY(server.lastRequest().tls);
    ApiClient::instance().resetForTests();
}

void TstTestSupport::chainSignedByIssuer()
{
    CertificateOptions caOptions;
    caOptions.commonName = QStringLiteral("Tavo Test Root");
    caOptions.isCa = true;
    // The root only signs, so it carries no host names or addresses.
    caOptions.dnsNames = {};
    caOptions.ipAddresses = {};
    const TestCertificate ca = makeCertificate(caOptions);
    CertificateOptions leafOptions;
    leafOptions.kind = KeyKind::Ec;
    const TestCertificate leaf = makeCertificate(leafOptions, &ca);
    QVERIFY(!leaf.isNull());
    QCOMPARE(leaf.certificate.issuerDisplayName(), QStringLiteral("Tavo Test Root"));
    QVERIFY(!leaf.certificate.isSelfSigned());
    QVERIFY(ca.certificate.isSelfSigned());
    // The test root is not among the system's trusted roots, so other errors are expected and let
    // through. A failed signature is the one that would mean the leaf was not signed with the
    // root's key.
    const auto errors = QSslCertificate::verify({leaf.certificate, ca.certificate});
    for (const QSslError& e : errors)
        QVERIFY2(e.error() != QSslError::CertificateSignatureFailed, qPrintable(e.errorString()));
}

void TstTestSupport::ed25519SignaturesVerify()
{
    const Ed25519KeyPair pair = makeEd25519KeyPair();
    // An Ed25519 public key is 32 bytes, so 64 hex digits; a signature is 64 bytes, so 128.
    QCOMPARE(pair.publicKey.size(), 32);
    QCOMPARE(pair.publicKeyHex().size(), 64);
    const QString text = QStringLiteral("ABE1BB3995683277869F8B6918350BEE437F41C9B8D1A537C2D098BB0ECADF71");
    const QString sigHex = pair.signHex(text);
    QCOMPARE(sigHex.size(), 128);

    // Checks with OpenSSL directly, so the signing helper is not judged by its own code.
    auto verify = [&](const QByteArray& message, const QByteArray& sig) {
        EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                    reinterpret_cast<const unsigned char*>(pair.publicKey.constData()), 32);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 does its own hashing: the digest stays null and the whole message goes in with
        // one call.
        const bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
            && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                                reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) == 1;
        EVP_MD_CTX_free(ctx);
        EVP_PKEY_free(key);
        return ok;
    };
    const QByteArray sig = QByteArray::fromHex(sigHex.toLatin1());
    QVERIFY(verify(text.toUtf8(), sig));
    // The lower-case text stands for the same hex value but is a different message. Its failure
    // shows that the characters themselves are signed, not the bytes they spell.
    QVERIFY(!verify(text.toLower().toUtf8(), sig));
    QVERIFY(makeEd25519KeyPair().publicKey != pair.publicKey);
}

void TstTestSupport::scriptedAnswers()
{
    TestServer server;
    QVERIFY(server.start());
    HttpResponse slow = HttpResponse::text(200, "late");
    slow.delayMs = 200;
    slow.setHeader("X-Custom", "1");
    server.route("GET", "/slow", slow);
    // Answers are used up in order whatever the verb, and the last one repeats: the three requests
    // below get 500, 201 and 201.
    server.routeSequence("*", "seq", {HttpResponse::text(500, "a"), HttpResponse::text(201, "b")});
    HttpResponse gz = HttpResponse::text(200, QByteArray(4000, 'z'));
    gz.contentEncoding = "gzip";
    server.route("GET", "gz", gz);

    QNetworkAccessManager nam;
    auto fetch = [&](const QByteArray& verb, const QString& path) {
        QNetworkReply* r = nam.sendCustomRequest(QNetworkRequest(QUrl(server.baseUrl() + path)), verb);
        // The spy is in place before the event loop runs, so the finished signal cannot be missed.
        QSignalSpy done(r, &QNetworkReply::finished);
        done.wait(5000);
        // Deletion waits for an event loop, so the caller can still read the reply, but must do so
        // before the next fetch, whose wait may delete it.
        r->deleteLater();
        return r;
    };
    QElapsedTimer t;
    t.start();
    QNetworkReply* r = fetch("GET", QStringLiteral("slow"));
    // A little under the 200 ms set above, to allow for coarse timers. The route was registered as
    // "/slow" and asked for as "slow", so the leading slash makes no difference.
    QVERIFY(t.elapsed() >= 190);
    QCOMPARE(r->rawHeader("X-Custom"), QByteArray("1"));
    QCOMPARE(fetch("POST", QStringLiteral("seq"))->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
    QCOMPARE(fetch("PUT", QStringLiteral("seq"))->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(fetch("GET", QStringLiteral("seq"))->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    // Qt undoes gzip itself when it asked for it.
    QCOMPARE(fetch("GET", QStringLiteral("gz"))->readAll(), QByteArray(4000, 'z'));
    // A path without a route is answered with 404 and does not hang.
    QCOMPARE(fetch("GET", QStringLiteral("none"))->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    // The count goes by path and takes POST, PUT and GET together.
    QCOMPARE(server.requestCount(QStringLiteral("seq")), 3);
    QCOMPARE(server.lastRequest(QStringLiteral("seq")).method, QByteArray("GET"));
}

QTEST_GUILESS_MAIN(TstTestSupport)
#include "tst_test_support.moc"
