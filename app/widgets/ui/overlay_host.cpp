/*
 * Remembers the main window and resolves which window an overlay belongs on, taking the first
 * source that yields one and climbing from parented dialogs to their openers.
 */
#include "widgets/ui/overlay_host.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace tavo {

namespace {
// A QPointer, so once the main window is destroyed the lookup moves on to its fallbacks.
QPointer<QWidget>& mainHost()
{
    static QPointer<QWidget> host;
    return host;
}
} // namespace

void setOverlayHostWindow(QWidget* window)
{
    // Stores the top-level window even when given a child widget; null clears the choice.
    mainHost() = window ? window->window() : nullptr;
}

QWidget* overlayHostWindow(const QWidget* context)
{
    if (context) {
        QWidget* w = context->window();
        // A dialog's overlays belong over the window it was opened from.
        while (qobject_cast<QDialog*>(w) && w->parentWidget())
            w = w->parentWidget()->window();
        return w;
    }
    if (mainHost())
        return mainHost();
    if (QWidget* active = QApplication::activeWindow()) {
        while (qobject_cast<QDialog*>(active) && active->parentWidget())
            active = active->parentWidget()->window();
        return active;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !qobject_cast<QDialog*>(w) && !(w->windowFlags() & Qt::Popup)
            && w->windowType() != Qt::ToolTip)
            return w;
    }
    return nullptr;
}

} // namespace tavo
