#pragma once
// The request-signing key shared with the server. The built-in default is kept in two pieces (a
// table of 64 character codes and a 12-character mask) and rebuilt once; the key in force is a
// setting (SecuritySettings::signingKey) whose default is this.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace tavo {

// Code i XOR mask character (i mod mask length), read as UTF-8 text; its UTF-8 bytes are the key.
QByteArray rebuildSigningKey(const std::array<std::uint16_t, 64>& codes, const QString& mask);

// The built-in 64-byte key.
QByteArray builtInSigningKey();

} // namespace tavo
