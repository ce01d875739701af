/*
 * Works out each folder anew on every call and tries to create it before returning its path. The
 * organization and application names become part of the paths, so set both before asking for one.
 */
#include "platform/app_paths.h"

#include "platform/facilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tavo {

namespace {
QString ensured(QStandardPaths::StandardLocation loc)
{
    QString dir = QStandardPaths::writableLocation(loc);
    QDir().mkpath(dir);
    return dir;
}
} // namespace

const AppPaths& AppPaths::current()
{
    if (auto* p = Facilities::get<AppPaths>())
        return *p;
    static XdgAppPaths fallback;
    return fallback;
}

QString XdgAppPaths::appDataDir() const { return ensured(QStandardPaths::AppDataLocation); }
QString XdgAppPaths::configDir() const { return ensured(QStandardPaths::AppConfigLocation); }
QString XdgAppPaths::cacheDir() const { return ensured(QStandardPaths::CacheLocation); }

QString XdgAppPaths::stateDir() const
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value counts as unset: "state" would otherwise depend on the working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    // The same application folder as the other XDG locations.
    QString dir = base;
    // With the names Tavo and TavoDesk the default is ~/.local/state/Tavo/TavoDesk; an empty name
    // adds no folder level.
    if (!QCoreApplication::organizationName().isEmpty())
        dir += QLatin1Char('/') + QCoreApplication::organizationName();
    if (!QCoreApplication::applicationName().isEmpty())
        dir += QLatin1Char('/') + QCoreApplication::applicationName();
    QDir().mkpath(dir);
    return dir;
}

} // namespace tavo
