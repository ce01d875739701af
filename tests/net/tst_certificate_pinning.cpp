/*
 * Checks which server certificates are accepted against a list of signed SHA-256 fingerprints, and
 * how new fingerprints are learned from response headers. Before each test, init() installs a test
 * key and six validly signed entries that match no test certificate. A test then appends or learns
 * an entry in UserData::trustedFingerprints and asks checkServerCertificate for its verdict.
 * Settings, trusted list, remembered fingerprint and stored preferences are shared by the whole
 * process, so init() puts them back each time. Refusals are also judged by the log lines gathered
 * in m_lines. The later tests call the byte scan and the signature check directly.
 */
#include "net/certificate_pinning.h"
#include "store/pinned_fingerprint.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/security_settings.h"
#include "platform/logger.h"
#include "store/user_data.h"
#include "support/test_env.h"
#include "tools/devserver/fingerprint_signer.h"

#include "test_certificates.h"

#include <QtTest>

using namespace tavo;

namespace {

using KeyPair = test::Ed25519KeyPair;

QString signHex(const KeyPair& kp, const QString& text)
{
    return kp.signHex(text);
}

// Made on the first call and kept for the whole run. init() installs its public half, so whatever
// signHex signs with this pair passes verification until a test installs another key.
const KeyPair& testKey()
{
    static const KeyPair kp = test::makeEd25519KeyPair();
    return kp;
}

// A test certificate with the two values it can be pinned by: the hash of the whole certificate
// and the hash of its public key info alone.
struct Cert {
    QByteArray der;
    QByteArray spki;
    QString fingerprint;
    QString spkiFingerprint;
};

Cert makeCert(bool rsa)
{
    const test::TestCertificate made = test::makeCertificate({rsa ? test::KeyKind::Rsa : test::KeyKind::Ec});
    Cert c;
    c.der = made.der;
    c.spki = made.spkiDer;
    c.fingerprint = sha256Fingerprint(c.der);
    c.spkiFingerprint = sha256Fingerprint(c.spki);
    return c;
}

// The signature covers the fingerprint text exactly as given, and not the signing flag.
PinnedFingerprint signedEntry(const QString& fingerprint, bool signing = true)
{
    return {fingerprint, signHex(testKey(), fingerprint), signing};
}

// Hashes the seed's decimal digits, so the result has the right form, repeats for the same seed
// and belongs to no test certificate.
QString randomFingerprint(int seed)
{
    return sha256Fingerprint(QByteArray::number(seed));
}

const QString kDomain = QStringLiteral("api.example.test");

} // namespace

// QTest runs init() and cleanup() around each test function and, for the data-driven ones, around
// each row. An entry added for one row is therefore gone in the next.
class TstCertificatePinning : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void publicKeyInfoOfRsaCertificate();
    void noPublicKeyInfoForEc();
    void publicKeyInfoByteScan_data();
    void publicKeyInfoByteScan();
    void signatureVerification_data();
    void signatureVerification();
    void verificationUsesInstalledKey();
    void domainMatch_data();
    void domainMatch();
    void acceptsByCertificateOrPublicKey_data();
    void acceptsByCertificateOrPublicKey();
    void refusesUnknownWithDiagnosis_data();
    void refusesUnknownWithDiagnosis();
    void corruptedEntrySkippedForLaterValidOne();
    void storedEntryTextIsVerifiedAsStored();
    void rememberedFingerprintFollowsSigningEntries();
    void learnsNormalisedFingerprint();
    void learningBothPairs();
    void learningNothing_data();
    void learningNothing();
    void handEditedEntryIsNeverTrusted();
    void learnsWhatTheDevServerSigns();

private:
    std::unique_ptr<test::TestEnv> m_env;
    // Lines logged under the pinning tag since init() or the last clear, in order.
    QStringList m_lines;
    // Both certificates are made once in initTestCase() and only read afterwards. The RSA one can
    // be matched by certificate or public key, the EC one by certificate only.
    Cert m_rsa;
    Cert m_ec;
};

