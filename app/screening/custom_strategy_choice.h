#pragma once

#include "base/value_notifier.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tavo {

// The user strategy last chosen for screening: the K-line window's custom page, the desktop
// screening page and the sidebar's pinned entries all follow it.
inline const QString kCustomStrategySidKey = QStringLiteral("kline_custom_strategy_sid");

// The stored id when it is a whole number of 1 or more; a value of another type counts as none.
std::optional<std::int64_t> storedCustomStrategySid();
void storeCustomStrategySid(std::int64_t sid);

// The user strategy the custom screening page of the main shell shows now (0: none); the
// sidebar's highlight follows it.
ValueNotifier<std::int64_t>& shownCustomStrategy();

} // namespace tavo
