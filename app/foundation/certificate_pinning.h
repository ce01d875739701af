#pragma once
// Trust in the API server by signed fingerprints instead of certificate authorities: a server
// certificate is accepted when the SHA-256 of its DER bytes, or of its RSA public key, is a trusted
// entry whose Ed25519 signature verifies with the maker's key.
#include <QByteArray>
#include <QString>
#include <optional>

namespace tavo {

inline constexpr const char* kPinningLogTag = "SSL-Pinning-Security";

// The SubjectPublicKeyInfo of an RSA certificate, found by scanning for the rsaEncryption object
// identifier and the SEQUENCE header before it; nothing for other key types or broken input.
std::optional<QByteArray> extractPublicKeyInfo(const QByteArray& der);

// SHA-256 as 64 upper-case hexadecimal characters.
QString sha256Fingerprint(const QByteArray& bytes);

// Ed25519 over the UTF-8 bytes of the text. The signature is 128 hexadecimal characters and the
// key 32 raw bytes; anything malformed counts as not verified.
bool verifyEd25519HexSignature(const QByteArray& publicKey, const QString& text, const QString& signatureHex);

} // namespace tavo