void TstCertificatePinning::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    m_rsa = makeCert(true);
    m_ec = makeCert(false);
}

void TstCertificatePinning::cleanupTestCase()
{
    SecuritySettings::reset();
    m_env.reset();
}

void TstCertificatePinning::init()
{
    SecuritySettings s = SecuritySettings::defaults();
    s.apiDomain = kDomain;
    s.verificationKeyHex = QString::fromLatin1(testKey().publicKey.toHex());
    s.builtInEntryTexts.clear();
    // Seeds 0 to 2 give signing entries and 3 to 5 non-signing ones, so the first entry is also
    // the first signing one, which rememberedFingerprintFollowsSigningEntries() relies on.
    for (int i = 0; i < 6; ++i)
        s.builtInEntryTexts << signedEntry(randomFingerprint(i), i < 3).toJsonText();
    SecuritySettings::install(s);
    // Has to follow install(), because the trusted list is refilled from the built-in entries of
    // the installed settings. The size check below confirms that all six were read.
    UserData::resetToDefaults();
    QCOMPARE(UserData::trustedFingerprints.size(), 6);
    // Forgets what an accepted certificate left behind in an earlier test; signingFingerprint()
    // then falls back to the first signing entry.
    rememberSigningFingerprint(QString());
    PreferencesStore* prefs = PreferencesStore::openDefault();
    // With the stored list gone, a test can tell from the mere presence of the key whether
    // learning wrote anything.
    prefs->remove(QString::fromLatin1(kTrustedFingerprintsKey));
    Preferences::attach(prefs);
    m_lines.clear();
    Log::setSink([this](Log::Level, const QString& tag, const QString& line) {
        // Other tags are left out, because several tests compare the complete list of lines.
        if (tag == QLatin1String(kPinningLogTag))
            m_lines << line;
    });
}

void TstCertificatePinning::cleanup()
{
    // The sink holds a pointer to this object, so it does not stay installed between tests.
    Log::setSink({});
}

// The same entry is verified three times while only the installed key changes, which shows that
// the key is read from the current settings at each call.
void TstCertificatePinning::verificationUsesInstalledKey()
{
    const PinnedFingerprint e = signedEntry(m_rsa.fingerprint);
    QVERIFY(verifyFingerprintSignature(e.fingerprint, e.signature));
    SecuritySettings s = SecuritySettings::current();
    s.verificationKeyHex = QString::fromLatin1(test::makeEd25519KeyPair().publicKey.toHex());
    SecuritySettings::install(s);
    QVERIFY(!verifyFingerprintSignature(e.fingerprint, e.signature));
    // A key that cannot be parsed has to lead to refusal, not to a skipped check.
    s.verificationKeyHex = QStringLiteral("not a key");
    SecuritySettings::install(s);
    QVERIFY(!verifyFingerprintSignature(e.fingerprint, e.signature));
}

void TstCertificatePinning::domainMatch_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the domain") << kDomain << true;
    QTest::newRow("upper case") << kDomain.toUpper() << true;
    QTest::newRow("below it") << ("cdn." + kDomain) << true;
    // Gives api.example.test.evil.test: the domain is in the name, but the name does not end with
    // it.
    QTest::newRow("containing it") << (kDomain + ".evil.test") << false;
    // Gives evilapi.example.test, which a plain "ends with" test would accept. A host below the
    // domain needs the dot in front.
    QTest::newRow("ending in it without a dot") << ("evil" + kDomain) << false;
    QTest::newRow("other host") << "127.0.0.1" << false;
    QTest::newRow("empty") << "" << false;
}

void TstCertificatePinning::domainMatch()
{
    QFETCH(QString, host);
    QFETCH(bool, accepted);
    // The certificate itself is trusted here, so the host alone decides the result.
    UserData::trustedFingerprints << signedEntry(m_rsa.fingerprint);
    QCOMPARE(checkServerCertificate(m_rsa.der, host, 443), accepted);
}

