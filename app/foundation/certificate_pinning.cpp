/*
 * Supplies the steps for checking a pinned certificate: cutting the RSA key structure out of DER
 * bytes, making a fingerprint, and verifying an Ed25519 signature over a text. The functions share
 * no state and leave their combination to the caller. Malformed input and OpenSSL failures come
 * back as an empty optional or false.
 */
#include "foundation/certificate_pinning.h"

#include <QCryptographicHash>
#include <openssl/evp.h>

#include <memory>

namespace tavo {

std::optional<QByteArray> extractPublicKeyInfo(const QByteArray& der)
{
    static const QByteArray rsaOid = QByteArray::fromHex("06092A864886F70D010101");
    const qsizetype oid = der.indexOf(rsaOid);
    if (oid < 0)
        return std::nullopt;
    // The cast is needed because char may be signed, and a byte such as 0x82 would then compare as
    // negative.
    const auto byteAt = [&](qsizetype i) { return quint8(der.at(i)); };
    qsizetype p = -1;
    // Walks back from the identifier to the nearest SEQUENCE whose length takes one or two extra
    // bytes. The algorithm's own SEQUENCE, 30 0D, lies closer but has a short length, so it is
    // passed over.
    for (qsizetype i = oid - 1; i >= 0; --i) {
        if (byteAt(i) == 0x30 && i + 1 < der.size() && (byteAt(i + 1) == 0x81 || byteAt(i + 1) == 0x82)) {
            p = i;
            break;
        }
    }
    if (p < 0)
        return std::nullopt;
    // The low seven bits give the number of length bytes. For 30 82 01 22 that is 2, the content
    // length is 0x0122 = 290 and the total is 2 + 2 + 290 = 294.
    const int lengthBytes = byteAt(p + 1) & 0x7F;
    if (p + 2 + lengthBytes > der.size())
        return std::nullopt;
    qsizetype contentLength = 0;
    for (int k = 0; k < lengthBytes; ++k)
        contentLength = (contentLength << 8) | byteAt(p + 2 + k);
    const qsizetype total = 2 + lengthBytes + contentLength;
    // The header may claim more bytes than there are, and mid() would then quietly return a
    // shorter piece.
    if (p + total > der.size())
        return std::nullopt;
    return der.mid(p, total);
}

QString sha256Fingerprint(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}

namespace {

// Strict hexadecimal: an even number of hex digits and nothing else (QByteArray::fromHex skips
// stray characters silently).
std::optional<QByteArray> strictHex(const QString& text)
{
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

} // namespace

bool verifyEd25519HexSignature(const QByteArray& publicKey, const QString& text, const QString& signatureHex)
{
    if (publicKey.size() != 32)
        return false;
    const auto signature = strictHex(signatureHex);
    if (!signature || signature->size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes internally, so the digest type must be null and the message goes in with one
    // call, without update steps.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    const QByteArray message = text.toUtf8();
    // The result is 1 for a match, 0 for a mismatch and possibly negative for an error, so a plain
    // truth test would accept errors.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->constData()), size_t(signature->size()),
                            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
           == 1;
}

} // namespace tavo
