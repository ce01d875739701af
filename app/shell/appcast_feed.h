#pragma once
// Reading the update feed: the build number of this platform's enclosure.
#include <QString>
#include <optional>

namespace tavo {

namespace AppcastFeed {
// The desktop builds we publish for Linux carry sparkle:os="linux".
inline const QString kPlatform = QStringLiteral("linux");

// The sparkle:version of the first enclosure for os; nothing when there is no such enclosure or
// it has no version.
std::optional<QString> enclosureBuild(const QString& feedBody, const QString& os = kPlatform);
} // namespace AppcastFeed

// True when the server's build is newer than the local one: whole numbers compare as numbers,
// otherwise dotted versions piece by piece, then a "+build" suffix when both have one.
bool isNewerVersion(const QString& server, const QString& local);

} // namespace tavo
