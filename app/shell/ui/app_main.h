#pragma once
// The application library's entry point: the host calls it once its window and facilities exist.
#include "shell/app_startup.h"

namespace tavo {

// The start-up steps bound to the real services. beforeFirstText (when given) runs while the root
// is mounted, after the theme is installed and just before the first page measures any text.
StartupSteps defaultStartupSteps(std::function<void()> beforeFirstText = {});

// Runs the start-up sequence with them.
void appMain(std::function<void()> beforeFirstText = {});

} // namespace tavo
