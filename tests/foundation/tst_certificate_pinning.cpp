/*
 * Checks that an RSA certificate's public key info can be cut out of its DER bytes and
 * fingerprinted, and that Ed25519 signatures given as hex are verified strictly. OpenSSL builds
 * certificates and keys in memory at run time, so no fixture files are needed. The extraction is
 * tried on a real certificate and then on hand-built byte strings for its edge cases. For
 * signatures, the data function signs with one process-wide key pair, and the test function
 * verifies each row against that same pair.
 */
#include "foundation/certificate_pinning.h"

#include <QtTest>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

using namespace tavo;

namespace {

// Local makers until the shared certificate maker is available.
QByteArray makeCertDer(bool rsa, QByteArray* spki)
{
    // Returns the DER of a self-signed certificate and writes the key's own DER encoding to spki,
    // which must not be null. That second encoding comes straight from the key, so it is an
    // expected value independent of the byte scan under test.
    EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer equals subject because the certificate signs itself. Every field has to be set before
    // X509_sign, since the signature covers them.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    unsigned char* out = nullptr;
    int len = i2d_X509(cert, &out);
    QByteArray der(reinterpret_cast<const char*>(out), len);
    OPENSSL_free(out);
    // With a null pointer i2d allocates the buffer itself; left pointing at the freed one, the
    // next call would write into it.
    out = nullptr;
    len = i2d_PUBKEY(key, &out);
    *spki = QByteArray(reinterpret_cast<const char*>(out), len);
    OPENSSL_free(out);
    X509_free(cert);
    EVP_PKEY_free(key);
    return der;
}

// Raw Ed25519 keys, 32 bytes each, without any DER wrapping.
struct KeyPair {
    QByteArray pub;
    QByteArray priv;
};

KeyPair makeEd25519()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    KeyPair kp;
    size_t n = 32;
    kp.pub.resize(32);
    kp.priv.resize(32);
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(kp.pub.data()), &n);
    // The length is both input and output: buffer size going in, bytes written coming out, so it
    // is set again before the second call.
    n = 32;
    EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(kp.priv.data()), &n);
    EVP_PKEY_free(key);
    return kp;
}

QString signHex(const KeyPair& kp, const QString& text)
{
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char*>(kp.priv.constData()), 32);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null type, and signs the whole message in one
    // EVP_DigestSign call.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    const QByteArray msg = text.toUtf8();
    QByteArray sig(64, 0);
    size_t n = 64;
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n, reinterpret_cast<const unsigned char*>(msg.constData()),
                   size_t(msg.size()));
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return QString::fromLatin1(sig.toHex());
}

const KeyPair& testKey()
{
    // Created once and kept, because the rows are signed in one function and verified in another;
    // a new pair per call would make the valid rows fail.
    static const KeyPair kp = makeEd25519();
    return kp;
}

} // namespace

class TstCertificatePinning : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publicKeyInfoOfRsaCertificate();
    void noPublicKeyInfoForEc();
    void publicKeyInfoByteScan_data();
    void publicKeyInfoByteScan();
    void signatureVerification_data();
    void signatureVerification();
};

void TstCertificatePinning::publicKeyInfoOfRsaCertificate()
{
    QByteArray spki;
    const QByteArray der = makeCertDer(true, &spki);
    const auto found = extractPublicKeyInfo(der);
    QVERIFY(found);
    QCOMPARE(found->toHex(), spki.toHex());
    // SHA-256 gives 32 bytes, so 64 hex digits leave no room for separators; the next check
    // requires upper case.
    QCOMPARE(sha256Fingerprint(*found).size(), 64);
    QCOMPARE(sha256Fingerprint(*found), sha256Fingerprint(*found).toUpper());
}

void TstCertificatePinning::noPublicKeyInfoForEc()
{
    QByteArray spki;
    const QByteArray der = makeCertDer(false, &spki);
    QVERIFY(!extractPublicKeyInfo(der));
}

