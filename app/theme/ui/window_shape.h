#pragma once
// Frameless windows with see-through margins (shadows, rounded corners: toasts, dialogs, hover
// bubbles, menus). Where the display composites they are translucent. Without a compositor their
// transparent parts would paint black, so they are drawn opaque and cut to their shape by a mask.
// The choice is made when the window is prepared (before it is first shown) and follows the
// compositor's state at that moment.
#include <QPainterPath>
#include <functional>

class QWidget;

namespace tavo {

// The window's visible shape in its own coordinates (recomputed on every resize).
using WindowShape = std::function<QPainterPath(const QWidget* window)>;

// Call before the window is shown for the first time.
void prepareShapedWindow(QWidget* window, WindowShape shape);
// Cuts a masked window to its shape again (the shape changed while the window kept its size);
// nothing for a see-through window.
void updateWindowShape(QWidget* window);
// A rounded rectangle inset from the window's edges by `inset` on every side.
WindowShape roundedWindowShape(qreal inset, qreal radius);
// True when the window was prepared opaque with a mask.
bool isMaskedWindow(const QWidget* window);

} // namespace tavo
