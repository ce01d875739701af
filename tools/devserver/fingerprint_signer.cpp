/*
 * Prepares the fingerprint headers once, so that serving them later needs no cryptography. create
 * obtains the seed, parses the certificate, hashes its DER bytes and its encoded public key, and
 * signs both texts with signHex. An unusable key or certificate ends it with a null pointer and a
 * message. The finished object holds the texts and headers but not the seed.
 */
#include "tools/devserver/fingerprint_signer.h"

#include <QCryptographicHash>
#include <QFile>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace tavo::dev {

namespace {

QString sha256Upper(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}

// The 32-byte seed from a PEM file or from hexadecimal text; empty when neither.
QByteArray readSeed(const QString& key, QString* error)
{
    // An existing file of that name wins; the text is tried as hexadecimal only when there is
    // none.
    QFile file(key);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(key);
            return {};
        }
        const QByteArray pem = file.readAll();
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        EVP_PKEY* pkey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        QByteArray seed(32, 0);
        // Goes in as the buffer size and comes back as the key length. Key types without a raw
        // form, such as RSA, make the call fail.
        size_t n = 32;
        const bool ok = pkey && EVP_PKEY_get_raw_private_key(pkey, reinterpret_cast<unsigned char*>(seed.data()), &n) == 1 && n == 32;
        EVP_PKEY_free(pkey);
        if (!ok) {
            *error = QStringLiteral("%1 holds no Ed25519 private key").arg(key);
            return {};
        }
        return seed;
    }
    const QByteArray hex = key.trimmed().toLatin1();
    const QByteArray seed = QByteArray::fromHex(hex);
    // fromHex skips characters that are not digits, so the sizes alone prove little: 64 characters
    // with one "g" still decode to 32 bytes from 63 digits. Encoding the seed again and comparing
    // catches this.
    if (hex.size() != 64 || seed.size() != 32 || seed.toHex() != hex.toLower()) {
        *error = QStringLiteral("the signing key is neither a PEM file nor 64 hexadecimal digits");
        return {};
    }
    return seed;
}

} // namespace

QString FingerprintSigner::signHex(const QByteArray& seed, const QString& text)
{
    // OpenSSL refuses a seed that is not 32 bytes long, which ends in an empty result here.
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(seed.constData()),
                                                 size_t(seed.size()));
    if (!key)
        return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const QByteArray message = text.toUtf8();
    QByteArray signature(64, 0);
    size_t n = size_t(signature.size());
    // Ed25519 does its own hashing, so no digest is named and the whole message goes through the
    // one-shot call. The 64 signature bytes become 128 hexadecimal digits.
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1
                    && EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &n,
                                      reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
                           == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok ? QString::fromLatin1(signature.left(int(n)).toHex()) : QString();
}

std::unique_ptr<FingerprintSigner> FingerprintSigner::create(const QString& key, const QByteArray& certificateDer, QString* error)
{
    // Stands in when the caller passes no error string, as the code below writes through the
    // pointer unconditionally.
    QString localError;
    if (!error)
        error = &localError;
    const QByteArray seed = readSeed(key, error);
    if (seed.isEmpty())
        return nullptr;

    // d2i_X509 moves the pointer it is given past what it read, hence a separate variable.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(certificateDer.constData());
    X509* cert = d2i_X509(nullptr, &p, long(certificateDer.size()));
    if (!cert) {
        *error = QStringLiteral("the certificate cannot be read");
        return nullptr;
    }
    // A null pointer makes i2d_PUBKEY allocate the buffer, which is released with OPENSSL_free
    // after copying. The key from X509_get0_pubkey belongs to the certificate, so that is freed
    // only after the encoding.
    unsigned char* spki = nullptr;
    const int spkiLength = i2d_PUBKEY(X509_get0_pubkey(cert), &spki);
    X509_free(cert);
    if (spkiLength <= 0) {
        *error = QStringLiteral("the certificate's public key cannot be read");
        return nullptr;
    }
    const QByteArray spkiDer(reinterpret_cast<const char*>(spki), spkiLength);
    OPENSSL_free(spki);

    auto signer = std::unique_ptr<FingerprintSigner>(new FingerprintSigner());
    signer->m_certFingerprint = sha256Upper(certificateDer);
    signer->m_spkiFingerprint = sha256Upper(spkiDer);
    // The signatures cover the 64-character fingerprint texts, not the 32 hash bytes, so the
    // fingerprints must be set first.
    signer->m_headers = {
        {"X-Server-Fingerprint", signer->m_certFingerprint.toLatin1()},
        {"X-Server-Signature", signHex(seed, signer->m_certFingerprint).toLatin1()},
        {"X-Server-SPKI-Fingerprint", signer->m_spkiFingerprint.toLatin1()},
        {"X-Server-SPKI-Signature", signHex(seed, signer->m_spkiFingerprint).toLatin1()},
    };
    return signer;
}

} // namespace tavo::dev
