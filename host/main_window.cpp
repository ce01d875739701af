/*
 * The push channel opens only if an AppDelegate already exists, so the delegate must be created
 * before this window.
 */
#include "host/main_window.h"

#include "host/app_delegate.h"
#include "host/register_generated_plugins.h"

namespace tavo {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tavo量化"));
    m_plugins = registerGeneratedPlugins(this);
    if (AppDelegate* delegate = AppDelegate::shared())
        delegate->setupApnsChannel();
}

} // namespace tavo
