#pragma once
// The application library's entry point: the host calls it once its window and facilities exist.
#include "shell/app_startup.h"

namespace tavo {

// The start-up steps bound to the real services.
StartupSteps defaultStartupSteps();

// Runs the start-up sequence with them.
void appMain();

} // namespace tavo
