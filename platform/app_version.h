#pragma once
// The application's version text and build number, as built.
#include <QString>

namespace tavo {

class AppVersion {
public:
    virtual ~AppVersion() = default;
    virtual QString version() const = 0;      // e.g. "1.0.0"
    virtual QString buildNumber() const = 0;  // e.g. "7"

    // The registered facility, or the built-in one.
    static const AppVersion& current();
};

// The values the build stamped in (CMake's project version and TAVO_BUILD_NUMBER).
class BuiltAppVersion : public AppVersion {
public:
    QString version() const override;
    QString buildNumber() const override;
};

} // namespace tavo
