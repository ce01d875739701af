#pragma once
// The application's version and build number as the platform reports them, read once per run,
// and the texts the settings page and the status bar make of them.
#include <QString>

namespace tavo {

struct AppVersionInfo {
    QString version;
    QString buildNumber;
};

// The name of this distribution of the desktop client (simplified; shown through localizeText).
inline const QString kEditionLabel = QStringLiteral("官网独立版");

// The first call asks the platform; later calls return the kept value.
const AppVersionInfo& loadAppVersionInfo();
// "1.0.0+7 (官网独立版)", the edition label localised; empty when the version is unknown.
QString formatSettingsVersionText(const AppVersionInfo& info);

} // namespace tavo
