#pragma once
// The theme in its Qt form: a QPalette, one application style sheet, the application font and a
// proxy style for the indicators a style sheet cannot draw well (check marks, radio dots, arrows).
// AppTheme applies them to the whole application and re-applies them whenever the brightness,
// scheme or text scale changes, so every open window restyles at once.
#include "base/refresh_hub.h"
#include "theme/theme_tokens.h"

#include <QObject>
#include <QPalette>
#include <QString>

namespace tavo {

QPalette paletteForTheme(const ThemeTokens& tokens);
QString appStyleSheet(const ThemeTokens& tokens);
// The body font at 14 under the text scale.
QFont appFontForTheme(const ThemeTokens& tokens);

// Push buttons take the outlined look by default; setProperty("variant", ...) picks another:
// "filled" (primary fill), "danger" (red fill), "outlined" (the large outlined button),
// "text" (borderless, primary text).
inline constexpr const char* kButtonVariantProperty = "variant";

class AppTheme : public QObject, public Refreshable {
    Q_OBJECT
public:
    static AppTheme& instance();

    // Installs the style, palette, font and style sheet of the theme in effect and follows the
    // theme controller from now on. Safe to call more than once.
    void install();
    bool isInstalled() const { return m_installed; }

    // Re-applies when the theme in effect differs from the one applied (or always, forced).
    void apply(bool force = false);
    // How many times the theme was applied (tests watch restyles with it).
    int applyCount() const { return m_applyCount; }

    void refresh() override { apply(); }

Q_SIGNALS:
    void applied();

private:
    AppTheme() = default;
    bool m_installed = false;
    bool m_haveApplied = false;
    bool m_appliedDark = false;
    ThemeScheme m_appliedScheme = ThemeScheme::Standard;
    double m_appliedScale = 1.0;
    int m_applyCount = 0;
};

} // namespace tavo
