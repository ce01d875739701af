#pragma once
// Widget-test helpers: put a theme in effect at once, and write screenshots to look at.
#include "theme/theme_palette.h"

#include <QString>

class QWidget;

namespace tavo::test {

// Light or dark mode with the scheme and text scale, then the app-wide refresh at once.
void setTestTheme(bool dark, ThemeScheme scheme = ThemeScheme::Standard, double textScale = 1.0);

// The folder screenshots go to: $TAVO_SCREENSHOT_DIR, else <build folder>/screenshots.
QString screenshotDir();
// <screenshotDir()>/<name>.png, for images a test composes itself.
QString screenshotPath(const QString& name);
// Grabs the widget (at device pixel ratio 2 for crisp detail) to <dir>/<name>.png; returns the path.
QString saveScreenshot(QWidget* widget, const QString& name);

} // namespace tavo::test
