#pragma once
// One trusted server fingerprint: a SHA-256 of a certificate or of its public key, with the maker's
// Ed25519 signature over the fingerprint text. Stored as compact JSON {"f","s","l"}.
#include "base/json_reader.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavo {

struct PinnedFingerprint {
    QString fingerprint;
    QString signature;
    bool signing = true;

    Json toMap() const;
    QString toJsonText() const;
    bool operator==(const PinnedFingerprint&) const = default;
};

// Nothing for text that is not a JSON object or has a field of the wrong type.
std::optional<PinnedFingerprint> parsePinnedFingerprint(const QString& text);

// Upper case, without ":" and surrounding white space.
QString normalizeFingerprint(const QString& fingerprint);

// The whole list in its stored form: entry texts joined by "|".
QString storedFingerprintList(const QList<PinnedFingerprint>& list);

// The fingerprint used for request signing: the remembered one, else the first signing entry's,
// else the first entry's, else empty.
QString signingFingerprint();
void rememberSigningFingerprint(const QString& fingerprint);
QString rememberedSigningFingerprint();

} // namespace tavo
