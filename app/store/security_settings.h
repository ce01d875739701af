#pragma once
// Values the client must share with the server (API host, signing and verification keys, the
// built-in trusted fingerprints). They are settings with built-in defaults, read only through here;
// tests install their own.
#include <QByteArray>
#include <QList>
#include <QString>

namespace tavo {

struct PinnedFingerprint;

struct SecuritySettings {
    QString apiDomain;            // hosts equal to it or below it may be reached over TLS
    QString productionBaseUrl;    // ends with "/"
    QString developmentBaseUrl;   // ends with "/"
    QString verificationKeyHex;   // Ed25519 public key, 64 hex characters
    QByteArray signingKey;        // request-signing key (HMAC-SHA256)
    QList<PinnedFingerprint> builtInFingerprints() const;

    static SecuritySettings defaults();
    static const SecuritySettings& current();
    static void install(const SecuritySettings& settings);
    static void reset();

    // Built-in entries in their stored form (compact JSON texts); six, signing ones first.
    QStringList builtInEntryTexts;
};

} // namespace tavo
