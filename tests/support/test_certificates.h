#pragma once
// Certificates, keys and Ed25519 key pairs made in the test process (OpenSSL), so no test
// depends on files or on the clock of the machine that made them.
#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

namespace tavo::test {

enum class KeyKind { Rsa, Ec };

struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QByteArray der;     // the certificate's DER bytes
    QByteArray certPem;
    QByteArray keyPem;  // PKCS#8
    QByteArray spkiDer; // SubjectPublicKeyInfo
    bool isNull() const { return der.isEmpty(); }
};

struct CertificateOptions {
    KeyKind kind = KeyKind::Rsa;
    QString commonName = QStringLiteral("localhost");
    QStringList dnsNames = {QStringLiteral("localhost")};
    QStringList ipAddresses = {QStringLiteral("127.0.0.1")};
    int validDays = 30;
    bool isCa = false;
};

// Self-signed unless an issuer is given (then signed by the issuer's key).
TestCertificate makeCertificate(const CertificateOptions& options = {}, const TestCertificate* issuer = nullptr);

struct Ed25519KeyPair {
    QByteArray publicKey;  // 32 raw bytes
    QByteArray privateKey; // 32 raw bytes (seed)
    QString publicKeyHex() const;
    // 64-byte signature over the bytes.
    QByteArray sign(const QByteArray& message) const;
    // Lower-case hexadecimal signature over the UTF-8 bytes of the text.
    QString signHex(const QString& text) const;
};

Ed25519KeyPair makeEd25519KeyPair();

// SHA-256 as 64 upper-case hexadecimal characters.
QString sha256HexUpper(const QByteArray& bytes);

} // namespace tavo::test
