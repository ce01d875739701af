/*
 * Makes certificates and Ed25519 keys in memory with OpenSSL and returns them as plain bytes and
 * Qt objects. An issuer is passed as an earlier result, whose DER and PEM bytes are parsed back
 * into OpenSSL objects for signing, so a CA made first can sign further certificates. Failures
 * that are checked give a null certificate or an empty signature.
 */
#include "test_certificates.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <memory>
#include <random>

namespace tavo::test {

namespace {
// One deleter for all the OpenSSL types used here; overload resolution picks the matching free
// function, so early returns release everything held in an Owned.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// Copies the bytes, because the pointer refers to the BIO's own buffer and dies with it.
QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

// Builds the extension from OpenSSL's configuration syntax. The context supplies the subject and
// issuer, which values such as "hash" need. If the value can't be parsed, the certificate is left
// without the extension.
void addExtension(X509* cert, X509* issuer, int nid, const QByteArray& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData()));
    if (ext)
        X509_add_ext(cert, ext.get(), -1);
}

// The caller owns the returned key.
EVP_PKEY* privateKeyOf(const TestCertificate& c)
{
    Owned<BIO> bio(BIO_new_mem_buf(c.keyPem.constData(), int(c.keyPem.size())));
    return PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
}

X509* certificateOf(const TestCertificate& c)
{
    // d2i_X509 moves the pointer past what it has read, so it gets a local copy.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(c.der.constData());
    return d2i_X509(nullptr, &p, long(c.der.size()));
}
} // namespace

TestCertificate makeCertificate(const CertificateOptions& options, const TestCertificate* issuer)
{
    Owned<EVP_PKEY> key(options.kind == KeyKind::Rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("prime256v1"));
    if (!key)
        return TestCertificate();
    Owned<X509> cert(X509_new());
    // X.509 versions count from zero: 2 means v3, which extensions require.
    X509_set_version(cert.get(), 2);
    // The fixed seed gives the same serial sequence in every run, while the static generator gives
    // successive certificates different draws.
    static std::mt19937_64 serials(20251215);
    // Dropping two bits leaves at most 2^62 - 1, so the cast to a signed integer can't turn
    // negative.
    ASN1_INTEGER_set_int64(X509_get_serialNumber(cert.get()), std::int64_t(serials() >> 2));
    // Starting an hour in the past keeps the certificate valid at once, even if the clocks
    // compared differ a little. With 30 days the end lies 2,592,000 seconds ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(options.validDays) * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = options.commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tavo Test"), -1, -1, 0);

    Owned<X509> issuerCert(issuer ? certificateOf(*issuer) : nullptr);
    Owned<EVP_PKEY> issuerKey(issuer ? privateKeyOf(*issuer) : nullptr);
    if (issuer && (!issuerCert || !issuerKey))
        return TestCertificate();
    // The issuer name is copied, so for a self-signed certificate the subject entries must already
    // be in place.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuerCert.get()) : name);
    X509* ctxIssuer = issuer ? issuerCert.get() : cert.get();

    QStringList alt;
    for (const QString& d : options.dnsNames)
        alt << QStringLiteral("DNS:") + d;
    for (const QString& ip : options.ipAddresses)
        alt << QStringLiteral("IP:") + ip;
    if (!alt.isEmpty())
        addExtension(cert.get(), ctxIssuer, NID_subject_alt_name, alt.join(',').toUtf8());
    addExtension(cert.get(), ctxIssuer, NID_basic_constraints, options.isCa ? "critical,CA:TRUE" : "CA:FALSE");
    // "hash" derives the identifier from the certificate's public key, which therefore has to be
    // set by now.
    addExtension(cert.get(), ctxIssuer, NID_subject_key_identifier, "hash");

    // The signature covers the names, dates, key and extensions, so signing comes after all of
    // them.
    if (!X509_sign(cert.get(), issuer ? issuerKey.get() : key.get(), EVP_sha256()))
        return TestCertificate();

    TestCertificate out;
    {
        // Given a null buffer, i2d_X509 allocates one itself; it must be released with
        // OPENSSL_free once copied.
        unsigned char* buf = nullptr;
        const int n = i2d_X509(cert.get(), &buf);
        if (n <= 0)
            return TestCertificate();
        out.der = QByteArray(reinterpret_cast<const char*>(buf), n);
        OPENSSL_free(buf);
    }
    {
        unsigned char* buf = nullptr;
        const int n = i2d_PUBKEY(key.get(), &buf);
        if (n > 0)
            out.spkiDer = QByteArray(reinterpret_cast<const char*>(buf), n);
        OPENSSL_free(buf);
    }
    {
        Owned<BIO> bio(BIO_new(BIO_s_mem()));
        PEM_write_bio_X509(bio.get(), cert.get());
        out.certPem = bioBytes(bio.get());
    }
    {
        Owned<BIO> bio(BIO_new(BIO_s_mem()));
        // No cipher and no passphrase: the key is written unencrypted, so privateKeyOf and QSslKey
        // can read it without one.
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        out.keyPem = bioBytes(bio.get());
    }
    out.certificate = QSslCertificate(out.der, QSsl::Der);
    out.key = QSslKey(out.keyPem, options.kind == KeyKind::Rsa ? QSsl::Rsa : QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    return out;
}

QString Ed25519KeyPair::publicKeyHex() const
{
    return QString::fromLatin1(publicKey.toHex());
}

QByteArray Ed25519KeyPair::sign(const QByteArray& message) const
{
    // The private key is the raw 32-byte seed; OpenSSL derives the public half from it.
    Owned<EVP_PKEY> key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                     reinterpret_cast<const unsigned char*>(privateKey.constData()),
                                                     size_t(privateKey.size())));
    if (!key)
        return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray sig(64, Qt::Uninitialized);
    size_t len = size_t(sig.size());
    // The digest argument is null because Ed25519 does its own hashing, and the message has to be
    // passed in a single call.
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok)
        return {};
    sig.resize(qsizetype(len));
    return sig;
}

QString Ed25519KeyPair::signHex(const QString& text) const
{
    return QString::fromLatin1(sign(text.toUtf8()).toHex());
}

Ed25519KeyPair makeEd25519KeyPair()
{
    Ed25519KeyPair pair;
    EVP_PKEY* raw = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (ctx && EVP_PKEY_keygen_init(ctx) == 1)
        EVP_PKEY_keygen(ctx, &raw);
    EVP_PKEY_CTX_free(ctx);
    // If any step of the generation failed, raw is still null and the pair is returned with both
    // keys empty.
    Owned<EVP_PKEY> key(raw);
    if (!key)
        return pair;
    size_t len = 32;
    pair.publicKey.resize(32);
    pair.privateKey.resize(32);
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(pair.publicKey.data()), &len);
    // The length is both input and output, so it is set to the buffer size again before the second
    // call.
    len = 32;
    EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(pair.privateKey.data()), &len);
    return pair;
}

QString sha256HexUpper(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}

} // namespace tavo::test