void TstCertificatePinning::acceptsByCertificateOrPublicKey_data()
{
    QTest::addColumn<bool>("rsa");
    QTest::addColumn<bool>("byPublicKey");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("RSA by certificate") << true << false << true;
    QTest::newRow("RSA by public key") << true << true << true;
    QTest::newRow("EC by certificate") << false << false << true;
    // No public key info is extracted from an EC certificate, so an entry with its key hash has
    // nothing to match, even though its signature is valid.
    QTest::newRow("EC by public key is refused") << false << true << false;
}

void TstCertificatePinning::acceptsByCertificateOrPublicKey()
{
    QFETCH(bool, rsa);
    QFETCH(bool, byPublicKey);
    QFETCH(bool, accepted);
    const Cert& c = rsa ? m_rsa : m_ec;
    UserData::trustedFingerprints << signedEntry(byPublicKey ? c.spkiFingerprint : c.fingerprint);
    QCOMPARE(checkServerCertificate(c.der, kDomain, 443), accepted);
    // An accepted certificate logs nothing, and a refused one logs at least one line.
    QCOMPARE(m_lines.isEmpty(), accepted);
}

void TstCertificatePinning::refusesUnknownWithDiagnosis_data()
{
    QTest::addColumn<bool>("rsa");
    QTest::newRow("RSA") << true;
    QTest::newRow("EC") << false;
}

// Only the six unrelated entries are trusted here. The whole log is compared, so wording, order
// and number of lines are all fixed.
void TstCertificatePinning::refusesUnknownWithDiagnosis()
{
    QFETCH(bool, rsa);
    const Cert& c = rsa ? m_rsa : m_ec;
    QVERIFY(!checkServerCertificate(c.der, kDomain, 443));
    QStringList expected{
        QStringLiteral("[SSL-Pinning-Security] E ❌ 拒绝连接：指纹及公钥均不在受信任列表中。"),
        QStringLiteral("[SSL-Pinning-Security] E --- 诊断信息 ---"),
        QStringLiteral("[SSL-Pinning-Security] E 当前主机: ") + kDomain,
        QStringLiteral("[SSL-Pinning-Security] E 当前证书指纹 (App看到): ") + c.fingerprint,
    };
    // The public key line appears only when key info could be extracted, which is not the case for
    // EC.
    if (rsa)
        expected << QStringLiteral("[SSL-Pinning-Security] E 当前公钥指纹 (App看到): ") + c.spkiFingerprint;
    expected << QStringLiteral("[SSL-Pinning-Security] E 预期合法指纹列表:");
    for (const PinnedFingerprint& e : UserData::trustedFingerprints)
        expected << QStringLiteral("[SSL-Pinning-Security] E   - ") + e.fingerprint;
    QCOMPARE(m_lines, expected);
}

