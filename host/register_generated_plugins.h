#pragma once
// Registers the Linux platform facilities the application library asks for.
#include <QStringList>

class QWidget;

namespace tavo {

// window: the main window, which the window manager drives. Returns the facility names in the
// order they were registered.
QStringList registerGeneratedPlugins(QWidget* window);

} // namespace tavo
