/*
 * Decides whether a server certificate is accepted by comparing its fingerprints with a stored
 * list whose entries must each carry a valid Ed25519 signature. checkServerCertificate first
 * confines the host to the API domain, then looks for an entry matching the certificate or its
 * public key. learnFingerprintsFromHeaders extends the same list, UserData::trustedFingerprints,
 * and saves it. Both go through verifyFingerprintSignature, which takes its key from the current
 * security settings, and problems end in refusal.
 */
#include "net/certificate_pinning.h"

#include "store/pinned_fingerprint.h"
#include "store/preferences.h"
#include "store/security_settings.h"
#include "platform/logger.h"
#include "store/user_data.h"

#include <QCryptographicHash>
#include <QLibrary>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace tavo {

// Finds the RSA key block without a full ASN.1 parser: it locates the RSA algorithm identifier and
// walks back to the sequence enclosing it. The result covers the tag and length bytes too, as the
// fingerprint is taken over the whole structure. A certificate without that identifier, such as
// one with an elliptic curve key, gives nullopt.
std::optional<QByteArray> extractPublicKeyInfo(const QByteArray& der)
{
    static const QByteArray rsaOid = QByteArray::fromHex("06092A864886F70D010101");
    const qsizetype oid = der.indexOf(rsaOid);
    if (oid < 0)
        return std::nullopt;
    const auto byteAt = [&](qsizetype i) { return quint8(der.at(i)); };
    qsizetype p = -1;
    // Only long-form lengths (0x81, 0x82) are accepted, which skips the short inner sequence
    // directly around the identifier and stops at the outer one that also holds the key.
    for (qsizetype i = oid - 1; i >= 0; --i) {
        if (byteAt(i) == 0x30 && i + 1 < der.size() && (byteAt(i + 1) == 0x81 || byteAt(i + 1) == 0x82)) {
            p = i;
            break;
        }
    }
    if (p < 0)
        return std::nullopt;
    // The low seven bits tell how many length bytes follow. For 30 82 01 22 that is 2, the content
    // is 0x0122 = 290 bytes, and the total is 2 + 2 + 290 = 294. A block running past the end of
    // the input is refused.
    const int lengthBytes = byteAt(p + 1) & 0x7F;
    if (p + 2 + lengthBytes > der.size())
        return std::nullopt;
    qsizetype contentLength = 0;
    for (int k = 0; k < lengthBytes; ++k)
        contentLength = (contentLength << 8) | byteAt(p + 2 + k);
    const qsizetype total = 2 + lengthBytes + contentLength;
    if (p + total > der.size())
        return std::nullopt;
    return der.mid(p, total);
}

