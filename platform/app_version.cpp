/*
 * Serves the version texts compiled in through macros, unless another AppVersion is registered.
 */
#include "platform/app_version.h"

#include "platform/facilities.h"

#ifndef TAVO_VERSION
// A build that defines this must give a quoted string, because QStringLiteral takes a literal.
#define TAVO_VERSION "0.0.0"
#endif
#ifndef TAVO_BUILD_NUMBER
#define TAVO_BUILD_NUMBER "0"
#endif

namespace tavo {

const AppVersion& AppVersion::current()
{
    if (auto* v = Facilities::get<AppVersion>())
        return *v;
    static BuiltAppVersion built;
    return built;
}

QString BuiltAppVersion::version() const { return QStringLiteral(TAVO_VERSION); }
QString BuiltAppVersion::buildNumber() const { return QStringLiteral(TAVO_BUILD_NUMBER); }

} // namespace tavo
