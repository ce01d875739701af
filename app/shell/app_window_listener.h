#pragma once
// Records maximisation and the bounds after each finished move or resize, so the stored
// rectangle is always the last normal (un-maximised) one.
#include "platform/window_manager.h"

namespace tavo {

class AppWindowListener {
public:
    explicit AppWindowListener(WindowManager& window) : m_window(window) {}
    void onWindowEvent(WindowEvent event);

private:
    WindowManager& m_window;
};

} // namespace tavo
