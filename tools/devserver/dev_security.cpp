/*
 * Rebuilds the request-signing key by XORing stored character codes with a repeating mask, and
 * gives the signing fingerprints together with the one spelling in which they are compared.
 */
#include "tools/devserver/dev_security.h"

#include <array>
#include <cstdint>

namespace tavo::dev {

namespace {
constexpr std::array<std::uint16_t, 64> kCodes = {
    57, 88, 0, 18, 54, 50, 17, 59, 8, 118, 29, 7, 1, 31, 38, 48, 69, 14, 114, 42, 125, 97,
    38, 127, 61, 27, 26, 22, 61, 89, 10, 126, 115, 38, 5, 5, 51, 42, 104, 43, 28, 87, 45,
    117, 68, 9, 62, 9, 44, 41, 51, 28, 22, 10, 37, 110, 74, 122, 125, 0, 5, 76, 124, 58,
};
constexpr char kMask[] = "CyKHqtGH%BP0";
} // namespace

QByteArray defaultSigningKey()
{
    // The closing NUL of kMask is not counted, so the mask repeats after 12 characters: i = 12
    // takes kMask[0] again.
    constexpr std::size_t maskLength = sizeof(kMask) - 1;
    QString text;
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        text.append(QChar(char16_t(kCodes[i] ^ std::uint16_t(kMask[i % maskLength]))));
    return text.toUtf8();
}

QStringList defaultSigningFingerprints()
{
    return {
        QStringLiteral("ABE1BB3995683277869F8B6918350BEE437F41C9B8D1A537C2D098BB0ECADF71"),
        QStringLiteral("D5133787A073C9569D8166A541A53F54BFAF8C08E0371FA0835A836D64D1DB3D"),
        QStringLiteral("E110063546FCED055CC7691855D5C235D0ECF63CE07E5E4B22588D361C8EDA7E"),
    };
}

QString normalizedFingerprint(const QString& fingerprint)
{
    // "ab:cd" becomes "ABCD", the form of the list above.
    return fingerprint.toUpper().remove(QLatin1Char(':')).trimmed();
}

} // namespace tavo::dev
