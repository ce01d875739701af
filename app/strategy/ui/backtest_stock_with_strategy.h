#pragma once
// The stock menu's "策略回测": backtest one stock with one of the user's strategies by the
// shortest path. No strategy: an offer to build one, opened in the editor with the stock set up
// for its backtest; one: its backtest of the stock at once; several: the apply-strategy sheet.
#include "strategy/model/strategy_record.h"

#include <QString>

class QWidget;

namespace tavo {

// Plays the light haptic, loads the strategies and opens what their number calls for; nothing
// opens once the context has gone.
void backtestStockWithStrategy(QWidget* context, const QString& code, const QString& name);

// The strategy the create path starts from: never saved, named "新建回测策略", everything else blank.
StrategyRecord newBacktestStrategy();

// The editor page on a strategy's backtest of the stock, running at once.
void openStrategyBacktestForStock(const StrategyRecord& strategy, const QString& code, const QString& name);

} // namespace tavo
