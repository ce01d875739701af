#pragma once
// The backtest set-up a save brings along (an imported preset's stocks, capital and dates) is
// kept as pending for its strategy before the save goes out, so that a kill while the answer is
// on its way loses nothing: the answer makes it the strategy's stored set-up, or, after a kill,
// the first strategy list of the next start does, when it shows the strategy as it was sent.
#include "base/db_result.h"
#include "strategy/model/strategy_record.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace tavo {

// The key of a strategy's stored backtest set-up in the local configuration store.
QString backtestSetupKey(std::int64_t sid);

struct PendingBacktestSetup {
    std::int64_t sid = 0; // 0 for a strategy the server had not made yet
    QString name;
    QString buyExpr;
    QString setup;
    bool ofThisRun = true;
};

// Before the save of `sent` goes out; replaces a pending set-up of the same strategy.
void holdPendingBacktestSetup(const StrategyRecord& sent, const QString& setup);
// The save's answer: the set-up becomes the stored one of strategy `sid`, the pending one goes.
DbStatus storePendingBacktestSetup(const StrategyRecord& sent, std::int64_t sid, const QString& setup);
// A strategy list from the server: each pending set-up of an earlier run is stored for the
// listed strategy that has what was sent (its id, name and buy rule; a new one: the newest with
// that name and rule), and dropped either way. Those of this run wait for their answers.
void settlePendingBacktestSetups(const QList<StrategyRecord>& listed);

QList<PendingBacktestSetup> pendingBacktestSetups();
// The configuration key that holds them.
QString pendingBacktestSetupsKey();
// Tests: what this run left behind counts as an earlier run's from now on.
void startNewRunForTests();

} // namespace tavo
