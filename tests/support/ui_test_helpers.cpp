#include "ui_test_helpers.h"

#include "base/refresh_hub.h"
#include "theme/theme_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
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

QString renderedText(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString hoverToolTip(QWidget* widget, const QPoint& pos, int timeoutMs)
{
    QToolTip::hideText();
    QTest::mouseMove(widget, pos);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, timeoutMs))
        return {};
    return renderedText(QToolTip::text());
}

QString markupName()
{
    return QStringLiteral("<b>粗</b><img src=\"/nonexistent.png\"><a href=\"x\">链</a><table><tr><td>格</td></tr></table>");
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
