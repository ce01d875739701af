/*
 * Finds the preferences file: a location registered with Facilities wins, otherwise a shared XDG
 * one appends the file name to the config folder.
 */
#include "platform/preferences_location.h"

#include "platform/app_paths.h"
#include "platform/facilities.h"

namespace tavo {

const PreferencesLocation& PreferencesLocation::current()
{
    if (auto* l = Facilities::get<PreferencesLocation>())
        return *l;
    static XdgPreferencesLocation xdg;
    return xdg;
}

QString XdgPreferencesLocation::filePath() const
{
    return AppPaths::current().configDir() + QStringLiteral("/preferences.json");
}

} // namespace tavo
