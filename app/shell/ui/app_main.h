#pragma once
// The application library's entry point: the host calls it once its window and facilities exist.
#include "shell/app_startup.h"

namespace tavo {

// The start-up steps bound to the real services.
StartupSteps defaultStartupSteps();

// Runs the start-up sequence with them; beforeRoot (when given) runs just before the root is
// mounted, the first moment anything on screen is made.
void appMain(std::function<void()> beforeRoot = {});

} // namespace tavo
