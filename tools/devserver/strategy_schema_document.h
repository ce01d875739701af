#pragma once
// The strategy schema document (strategy/schema).
#include "tools/devserver/dev_json.h"

namespace tavo::dev {

// The day-offset limit the development server announces.
inline constexpr int kDevMaxSupportedShift = 10;

Json strategySchemaDocument();

} // namespace tavo::dev
