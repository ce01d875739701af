#include "platform/app_paths.h"

#include "platform/facilities.h"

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

} // namespace tavo
