#pragma once
// Pins a strategy to the home sidebar's custom-screening group, or removes it, by saving a copy
// with the opposite pinnedToHome; a saved change is announced with a success toast.
#include "strategy/model/strategy_record.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tavo {

class StrategyService;

// done gets the saved record, or nothing when the save failed (the client has reported it).
void togglePinToHome(const StrategyService& service, const StrategyRecord& strategy, QObject* context,
                     std::function<void(std::optional<StrategyRecord>)> done = {});

} // namespace tavo
