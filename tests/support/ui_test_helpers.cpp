/*
 * Sets up widgets for a test and reports what a person would see of them. setTestTheme() changes
 * the shared theme and refreshes at once; hoverToolTip() and renderedText() read text as shown;
 * cutControls() measures the laid-out controls below a root. The screenshot functions share one
 * folder, which screenshotDir() creates when asked for it.
 */
#include "ui_test_helpers.h"

#include "base/refresh_hub.h"
#include "theme/theme_controller.h"
#include "widgets/ui/arrow_scroll_strip.h"

#include <QAbstractButton>
#include <QLineEdit>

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
    // The wait below accepts whatever tooltip is visible, so an earlier one is told to go first.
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
    // Succeeds too when the folder already exists, so repeated calls do no harm.
    QDir().mkpath(dir);
    return dir;
}

QString screenshotPath(const QString& name)
{
    return QDir(screenshotDir()).absoluteFilePath(name + QStringLiteral(".png"));
}

QStringList cutControls(QWidget* root, const QList<QWidget*>& alsoCheck)
{
    // A button also passed in alsoCheck is listed once, thanks to the contains() test.
    QList<QWidget*> controls = alsoCheck;
    for (QWidget* w : root->findChildren<QWidget*>())
        if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)) && !controls.contains(w))
            controls << w;
    const auto nameOf = [](QWidget* w) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
            + QStringLiteral(" \"") + (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text() : QString())
            + QStringLiteral("\"");
    };
    QStringList out;
    for (QWidget* w : controls) {
        // isVisibleTo() ignores whether root itself is on screen, so this drops just the controls
        // hidden somewhere below root. The window test drops those in a dialog or popup that is
        // merely a child object of root.
        if (!w->isVisibleTo(root) || w->window() != root->window())
            continue;
        // Inside a strip that scrolls: reachable through the strip while it shows there is more.
        bool scrolled = false;
        // The strip must overflow right now to excuse a control; in one that does not, the control
        // goes through the checks below like the rest.
        for (QWidget* up = w->parentWidget(); up && up != root && !scrolled; up = up->parentWidget())
            if (auto* strip = qobject_cast<ArrowScrollStrip*>(up); strip && strip->overflows() && strip->content()->isAncestorOf(w))
                scrolled = true;
        if (scrolled)
            continue;
        // Not hidden below root and still not visible: root or something above it is not shown,
        // and the geometry would say little.
        if (!w->isVisible()) {
            out << nameOf(w) + QStringLiteral(": not shown");
            continue;
        }
        // A text field scrolls its text: only a width below the one it is given counts.
        const QSize wanted = qobject_cast<QLineEdit*>(w) ? w->minimumSize()
                             : w->minimumSizeHint().isValid() ? w->minimumSizeHint() : w->sizeHint();
        // An invalid size means the widget asks for nothing. A button at 72x30 whose hint is 80x30
        // gives "squeezed to 72x30, asks 80x30", and may get a second line from the position
        // checks below.
        if (wanted.isValid() && (w->width() < wanted.width() || w->height() < wanted.height()))
            out << nameOf(w) + QStringLiteral(": squeezed to %1x%2, asks %3x%4").arg(w->width()).arg(w->height()).arg(wanted.width()).arg(wanted.height());
        // In root's coordinates. A control crossing root's edge is reported as outside and not
        // also as cut; the visible region is compared for one that lies wholly inside, to find
        // clipping by a parent in between.
        const QRect inRoot(w->mapTo(root, QPoint(0, 0)), w->size());
        if (!root->rect().contains(inRoot))
            out << nameOf(w) + QStringLiteral(": outside, at %1,%2 %3x%4").arg(inRoot.x()).arg(inRoot.y()).arg(inRoot.width()).arg(inRoot.height());
        else if (w->visibleRegion().boundingRect() != w->rect())
            out << nameOf(w) + QStringLiteral(": cut to %1x%2").arg(w->visibleRegion().boundingRect().width()).arg(w->visibleRegion().boundingRect().height());
    }
    return out;
}

QString saveScreenshot(QWidget* widget, const QString& name)
{
    const QString path = QDir(screenshotDir()).absoluteFilePath(name + QStringLiteral(".png"));
    // Twice the pixels at ratio 2: a 400x300 widget gives an 800x600 image with the same layout.
    QPixmap pm(widget->size() * 2);
    pm.setDevicePixelRatio(2);
    // A new pixmap has undefined content, which would show wherever the widget paints nothing.
    pm.fill(Qt::transparent);
    widget->render(&pm);
    pm.save(path);
    return path;
}

} // namespace tavo::test