void TstCertificatePinning::publicKeyInfoByteScan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected"); // empty: nothing

    const QByteArray oid = QByteArray::fromHex("06092A864886F70D010101");
    // The body is 2 + 11 + 2 = 15 bytes, so both length forms below must carry 0x0F.
    const QByteArray body = QByteArray::fromHex("300D") + oid + QByteArray::fromHex("0500");
    // 0x30 0x81 <len> with a one-byte length.
    QByteArray shortForm = QByteArray::fromHex("3081") + char(body.size()) + body;
    QTest::newRow("one length byte") << (QByteArray::fromHex("AABB") + shortForm + "tail") << shortForm;
    QByteArray longForm = QByteArray::fromHex("30820000") + body;
    longForm[2] = 0;
    // The length is big-endian: 15 becomes 00 0F, giving 30 82 00 0F and a 19-byte result.
    longForm[3] = char(body.size());
    QTest::newRow("two length bytes") << (QByteArray::fromHex("01") + longForm) << longForm;
    QTest::newRow("no identifier") << QByteArray::fromHex("3082000102") << QByteArray();
    QTest::newRow("no sequence before") << (QByteArray::fromHex("0000") + oid) << QByteArray();
    QTest::newRow("a sequence after does not count") << (oid + QByteArray::fromHex("308101")) << QByteArray();
    // Claims 65535 bytes where only 15 follow, so the scan must give nothing rather than read past
    // the end.
    QTest::newRow("length beyond the end") << (QByteArray::fromHex("3082FFFF") + body) << QByteArray();
    // Here 0x0F is the length itself, with no 81 or 82 before it, and that form is not accepted as
    // a start.
    QTest::newRow("short form sequence is skipped") << (QByteArray::fromHex("300F") + body) << QByteArray();
}

void TstCertificatePinning::publicKeyInfoByteScan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    const auto found = extractPublicKeyInfo(bytes);
    if (expected.isEmpty())
        QVERIFY(!found);
    else
        QCOMPARE(found.value_or(QByteArray()).toHex(), expected.toHex());
}

void TstCertificatePinning::signatureVerification_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("valid");

    const KeyPair& kp = testKey();
    const QString fp = QStringLiteral("AB").repeated(32);
    const QString sig = signHex(kp, fp);
    QString flipped = sig;
    // Picks a digit that surely differs from the old one, so exactly one nibble of the signature
    // changes.
    flipped[10] = flipped[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QTest::newRow("valid") << fp << sig << true;
    QTest::newRow("valid upper-case hex") << fp << sig.toUpper() << true;
    // Only the letter case of the signed text differs, which shows that the text is verified byte
    // for byte, unlike the signature's hex.
    QTest::newRow("other text") << fp.toLower() << sig << false;
    QTest::newRow("one digit changed") << fp << flipped << false;
    QTest::newRow("too short") << fp << sig.left(126) << false;
    QTest::newRow("too long") << fp << (sig + "00") << false;
    // This row and the next keep the full 128 characters, so a length check alone would not reject
    // them.
    QTest::newRow("not hex") << fp << (sig.left(127) + "g") << false;
    QTest::newRow("spaces") << fp << (" " + sig.left(127)) << false;
    QTest::newRow("empty") << fp << QString() << false;
}

void TstCertificatePinning::signatureVerification()
{
    QFETCH(QString, text);
    QFETCH(QString, signature);
    QFETCH(bool, valid);
    const KeyPair& kp = testKey();
    QCOMPARE(verifyEd25519HexSignature(kp.pub, text, signature), valid);
    // These two checks matter most on the valid rows: a key one byte short, or a freshly made one,
    // must fail even with a good signature.
    QVERIFY(!verifyEd25519HexSignature(kp.pub.left(31), text, signature));
    QVERIFY(!verifyEd25519HexSignature(makeEd25519().pub, text, signature));
}

QTEST_GUILESS_MAIN(TstCertificatePinning)
#include "tst_certificate_pinning.moc"