// A matching entry with a broken signature is reported and passed over; it neither ends the search
// nor spoils a later valid entry.
void TstCertificatePinning::corruptedEntrySkippedForLaterValidOne()
{
    PinnedFingerprint corrupted = signedEntry(m_rsa.fingerprint);
    // Swaps the first hex digit for another one, 'a' for 'b' and anything else for 'a'. The
    // signature keeps its length and stays valid hex, so only the verification can reject it.
    corrupted.signature[0] = corrupted.signature[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    UserData::trustedFingerprints << corrupted;
    QVERIFY(!checkServerCertificate(m_rsa.der, kDomain, 443));
    QCOMPARE(m_lines.first(), QStringLiteral("[SSL-Pinning-Security] E ❌ 严重警告：发现匹配指纹内容但本地签名失效！"));
    QVERIFY(m_lines.contains(QStringLiteral("[SSL-Pinning-Security] E --- 诊断信息 ---")));

    m_lines.clear();
    // This entry matches by public key and is not a signing one, which is enough for acceptance.
    // The broken entry before it is still reported, hence the single warning line below.
    UserData::trustedFingerprints << signedEntry(m_rsa.spkiFingerprint, false);
    QVERIFY(checkServerCertificate(m_rsa.der, kDomain, 443));
    QCOMPARE(m_lines, QStringList{QStringLiteral("[SSL-Pinning-Security] E ❌ 严重警告：发现匹配指纹内容但本地签名失效！")});
}

void TstCertificatePinning::storedEntryTextIsVerifiedAsStored()
{
    // An entry written with colons in lower case matches after normalising, but its signature is
    // checked over the text as stored.
    QString colons;
    // Puts a colon between the byte pairs and lowers the case, so that "AB12" would become
    // "ab:12".
    for (int i = 0; i < m_rsa.fingerprint.size(); i += 2)
        colons += (i ? ":" : "") + m_rsa.fingerprint.mid(i, 2).toLower();
    // Signed over the plain upper-case form while the text is stored with colons. The fingerprint
    // matches, but the signature does not fit the stored text.
    UserData::trustedFingerprints << PinnedFingerprint{colons, signHex(testKey(), m_rsa.fingerprint), true};
    QVERIFY(!checkServerCertificate(m_rsa.der, kDomain, 443));
    // Same text, now signed as stored. The check passes over the entry before it and accepts this
    // one.
    UserData::trustedFingerprints << PinnedFingerprint{colons, signHex(testKey(), colons), true};
    QVERIFY(checkServerCertificate(m_rsa.der, kDomain, 443));
    // What is remembered is the normalised certificate fingerprint, not the entry's text with
    // colons.
    QCOMPARE(rememberedSigningFingerprint(), m_rsa.fingerprint);
}

void TstCertificatePinning::rememberedFingerprintFollowsSigningEntries()
{
    const QString firstSigning = UserData::trustedFingerprints.first().fingerprint;
    // Nothing has been remembered yet, so this is the fallback to the first signing entry.
    QCOMPARE(signingFingerprint(), firstSigning);
    UserData::trustedFingerprints << signedEntry(m_ec.fingerprint, false);
    QVERIFY(checkServerCertificate(m_ec.der, kDomain, 443));
    QCOMPARE(signingFingerprint(), firstSigning); // a non-signing entry is not remembered
    UserData::trustedFingerprints << signedEntry(m_rsa.spkiFingerprint, true);
    QVERIFY(checkServerCertificate(m_rsa.der, kDomain, 443));
    QCOMPARE(signingFingerprint(), m_rsa.fingerprint); // the certificate's, not the key's
}

// Unlike a stored entry, a fingerprint from a header is normalised first; its signature is checked
// over that form, and that form is what gets stored.
void TstCertificatePinning::learnsNormalisedFingerprint()
{
    QString colons;
    for (int i = 0; i < m_rsa.fingerprint.size(); i += 2)
        colons += (i ? ":" : "") + m_rsa.fingerprint.mid(i, 2).toLower();
    const QString signature = signHex(testKey(), m_rsa.fingerprint);
    QVERIFY(!checkServerCertificate(m_rsa.der, kDomain, 443));

    // The value carries spaces, colons and lower case, while its signature was made over the plain
    // upper-case text. The result is the number of entries added.
    QCOMPARE(learnFingerprintsFromHeaders({" " + colons + " ", signature, std::nullopt, std::nullopt}), 1);
    QCOMPARE(UserData::trustedFingerprints.size(), 7);
    QCOMPARE(UserData::trustedFingerprints.last(), (PinnedFingerprint{m_rsa.fingerprint, signature, true}));
    // The expected text is written out by hand, which pins the stored format: one small JSON
    // object per entry, joined by '|', built-in entries included.
    QStringList texts;
    for (const PinnedFingerprint& e : UserData::trustedFingerprints)
        texts << QStringLiteral(R"({"f":"%1","s":"%2","l":%3})").arg(e.fingerprint, e.signature, e.signing ? "true" : "false");
    QCOMPARE(readStringPreference(kTrustedFingerprintsKey), std::optional<QString>(texts.join('|')));
    // The certificate refused above is now accepted, so a learned entry counts at once.
    QVERIFY(checkServerCertificate(m_rsa.der, kDomain, 443));

    // Already trusted: nothing is added or written.
    PreferencesStore::openDefault()->remove(QString::fromLatin1(kTrustedFingerprintsKey));
    // The stored list was removed just before, so its absence afterwards proves that a known
    // fingerprint causes no write.
    QCOMPARE(learnFingerprintsFromHeaders({m_rsa.fingerprint, signature, std::nullopt, std::nullopt}), 0);
    QCOMPARE(UserData::trustedFingerprints.size(), 7);
    QVERIFY(!readStringPreference(kTrustedFingerprintsKey));
}

void TstCertificatePinning::learningBothPairs()
{
    const QString a = m_rsa.fingerprint, b = m_rsa.spkiFingerprint;
    // The second fingerprint arrives in lower case but is signed in upper case, so both pairs must
    // be normalised before they are verified.
    QCOMPARE(learnFingerprintsFromHeaders({a, signHex(testKey(), a), b.toLower(), signHex(testKey(), b)}), 2);
    // Indexes 6 and 7 follow the six built-in entries: the certificate's pair is added first, the
    // public key's second.
    QCOMPARE(UserData::trustedFingerprints.at(6).fingerprint, a);
    QCOMPARE(UserData::trustedFingerprints.at(7).fingerprint, b);
    QVERIFY(readStringPreference(kTrustedFingerprintsKey)->endsWith(signedEntry(b).toJsonText()));
}

void TstCertificatePinning::learningNothing_data()
{
    QTest::addColumn<int>("which"); // 0: bad signature, 1: signature over another text, 2: half a pair, 3: empty values
    QTest::newRow("signature of another key") << 0;
    QTest::newRow("signature over the raw header text") << 1;
    QTest::newRow("fingerprint without signature") << 2;
    QTest::newRow("empty header values") << 3;
}

void TstCertificatePinning::learningNothing()
{
    QFETCH(int, which);
    const QString fp = m_ec.fingerprint;
    FingerprintHeaderValues h;
    // The fingerprint that the warning has to name. It stays empty for cases 2 and 3, where there
    // is no complete pair to verify and nothing may be logged.
    QString warned;
    switch (which) {
    case 0: {
        const KeyPair other = test::makeEd25519KeyPair();
        h = {fp, signHex(other, fp), std::nullopt, std::nullopt};
        warned = fp;
        break;
    }
    case 1:
        // The signature is genuine, but made over the lower-case text. Verification uses the
        // normalised upper-case form and fails, and the warning shows that form too.
        h = {fp.toLower(), signHex(testKey(), fp.toLower()), std::nullopt, std::nullopt};
        warned = fp;
        break;
    case 2:
        // The fingerprint comes from the first pair and the signature from the second. The
        // signature would fit, but halves of different pairs are not combined.
        h = {fp, std::nullopt, std::nullopt, signHex(testKey(), fp)};
        break;
    case 3:
        // Headers that are present but empty, as opposed to the absent ones in case 2.
        h = {QString(), QString(), QString(), QString()};
        break;
    }
    QCOMPARE(learnFingerprintsFromHeaders(h), 0);
    QCOMPARE(UserData::trustedFingerprints.size(), 6);
    QVERIFY(!readStringPreference(kTrustedFingerprintsKey));
    if (warned.isEmpty())
        QVERIFY(m_lines.isEmpty());
    else
        QCOMPARE(m_lines, QStringList{QStringLiteral("[SSL-Pinning-Security] E ⚠️ 收到新指纹但【验签失败】：") + warned});
}

// Loading takes the stored list as it is, forged entry included; the signature check at connection
// time is what refuses it. The made-up signature has 128 hex digits, the length of a real one, so
// its form does not give it away.
void TstCertificatePinning::handEditedEntryIsNeverTrusted()
{
    // Someone writes the certificate into the stored list with a made-up signature.
    PinnedFingerprint forged{m_rsa.fingerprint, QStringLiteral("ab").repeated(64), true};
    PreferencesStore* prefs = PreferencesStore::openDefault();
    prefs->setString(QString::fromLatin1(kTrustedFingerprintsKey),
                     storedFingerprintList(SecuritySettings::current().builtInFingerprints() + QList{forged}));
    QVERIFY(prefs->flush());
    bool done = false;
    UserData::load([&] { done = true; });
    // Loading reports its end through the callback, so the event loop has to run until the flag is
    // set.
    QTRY_VERIFY(done);
    QCOMPARE(UserData::trustedFingerprints.size(), 7);
    QCOMPARE(UserData::trustedFingerprints.last(), forged);
    QVERIFY(!checkServerCertificate(m_rsa.der, kDomain, 443));
    QVERIFY(m_lines.contains(QStringLiteral("[SSL-Pinning-Security] E ❌ 严重警告：发现匹配指纹内容但本地签名失效！")));
}

void TstCertificatePinning::publicKeyInfoOfRsaCertificate()
{
    const auto found = extractPublicKeyInfo(m_rsa.der);
    QVERIFY(found);
    // Compared as hex so that a mismatch is readable in the test output.
    QCOMPARE(found->toHex(), m_rsa.spki.toHex());
    // SHA-256 gives 32 bytes, hence 64 hex digits, and the fingerprint form is upper case.
    QCOMPARE(sha256Fingerprint(*found).size(), 64);
    QCOMPARE(sha256Fingerprint(*found), sha256Fingerprint(*found).toUpper());
}

void TstCertificatePinning::noPublicKeyInfoForEc()
{
    // Makes sure that the certificate does have key info, so the empty result below comes from the
    // scan and not from a faulty test certificate.
    QVERIFY(!m_ec.spki.isEmpty());
    QVERIFY(!extractPublicKeyInfo(m_ec.der));
}

// The scan looks for the identifier, then goes back to a sequence header in front of it and cuts
// out as many bytes as that header states. The rows vary the header and what surrounds it.
void TstCertificatePinning::publicKeyInfoByteScan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected"); // empty: nothing

    const QByteArray oid = QByteArray::fromHex("06092A864886F70D010101");
    // 2 + 11 + 2 = 15 bytes. The body itself has a 30 0D sequence right before the identifier,
    // which must not be taken for the start.
    const QByteArray body = QByteArray::fromHex("300D") + oid + QByteArray::fromHex("0500");
    // 0x30 0x81 <len> with a one-byte length.
    QByteArray shortForm = QByteArray::fromHex("3081") + char(body.size()) + body;
    // The header is 30 81 0F, so the result is 3 + 15 = 18 bytes. The two bytes before it and
    // "tail" after it must be left out.
    QTest::newRow("one length byte") << (QByteArray::fromHex("AABB") + shortForm + "tail") << shortForm;
    QByteArray longForm = QByteArray::fromHex("30820000") + body;
    longForm[2] = 0;
    // Completes the header to 30 82 00 0F: a two-byte length, high byte first, again for 15 bytes.
    longForm[3] = char(body.size());
    QTest::newRow("two length bytes") << (QByteArray::fromHex("01") + longForm) << longForm;
    QTest::newRow("no identifier") << QByteArray::fromHex("3082000102") << QByteArray();
    QTest::newRow("no sequence before") << (QByteArray::fromHex("0000") + oid) << QByteArray();
    // The identifier is there, but the only sequence header comes behind it.
    QTest::newRow("a sequence after does not count") << (oid + QByteArray::fromHex("308101")) << QByteArray();
    // The header claims 65535 bytes where only 15 follow, so nothing is returned and no read goes
    // past the end.
    QTest::newRow("length beyond the end") << (QByteArray::fromHex("3082FFFF") + body) << QByteArray();
    // 30 0F is a correct header for these 15 bytes, but its length has no 81 or 82 in front, and
    // only those two forms count.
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
    // Swaps one digit for another valid one, so the row tests the signature and not the hex
    // parsing.
    flipped[10] = flipped[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QTest::newRow("valid") << fp << sig << true;
    // The case of the signature's hex digits does not matter. The case of the signed text does, as
    // the next row shows.
    QTest::newRow("valid upper-case hex") << fp << sig.toUpper() << true;
    QTest::newRow("other text") << fp.toLower() << sig << false;
    QTest::newRow("one digit changed") << fp << flipped << false;
    // 126 digits are 63 bytes, one short of an Ed25519 signature; the next row has 65 bytes.
    QTest::newRow("too short") << fp << sig.left(126) << false;
    QTest::newRow("too long") << fp << (sig + "00") << false;
    // This row and the next keep the full 128 characters, so a length check alone would let them
    // through.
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
    QCOMPARE(verifyEd25519HexSignature(kp.publicKey, text, signature), valid);
    // Ed25519 public keys have 32 bytes. With 31, or with a key from another pair as below, the
    // result must be false in every row, the valid ones included.
    QVERIFY(!verifyEd25519HexSignature(kp.publicKey.left(31), text, signature));
    QVERIFY(!verifyEd25519HexSignature(test::makeEd25519KeyPair().publicKey, text, signature));
}

// Takes the development server's signer through the whole path: its headers are learned, and the
// certificate is then accepted.
void TstCertificatePinning::learnsWhatTheDevServerSigns()
{
    // Ed25519 signatures are deterministic, so two implementations given the same key and text
    // must produce identical hex.
    QCOMPARE(dev::FingerprintSigner::signHex(testKey().privateKey, m_rsa.fingerprint), testKey().signHex(m_rsa.fingerprint));
    QString error;
    auto signer = dev::FingerprintSigner::create(QString::fromLatin1(testKey().privateKey.toHex()), m_rsa.der, &error);
    QVERIFY2(signer, qPrintable(error));
    QCOMPARE(signer->certificateFingerprint(), m_rsa.fingerprint);
    QCOMPARE(signer->publicKeyFingerprint(), m_rsa.spkiFingerprint);
    FingerprintHeaderValues h;
    // Sorts the signer's headers into the four values by name. A missing or misnamed header would
    // leave its pair incomplete, and fewer than two entries would be learned.
    for (const auto& [name, value] : signer->headers()) {
        const QString v = QString::fromLatin1(value);
        if (name == "X-Server-Fingerprint") h.certificateFingerprint = v;
        else if (name == "X-Server-Signature") h.certificateSignature = v;
        else if (name == "X-Server-SPKI-Fingerprint") h.publicKeyFingerprint = v;
        else if (name == "X-Server-SPKI-Signature") h.publicKeySignature = v;
    }
    QCOMPARE(learnFingerprintsFromHeaders(h), 2);
    QVERIFY(checkServerCertificate(m_rsa.der, kDomain, 443));
    // Two bytes are no private key, and in the next line "junk" is no certificate; in both cases
    // no signer may be created.
    QVERIFY(!dev::FingerprintSigner::create(QStringLiteral("12ab"), m_rsa.der, &error));
    QVERIFY(!dev::FingerprintSigner::create(QString::fromLatin1(testKey().privateKey.toHex()), QByteArray("junk"), &error));
}

QTEST_GUILESS_MAIN(TstCertificatePinning)
#include "tst_certificate_pinning.moc"
