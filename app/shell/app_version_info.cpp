/*
 * Keeps the platform's version and build number in a function-local static and joins them with the
 * localised edition label, giving no text at all without a version.
 */
#include "shell/app_version_info.h"

#include "platform/app_version.h"
#include "text/localization.h"

namespace tavo {

const AppVersionInfo& loadAppVersionInfo()
{
    static const AppVersionInfo info{AppVersion::current().version(), AppVersion::current().buildNumber()};
    return info;
}

QString formatSettingsVersionText(const AppVersionInfo& info)
{
    if (info.version.isEmpty())
        return QString();
    return info.version + QLatin1Char('+') + info.buildNumber + QStringLiteral(" (") + localizeText(kEditionLabel) +
           QLatin1Char(')');
}

} // namespace tavo
