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

// Ed25519 check of a trusted-list entry against the maker's verification key (SecuritySettings).
bool verifyFingerprintSignature(const QString& fingerprint, const QString& signature);

// The host is the API domain itself or a name below it (a domain match, not a substring test).
bool isWithinApiDomain(const QString& host, const QString& apiDomain);

// The TLS layer's decision on the server's leaf certificate: true when the SHA-256 of its DER bytes,
// or of its RSA public key, matches an entry of UserData::trustedFingerprints whose signature
// verifies. Remembers the certificate fingerprint for request signing when that entry may sign.
// Logs the diagnosis under kPinningLogTag when refusing.
bool checkServerCertificate(const QByteArray& der, const QString& host, int port);

// The four fingerprint headers of an answer; an absent or empty header is nothing.
struct FingerprintHeaderValues {
    std::optional<QString> certificateFingerprint; // X-Server-Fingerprint
    std::optional<QString> certificateSignature;   // X-Server-Signature
    std::optional<QString> publicKeyFingerprint;   // X-Server-SPKI-Fingerprint
    std::optional<QString> publicKeySignature;     // X-Server-SPKI-Signature
};

// Learns the signed fingerprints that the server announces: each complete pair whose signature
// verifies over the normalised fingerprint and that is not trusted yet is appended (signing flag
// set) and the whole list is stored again. Returns how many entries were added.
int learnFingerprintsFromHeaders(const FingerprintHeaderValues& headers);

inline constexpr const char* kTrustedFingerprintsKey = "global_ssl_fingerprints_v2";

} // namespace tavo
