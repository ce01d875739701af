#pragma once
// The frame an X11 window manager draws around a normal window (title bar and borders), asked
// before any window is mapped (_NET_REQUEST_FRAME_EXTENTS): Qt knows the frame only once its
// window shows. The question is asked for a window of its own, made and destroyed for it, so the
// app's window is not created early (a window made before it is first moved takes its position
// as the content's, not the frame's).
#include <QMargins>
#include <optional>

namespace tavo::x11 {

// Left, top, right and bottom in logical pixels. Nothing without X11, without a window manager
// that offers the request, or when it gave no answer within waitMs.
std::optional<QMargins> requestFrameExtents(int waitMs = 250);

} // namespace tavo::x11
