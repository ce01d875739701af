#pragma once
// The values the development server shares with the client, kept here in the server's own form:
// the request-signing key (stored as 64 character codes and a 12-character mask, like the
// client's built-in default) and the fingerprints whose signing entries the client may sign with.
#include <QByteArray>
#include <QStringList>

namespace tavo::dev {

QByteArray defaultSigningKey();
// Upper-case hex SHA-256 fingerprints, without separators.
QStringList defaultSigningFingerprints();
QString normalizedFingerprint(const QString& fingerprint);

} // namespace tavo::dev
