#pragma once
// The strategy schema document (strategy/schema).
#include "tools/devserver/dev_json.h"

namespace tavo::dev {

// The day-offset limit the development server announces.
inline constexpr int kDevMaxSupportedShift = 10;

// extraCategory: three more indicators in a ninth category, "筹码分布".
Json strategySchemaDocument(bool extraCategory = false);

} // namespace tavo::dev
