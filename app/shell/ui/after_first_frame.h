#pragma once
// Work that need not delay the first frame (network requests and what they create: the HTTP
// client, the TLS backend) starts once the first frame of any window has been painted, or after
// a short wait when no window paints (offscreen runs without a window).
#include <functional>

namespace tavo {

void runAfterFirstFrame(std::function<void()> work);

} // namespace tavo
