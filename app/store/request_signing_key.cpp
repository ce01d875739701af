/*
 * Combines a table of codes with a repeating mask into the signing key, and keeps the built-in
 * result in a static after the first call.
 */
#include "store/request_signing_key.h"

namespace tavo {

namespace {
constexpr std::array<std::uint16_t, 64> kCodes = {
    57, 88, 0, 18, 54, 50, 17, 59, 8, 118, 29, 7, 1, 31, 38, 48, 69, 14, 114, 42, 125, 97,
    38, 127, 61, 27, 26, 22, 61, 89, 10, 126, 115, 38, 5, 5, 51, 42, 104, 43, 28, 87, 45,
    117, 68, 9, 62, 9, 44, 41, 51, 28, 22, 10, 37, 110, 74, 122, 125, 0, 5, 76, 124, 58,
};
const char kMask[] = "CyKHqtGH%BP0";
} // namespace

QByteArray rebuildSigningKey(const std::array<std::uint16_t, 64>& codes, const QString& mask)
{
    // An empty mask would make the modulo below divide by zero.
    if (mask.isEmpty())
        return {};
    QString text;
    text.reserve(qsizetype(codes.size()));
    // With a 12-character mask, code 12 meets mask character 0 again and code 63 meets character
    // 3.
    for (std::size_t i = 0; i < codes.size(); ++i)
        text.append(QChar(char16_t(codes[i] ^ mask.at(qsizetype(i % std::size_t(mask.size()))).unicode())));
    return text.toUtf8();
}

QByteArray builtInSigningKey()
{
    static const QByteArray key = rebuildSigningKey(kCodes, QString::fromLatin1(kMask));
    return key;
}

} // namespace tavo
