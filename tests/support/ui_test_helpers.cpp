#include "ui_test_helpers.h"

#include "base/refresh_hub.h"
#include "theme/theme_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tavo::test {

void setTestTheme(bool dark, ThemeScheme scheme, double textScale)
{
    ThemeController& tc = ThemeController::instance();
    tc.setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
    tc.setScheme(scheme);
    tc.setTextScaleFactor(textScale);
    RefreshHub::instance().refreshNow();
}

QString screenshotDir()
{
    const QByteArray env = qgetenv("TAVO_SCREENSHOT_DIR");
    // Under the build folder by default (tests run from <build>/bin), so two checkouts testing at
    // once keep their own images.
    const QString dir = env.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"))
                                      : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

QString screenshotPath(const QString& name)
{
    return QDir(screenshotDir()).absoluteFilePath(name + QStringLiteral(".png"));
}

QString saveScreenshot(QWidget* widget, const QString& name)
{
    const QString path = QDir(screenshotDir()).absoluteFilePath(name + QStringLiteral(".png"));
    QPixmap pm(widget->size() * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    widget->render(&pm);
    pm.save(path);
    return path;
}

} // namespace tavo::test
