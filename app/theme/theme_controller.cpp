/*
 * Holds the theme mode, colour scheme and text scale in effect and passes changes on. load fills
 * the fields at the start; each setter then updates its field, writes the preference and calls
 * announce, which notifies listeners and asks for a refresh. The scheme and text scale are also
 * mirrored in UserData, from which load reads them.
 */
#include "theme/theme_controller.h"

#include "store/preferences.h"
#include "base/refresh_hub.h"
#include "platform/logger.h"
#include "platform/platform_brightness.h"
#include "store/user_data.h"

#include <QCoreApplication>

namespace tavo {

// These names are the stored form of the mode, and load compares against the same strings.
QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("light");
    case ThemeMode::Dark: return QStringLiteral("dark");
    case ThemeMode::System: break;
    }
    return QStringLiteral("system");
}

QString themeModeLabel(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("亮色模式");
    case ThemeMode::Dark: return QStringLiteral("暗色模式");
    case ThemeMode::System: break;
    }
    return QStringLiteral("跟随系统");
}

ThemeController::ThemeController(QObject* parent)
    : ChangeNotifier(parent)
{
}

ThemeController& ThemeController::instance()
{
    // The application object is passed as parent, so it has to exist before the first call.
    static ThemeController* controller = new ThemeController(QCoreApplication::instance());
    return *controller;
}

void ThemeController::load()
{
    std::optional<QString> stored;
    try {
        stored = readStringPreference(QString::fromLatin1(kModeKey));
    } catch (const PreferenceTypeError& e) {
        // A value of another type counts as none; the next choice overwrites it.
        Log::error(QStringLiteral("Theme"), QString::fromUtf8(e.what()));
    }
    // With nothing stored the mode stays as it is and nobody is notified.
    if (stored) {
        if (*stored == QLatin1String("light"))
            m_mode = ThemeMode::Light;
        else if (*stored == QLatin1String("dark"))
            m_mode = ThemeMode::Dark;
        else
            m_mode = ThemeMode::System;
        announce();
    }
    // Scale and scheme come from UserData, which has to be filled before this runs. A scheme name
    // that is not recognised gives Standard.
    m_textScale = UserData::textScaleFactor;
    m_scheme = themeSchemeFromName(UserData::themeScheme).value_or(ThemeScheme::Standard);
}

void ThemeController::setThemeMode(ThemeMode mode)
{
    // Choosing the current mode again neither writes nor notifies.
    if (mode == m_mode)
        return;
    // The field changes before announce, so listeners that read the controller see the new mode.
    m_mode = mode;
    writeStringPreference(QString::fromLatin1(kModeKey), themeModeName(mode));
    announce();
}

void ThemeController::setScheme(ThemeScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    // The mirror in UserData has to follow, or a later load would bring back the old scheme.
    UserData::themeScheme = themeSchemeName(scheme);
    writeStringPreference(QString::fromLatin1(kSchemeKey), UserData::themeScheme);
    announce();
}

void ThemeController::setTextScaleFactor(double factor)
{
    if (factor == m_textScale)
        return;
    m_textScale = factor;
    UserData::textScaleFactor = factor;
    writeDoublePreference(QString::fromLatin1(kTextScaleKey), factor);
    announce();
}

bool ThemeController::isDark() const
{
    switch (m_mode) {
    case ThemeMode::Dark: return true;
    case ThemeMode::Light: return false;
    case ThemeMode::System: break;
    }
    // Asked at each call rather than kept, so the answer follows the platform.
    return PlatformBrightness::current().isDark();
}

void ThemeController::announce()
{
    notifyListeners();
    RefreshHub::instance().requestRefresh();
}

} // namespace tavo
