#pragma once
// Signs the server's certificate fingerprints the way the maker's server announces them: the
// SHA-256 of the certificate and of its public key, each with an Ed25519 signature over the
// upper-case hexadecimal text.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace tavo::dev {

class FingerprintSigner {
public:
    // key: a PEM file holding an Ed25519 private key, or the 32-byte seed as 64 hexadecimal digits.
    // certificate: the DER bytes of the certificate the server presents.
    static std::unique_ptr<FingerprintSigner> create(const QString& key, const QByteArray& certificateDer, QString* error);

    QString certificateFingerprint() const { return m_certFingerprint; }
    QString publicKeyFingerprint() const { return m_spkiFingerprint; }
    // The four answer headers: X-Server-Fingerprint, X-Server-Signature, X-Server-SPKI-Fingerprint,
    // X-Server-SPKI-Signature.
    QList<QPair<QByteArray, QByteArray>> headers() const { return m_headers; }

    // Lower-case hexadecimal Ed25519 signature over the UTF-8 bytes of the text.
    static QString signHex(const QByteArray& seed, const QString& text);

private:
    QString m_certFingerprint;
    QString m_spkiFingerprint;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};

} // namespace tavo::dev
