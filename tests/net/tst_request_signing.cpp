// Signing over a known key, the server clock offset and its 3-second rule, HTTP dates, the key pieces.
#include "net/request_signing.h"
#include "store/request_signing_key.h"
#include "store/security_settings.h"
#include "store/user_data.h"
#include "test_env.h"

#include <QLocale>
#include <QTimeZone>
#include <QtTest>

using namespace tavo;

namespace {
// 16 characters four times over, which makes 64 bytes, the same length as the built-in signing
// key.
const QByteArray kKey = QByteArray("0123456789abcdef").repeated(4);

// Writes a time as a server's Date header would. The C locale keeps day and month names English on
// any machine, and the quoted GMT is literal text, which is why the time is converted to UTC
// first. Milliseconds are lost, so 2999 ms past a full second reads as 2 seconds.
QByteArray httpDate(qint64 ms)
{
    return QLocale::c()
        .toString(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}
} // namespace

// The tests build on each other: knownSignatures() fixes the signature function against outside
// values, and the interceptor test then uses that function to check which inputs the interceptor
// picks. The tests that depend on time set a manual clock through m_env first, so timestamps and
// offsets come out as exact numbers.
class TstRequestSigning : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<test::TestEnv>(); }
    void cleanupTestCase() { m_env.reset(); }

    void knownSignatures_data();
    void knownSignatures();
    void interceptorSignsPathWithoutQuery_data();
    void interceptorSignsPathWithoutQuery();
    void clockOffset_data();
    void clockOffset();
    void timestampCarriesOffset();
    void httpDateForms_data();
    void httpDateForms();
    void signingKeyFromPieces();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstRequestSigning::knownSignatures_data()
{
    QTest::addColumn<QString>("fingerprint");
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("signature");
    // Reference values computed with another HMAC implementation.
    QTest::newRow("with-token") << "ABCDEF" << "1765771200" << "/app/config" << "tok-9"
                                << "ee5fbea0ab9baf9ebd54ec25de9793451597d13230e232c19cc751a49a136a67";
    QTest::newRow("without-token") << "ABCDEF" << "1765771200" << "/app/config" << ""
                                   << "20e8f7c28217d2aed44478656b8b5e13ee08729b21bdb01a189adf666ff03b00";
    // A token outside ASCII fixes how text becomes bytes before hashing; another encoding than
    // UTF-8 would give a different signature.
    QTest::newRow("utf8-token") << "FP" << "1700000000" << "/app/day/his" << QStringLiteral("令牌")
                                << "2217f10e1fa6c05b76b390869cbefc679562be05afbe79fc984b1e38015b93d6";
}

void TstRequestSigning::knownSignatures()
{
    QFETCH(QString, fingerprint);
    QFETCH(QString, timestamp);
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(QString, signature);
    QCOMPARE(computeRequestSignature(kKey, fingerprint, timestamp, path, token), signature);
}

void TstRequestSigning::interceptorSignsPathWithoutQuery_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QString>("signedPath");
    QTest::addColumn<QString>("signedToken");
    QTest::newRow("plain") << "http://127.0.0.1:8082/app/config" << "Bearer tok" << "/app/config" << "tok";
    // The signed path stops before the "?", so the query parameters don't influence the signature.
    QTest::newRow("query-not-signed") << "https://api.example.cn/app/day/his?code=600519&limit=140" << "Bearer tok"
                                      << "/app/day/his" << "tok";
    // A Bearer prefix with nothing behind it counts as an empty token, the same as an empty
    // header.
    QTest::newRow("signed-out") << "http://127.0.0.1:8082/app/config" << "Bearer " << "/app/config" << "";
    QTest::newRow("empty-authorization") << "http://127.0.0.1:8082/app/user/login" << "" << "/app/user/login" << "";
    // Another scheme isn't taken for a token: "abc" stays out of the signature.
    QTest::newRow("not-bearer") << "http://127.0.0.1:8082/app/x" << "Basic abc" << "/app/x" << "";
}

