#pragma once
// Widget-test helpers: put a theme in effect at once, and write screenshots to look at.
#include "theme/theme_palette.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>


namespace tavo::test {

// Light or dark mode with the scheme and text scale, then the app-wide refresh at once.
void setTestTheme(bool dark, ThemeScheme scheme = ThemeScheme::Standard, double textScale = 1.0);

// The folder screenshots go to: $TAVO_SCREENSHOT_DIR, else <build folder>/screenshots.
QString screenshotDir();
// <screenshotDir()>/<name>.png, for images a test composes itself.
QString screenshotPath(const QString& name);
// The shown dialog of that type that is not closing, or none.
template <class T>
T* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && !d->isClosing())
            return d;
    return nullptr;
}

// Deletes every top-level widget of that type. Deleting one can take others with it (a nested
// dialog is its child), so each is held by a guard and deleted only while it still exists.
template <class T>
void deleteTopLevel()
{
    QList<QPointer<QWidget>> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<T*>(w))
            found.append(w);
    for (const QPointer<QWidget>& w : found)
        delete w.data();
}

// What a label or tooltip given this text shows: a text Qt takes for rich text read through a
// document (its markup gone, what it escapes shown), any other as it is.
QString renderedText(const QString& text);
// Moves the pointer onto the widget at pos and waits for the tooltip that shows there; what it
// shows (renderedText), or a null string when none came within the time.
QString hoverToolTip(QWidget* widget, const QPoint& pos, int timeoutMs = 3000);
// A name made to be taken for markup: bold, an image, a link and a table.
QString markupName();
// The controls under root (its buttons and text fields, and the widgets given besides) that a
// person cannot use whole at the present size, one line each ("name: why"): not shown, cut off
// by what holds them or by root's edge, or squeezed below the size they ask for. Controls hidden
// on purpose do not count; the items of a strip that scrolls behind arrows or fades count as
// reachable while the strip shows that there is more.
QStringList cutControls(QWidget* root, const QList<QWidget*>& alsoCheck = {});

// Grabs the widget (at device pixel ratio 2 for crisp detail) to <dir>/<name>.png; returns the path.
QString saveScreenshot(QWidget* widget, const QString& name);

} // namespace tavo::test
