#pragma once
// The ratio lock on X11: ICCCM aspect hints in WM_NORMAL_HINTS, which Qt does not expose.
class QWindow;

namespace tavo::x11 {

// True when running on X11 and the hints were written. Qt rewrites WM_NORMAL_HINTS whenever it
// changes the size constraints, so callers apply this again after such changes.
bool setAspectHint(QWindow* window, double ratio);

} // namespace tavo::x11