void TstRequestSigning::interceptorSignsPathWithoutQuery()
{
    QFETCH(QString, url);
    QFETCH(QString, authorization);
    QFETCH(QString, signedPath);
    QFETCH(QString, signedToken);
    // The extra 123 ms must vanish from the header, which carries whole seconds: 1765771200123
    // becomes "1765771200".
    ManualClock& clock = m_env->useManualClock(1765771200123);
    RequestSigningInterceptor signer(kKey);
    ApiOutgoing out;
    out.url = QUrl(url);
    out.setHeader(QStringLiteral("Authorization"), authorization);
    // Put there beforehand to see that the interceptor overwrites an existing signature.
    out.setHeader(QStringLiteral("X-Client-Signature"), QStringLiteral("stale"));
    signer.onRequest(out);
    QCOMPARE(out.header(QStringLiteral("X-Client-Timestamp")), QStringLiteral("1765771200"));
    // Recomputes the value from the expected path and token, so a wrong choice of either shows up
    // as a mismatch.
    QCOMPARE(out.header(QStringLiteral("X-Client-Signature")),
             computeRequestSignature(kKey, signingFingerprint(), QStringLiteral("1765771200"), signedPath, signedToken));
    // Replaced, not added.
    int count = 0;
    // HTTP header names ignore case, so a second signature under another spelling would count as a
    // duplicate too.
    for (const auto& h : out.headers)
        count += h.first.compare(QLatin1String("X-Client-Signature"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    QCOMPARE(count, 1);
    Q_UNUSED(clock);

    // Without a key nothing is signed.
    RequestSigningInterceptor none{QByteArray()};
    ApiOutgoing bare;
    bare.url = QUrl(url);
    none.onRequest(bare);
    QVERIFY(!bare.hasHeader(QStringLiteral("X-Client-Signature")));
}

void TstRequestSigning::clockOffset_data()
{
    QTest::addColumn<qint64>("initial");
    QTest::addColumn<qint64>("serverAheadMs");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("2s-ahead-keeps") << qint64(0) << qint64(2000) << qint64(0);
    // The date header has whole seconds, so 2999 ms ahead arrives as 2 seconds and stays below the
    // limit. 3000 ms arrives as 3, which is enough to be taken over.
    QTest::newRow("2.999s-ahead-keeps") << qint64(0) << qint64(2999) << qint64(0);
    QTest::newRow("3s-ahead") << qint64(0) << qint64(3000) << qint64(3);
    QTest::newRow("5s-behind") << qint64(0) << qint64(-5000) << qint64(-5);
    QTest::newRow("3s-behind") << qint64(0) << qint64(-3000) << qint64(-3);
    // The difference is measured against the plain clock, not the corrected one. The server is 1
    // second ahead, which is under 3, so the offset of 10 stays. Measured against the corrected
    // clock it would be 9 seconds off and would change.
    QTest::newRow("1s-off-after-10") << qint64(10) << qint64(1000) << qint64(10);
    QTest::newRow("in-step-after-10") << qint64(10) << qint64(0) << qint64(10);
    QTest::newRow("hours-ahead") << qint64(0) << qint64(7200 * 1000) << qint64(7200);
}

void TstRequestSigning::clockOffset()
{
    QFETCH(qint64, initial);
    QFETCH(qint64, serverAheadMs);
    QFETCH(qint64, expected);
    // A full second, so the rounding in httpDate() comes from serverAheadMs alone.
    ManualClock& clock = m_env->useManualClock(1765771200000);
    RequestSigningInterceptor signer(kKey);
    signer.setClockOffsetSeconds(initial);
    signer.updateClockOffset(httpDate(clock.nowMs() + serverAheadMs));
    QCOMPARE(signer.clockOffsetSeconds(), expected);

    // Unreadable or empty dates change nothing.
    signer.updateClockOffset("not a date");
    signer.updateClockOffset("");
    QCOMPARE(signer.clockOffsetSeconds(), expected);
}

void TstRequestSigning::timestampCarriesOffset()
{
    // 999 ms into the second, where rounding instead of cutting would give 1765771201.
    m_env->useManualClock(1765771200999);
    RequestSigningInterceptor signer(kKey);
    QCOMPARE(signer.currentTimestamp(), QStringLiteral("1765771200")); // fraction dropped
    signer.setClockOffsetSeconds(-7);
    // The offset is added in whole seconds: 1765771200 - 7 = 1765771193.
    QCOMPARE(signer.currentTimestamp(), QStringLiteral("1765771193"));
}

void TstRequestSigning::httpDateForms_data()
{
    QTest::addColumn<QByteArray>("text");
    // Because 0 marks unreadable text, a row can't use the epoch itself as a valid time.
    QTest::addColumn<qint64>("ms"); // 0: unreadable
    const qint64 t = 784111777000; // Sun, 06 Nov 1994 08:49:37 GMT
    QTest::newRow("rfc1123") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << t;
    // The year has two digits here, and 94 must be read as 1994.
    QTest::newRow("rfc850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << t;
    // This form pads the day with a space and names no zone; it has to be read as GMT to give the
    // same time.
    QTest::newRow("asctime") << QByteArray("Sun Nov  6 08:49:37 1994") << t;
    QTest::newRow("garbage") << QByteArray("yesterday") << qint64(0);
    QTest::newRow("empty") << QByteArray() << qint64(0);
}

void TstRequestSigning::httpDateForms()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, ms);
    const auto parsed = parseHttpDate(text);
    QCOMPARE(parsed.has_value(), ms != 0);
    // An unreadable row has no value to dereference; its check ended with the comparison above.
    if (parsed)
        QCOMPARE(parsed->toMSecsSinceEpoch(), ms);
}

void TstRequestSigning::signingKeyFromPieces()
{
    // Code i XOR mask character (i mod 12).
    std::array<std::uint16_t, 64> codes{};
    const QString mask = QStringLiteral("abcdefghijkl");
    const QByteArray wanted = QByteArray("Tavo-signing-key-for-tests-0123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QCOMPARE(wanted.size(), 64);
    for (int i = 0; i < 64; ++i)
        codes[std::size_t(i)] = std::uint16_t(uchar(wanted[i]) ^ mask.at(i % 12).unicode());
    // XOR undoes itself, so applying the mask again gives back the text. For i = 0, "T" (0x54)
    // with "a" (0x61) gives code 0x35, and 0x35 with 0x61 is 0x54 again. At i = 12 the mask starts
    // over with "a".
    QCOMPARE(rebuildSigningKey(codes, mask), wanted);

    // The built-in default is 64 bytes and is the setting's default.
    QCOMPARE(builtInSigningKey().size(), 64);
    QCOMPARE(SecuritySettings::defaults().signingKey, builtInSigningKey());
}

QTEST_GUILESS_MAIN(TstRequestSigning)
#include "tst_request_signing.moc"
