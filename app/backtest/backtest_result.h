#pragma once
// What strategy/test answers per stock: the result, its trades and the conditions behind each
// trade. The parse is strict: a present value of the wrong JSON kind (text for a number, a
// number with a fraction for a whole one, a null inside a number list) fails the whole result,
// and the run reports it as failed; absent and null keys take their defaults.
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace tavo {

class BacktestFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TradeConditionValue {
    QString desc;         // the rule that fired, with the values it read
    double result = 0;
    QString op;           // "operator"
    double executeValue = 0;
};

struct BacktestTrade {
    QString type;         // "B", "S", "TP", "SL"
    std::int64_t quantity = 0;
    double price = 0;
    std::int64_t hold = 0; // shares held after the trade
    QString created;      // its first ten characters are the day
    double avgPrice = 0;  // cost price of the position a sale closes
    double profit = 0;
    QList<TradeConditionValue> conditions;
};

struct BacktestResult {
    double totalFee = 0;
    std::int64_t transactionCount = 0;
    std::int64_t sellCount = 0;
    std::int64_t success = 0;
    double winningRate = 0;
    double rewardRatio = 0;
    double totalReturnRate = 0;
    QList<double> netValues;       // yuan, from the capital sent for the stock
    QList<double> benchmarkValues; // yuan, same scale
    QList<BacktestTrade> data;
    double maxDrawdown = 0;
    double maxSingleProfit = 0;
    double maxSingleLoss = 0;
    double annualizedReturn = 0;
    double sharpeRatio = 0;
    double expectedValue = 0;
};

// Each throws BacktestFormatError (its message not yet localised) for a value of the wrong kind.
BacktestResult parseBacktestResult(const Json& map);
BacktestTrade parseBacktestTrade(const Json& map);
TradeConditionValue parseTradeCondition(const Json& map);

} // namespace tavo
