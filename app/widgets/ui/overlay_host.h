#pragma once
// The window that toasts, dialog barriers and the loading overlay sit on: the main window once
// start-up names it, else the active window, else the first visible top-level window.
class QWidget;

namespace tavo {

void setOverlayHostWindow(QWidget* window);
// The host for a widget: its own window when given, else the main window as above. May be null.
QWidget* overlayHostWindow(const QWidget* context = nullptr);

} // namespace tavo