QString sha256Fingerprint(const QByteArray& bytes)
{
    // Gives 64 uppercase hex digits without separators.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}

namespace {

// Strict hexadecimal: an even number of hex digits and nothing else (QByteArray::fromHex skips
// stray characters silently).
std::optional<QByteArray> strictHex(const QString& text)
{
    // Empty text passes as zero bytes; the size checks in verifyEd25519HexSignature then refuse
    // it.
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex)
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

// The few OpenSSL calls an Ed25519 check needs, looked up when the first one is made: the
// program does not load libcrypto at start for a check that only runs on a TLS connection (Qt's
// TLS backend brings in the same library then).
struct Ed25519Calls {
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;

    // One missing symbol makes the whole set unusable, so no null pointer is ever called.
    bool complete() const { return newRawPublicKey && freeKey && newContext && freeContext && verifyInit && verify; }
};

const Ed25519Calls& ed25519Calls()
{
    // Runs once per process, and the outcome is kept: after a failed load, every later signature
    // check is refused until restart.
    static const Ed25519Calls calls = [] {
        Ed25519Calls c;
        // The major version ties the loaded library to the headers the pointer types come from.
        // Destroying the QLibrary object does not unload the library, so the pointers stay valid
        // after the lambda returns.
        QLibrary crypto(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        if (!crypto.load()) {
            Log::error(QString::fromLatin1(kPinningLogTag), QStringLiteral("libcrypto not loaded: ") + crypto.errorString());
            return c;
        }
        const auto find = [&crypto](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(crypto.resolve(name));
        };
        find(c.newRawPublicKey, "EVP_PKEY_new_raw_public_key");
        find(c.freeKey, "EVP_PKEY_free");
        find(c.newContext, "EVP_MD_CTX_new");
        find(c.freeContext, "EVP_MD_CTX_free");
        find(c.verifyInit, "EVP_DigestVerifyInit");
        find(c.verify, "EVP_DigestVerify");
        return c;
    }();
    return calls;
}

} // namespace

// The signature covers the UTF-8 bytes of text exactly as given, so a change of case or separators
// invalidates it. The key must be 32 bytes and the signature 64 bytes, written as 128 hex digits.
bool verifyEd25519HexSignature(const QByteArray& publicKey, const QString& text, const QString& signatureHex)
{
    if (publicKey.size() != 32)
        return false;
    const auto signature = strictHex(signatureHex);
    if (!signature || signature->size() != 64)
        return false;
    // Without the library nothing can be verified: the signature is refused.
    const Ed25519Calls& ssl = ed25519Calls();
    if (!ssl.complete())
        return false;
    std::unique_ptr<EVP_PKEY, decltype(ssl.freeKey)> key(
        ssl.newRawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                            size_t(publicKey.size())),
        ssl.freeKey);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(ssl.freeContext)> ctx(ssl.newContext(), ssl.freeContext);
    // The digest argument must be null for Ed25519, which has its hashing built in.
    if (!ctx || ssl.verifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    const QByteArray message = text.toUtf8();
    // Ed25519 is verified in one call over the whole message. Only 1 means a match; other results
    // include errors, so a plain truth test would not do.
    return ssl.verify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->constData()), size_t(signature->size()),
                      reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
           == 1;
}

namespace {

void pinLog(const QString& text)
{
    Log::error(QString::fromLatin1(kPinningLogTag), text);
}

} // namespace

bool verifyFingerprintSignature(const QString& fingerprint, const QString& signature)
{
    const auto key = strictHex(SecuritySettings::current().verificationKeyHex);
    return key && verifyEd25519HexSignature(*key, fingerprint, signature);
}

bool isWithinApiDomain(const QString& host, const QString& apiDomain)
{
    const QString h = host.trimmed().toLower();
    const QString d = apiDomain.trimmed().toLower();
    if (h.isEmpty() || d.isEmpty())
        return false;
    // The leading dot keeps the match on label boundaries: for the domain b.c, both b.c and a.b.c
    // pass, but xb.c does not.
    return h == d || h.endsWith(QLatin1Char('.') + d);
}

// Returns true only for a matching entry whose signature also verifies; a standard exception
// during the comparison counts as a refusal.
bool checkServerCertificate(const QByteArray& der, const QString& host, int port)
{
    Q_UNUSED(port);
    if (!isWithinApiDomain(host, SecuritySettings::current().apiDomain)) {
        pinLog(QStringLiteral("❌ 拒绝连接：主机不属于 API 域名: ") + host);
        return false;
    }
    try {
        const QString certificateFingerprint = normalizeFingerprint(sha256Fingerprint(der));
        std::optional<QString> publicKeyFingerprint;
        if (const auto spki = extractPublicKeyInfo(der))
            publicKeyFingerprint = normalizeFingerprint(sha256Fingerprint(*spki));

        // Looping over a local copy keeps the iteration valid even if the shared list changes
        // meanwhile.
        const QList<PinnedFingerprint> trusted = UserData::trustedFingerprints;
        for (const PinnedFingerprint& entry : trusted) {
            const QString expected = normalizeFingerprint(entry.fingerprint);
            // Either fingerprint is enough. An entry for the public key still matches after the
            // certificate is renewed with the same key; without an extracted key only the
            // certificate's fingerprint counts.
            if (expected != certificateFingerprint && (!publicKeyFingerprint || expected != *publicKeyFingerprint))
                continue;
            // The signature is checked on the stored text, not on the normalised form used for
            // matching. A bad signature does not end the search, as a later entry may match with a
            // valid one.
            if (verifyFingerprintSignature(entry.fingerprint, entry.signature)) {
                if (entry.signing)
                    rememberSigningFingerprint(certificateFingerprint);
                return true;
            }
            pinLog(QStringLiteral("❌ 严重警告：发现匹配指纹内容但本地签名失效！"));
        }

        pinLog(QStringLiteral("❌ 拒绝连接：指纹及公钥均不在受信任列表中。"));
        pinLog(QStringLiteral("--- 诊断信息 ---"));
        pinLog(QStringLiteral("当前主机: ") + host);
        pinLog(QStringLiteral("当前证书指纹 (App看到): ") + certificateFingerprint);
        if (publicKeyFingerprint)
            pinLog(QStringLiteral("当前公钥指纹 (App看到): ") + *publicKeyFingerprint);
        pinLog(QStringLiteral("预期合法指纹列表:"));
        for (const PinnedFingerprint& entry : trusted)
            pinLog(QStringLiteral("  - ") + entry.fingerprint);
        return false;
    } catch (const std::exception& e) {
        pinLog(QStringLiteral("校验异常: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Handles the certificate pair and the public key pair independently, so one can be added while
// the other is skipped. Returns how many entries are new, from 0 to 2.
int learnFingerprintsFromHeaders(const FingerprintHeaderValues& headers)
{
    auto present = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    const std::pair<const std::optional<QString>*, const std::optional<QString>*> pairs[] = {
        {&headers.certificateFingerprint, &headers.certificateSignature},
        {&headers.publicKeyFingerprint, &headers.publicKeySignature},
    };
    int added = 0;
    for (const auto& [fingerprintHeader, signatureHeader] : pairs) {
        if (!present(*fingerprintHeader) || !present(*signatureHeader))
            continue;
        // The normalised text is both verified and stored, so checkServerCertificate later
        // verifies the same characters.
        const QString fingerprint = normalizeFingerprint(**fingerprintHeader);
        const QString& signature = **signatureHeader;
        if (!verifyFingerprintSignature(fingerprint, signature)) {
            pinLog(QStringLiteral("⚠️ 收到新指纹但【验签失败】：") + fingerprint);
            continue;
        }
        const bool known = std::any_of(UserData::trustedFingerprints.cbegin(), UserData::trustedFingerprints.cend(),
                                       [&](const PinnedFingerprint& e) { return e.fingerprint == fingerprint; });
        // A fingerprint already listed keeps its stored signature and is not counted.
        if (known)
            continue;
        UserData::trustedFingerprints.append(PinnedFingerprint{fingerprint, signature, true});
        // Saved after each addition, so the first entry is already written when the second pair is
        // processed.
        writeStringPreference(QString::fromLatin1(kTrustedFingerprintsKey), storedFingerprintList(UserData::trustedFingerprints));
        ++added;
    }
    return added;
}

} // namespace tavo
