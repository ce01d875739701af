#pragma once
// The three appearance choices: theme mode, colour scheme and text scale. Every change is
// written to the preferences at once and announced to the listeners and the app-wide refresh.
#include "base/value_notifier.h"
#include "theme/theme_palette.h"

#include <QString>

namespace tavo {

enum class ThemeMode { System, Light, Dark };

// "system", "light", "dark": the stored texts of theme_mode.
QString themeModeName(ThemeMode mode);
// The settings page's labels in simplified Chinese ("跟随系统", "亮色模式", "暗色模式").
QString themeModeLabel(ThemeMode mode);

class ThemeController : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* kModeKey = "theme_mode";
    static constexpr const char* kSchemeKey = "global_theme_scheme";
    static constexpr const char* kTextScaleKey = "global_text_scale_factor";

    explicit ThemeController(QObject* parent = nullptr);
    static ThemeController& instance();

    ThemeMode themeMode() const { return m_mode; }
    ThemeScheme scheme() const { return m_scheme; }
    double textScaleFactor() const { return m_textScale; }

    // The stored mode (announced when one is stored), then the scheme and text scale that
    // UserData loaded (announced to nobody: nothing is shown yet).
    void load();
    void setThemeMode(ThemeMode mode);
    void setScheme(ThemeScheme scheme);
    void setTextScaleFactor(double factor);

    // Dark mode, or system mode while the platform is dark (read now, not cached).
    bool isDark() const;

private:
    void announce();

    ThemeMode m_mode = ThemeMode::System;
    ThemeScheme m_scheme = ThemeScheme::Standard;
    double m_textScale = 1.0;
};

} // namespace tavo
