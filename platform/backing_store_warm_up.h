#pragma once
// The first paint of a large window spends milliseconds in page faults as it first writes its
// backing store (fresh memory the kernel must zero and map page by page). Once the window is shown,
// this makes its backing store at the window's size and has a helper thread fault its pages in
// while the window is laid out; the paint then writes to memory that is already mapped.
#include <thread>

class QWidget;

namespace tavo {

// The helper for the window's buffer (not joinable when there is nothing to do); the caller joins
// it. The contents are never touched, so the painting may begin at any time: pages the helper has
// not reached yet fault in as usual.
std::thread warmUpBackingStore(QWidget* window);

} // namespace tavo
