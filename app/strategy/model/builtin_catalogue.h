#pragma once
// The 90-entry catalogue the client knows without a server schema.
#include "strategy/model/strategy_component.h"

#include <QList>

namespace tavo {

const QList<StrategyComponent>& builtInComponents();

} // namespace tavo
