/*
 * Prints report lines to stdout and fixes the theme and script of a host program.
 */
#include "e2e_host.h"

#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "text/language_controller.h"
#include "theme/theme_controller.h"
#include "theme/ui/app_theme.h"

#include <QWidget>
#include <cstdio>
#include <memory>

namespace tavo::test {

void emitLine(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void reportWidget(const QString& name, const QWidget* w, QPoint local)
{
    // For a widget with its corner at 100,50 on the screen, a local point of 10,5 is reported as
    // 110 55.
    const QPoint g = w->mapToGlobal(local);
    emitLine(QStringLiteral("WIDGET %1 %2 %3").arg(name).arg(g.x()).arg(g.y()));
}

void applyHostLook(bool dark, bool traditional)
{
    // Brightness and theme mode are set alike, so the machine's own setting has no say; the style
    // sheet comes after both.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(dark));
    ThemeController::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
    LanguageController::instance().setScriptPreference(traditional ? ScriptPreference::Traditional
                                                                   : ScriptPreference::Simplified);
    AppTheme::instance().install();
}

} // namespace tavo::test
