#pragma once
// The local exit-rule check: rows of the form indicator, comparator, number that can never fire
// or fire at the wrong moment (a stop-loss that holds right after buying, a take-profit at a
// loss, a value the indicator cannot take). It answers when the server's rule check gives no
// warning list. The warnings are not localised.
#include "strategy/model/condition_node.h"

#include <QString>
#include <QStringList>

namespace tavo {

class StrategyLogicChecker {
public:
    // The warnings of the four trees, walked buy, sell, take-profit, stop-loss; none when the
    // schema's semantic rules are off.
    static QStringList collectWarnings(const ConditionNodePtr& buy, const ConditionNodePtr& sell,
                                       const ConditionNodePtr& stopLoss, const ConditionNodePtr& takeProfit);
    // One tree under its rule-set key ("buy", "sell", "tp", "sl") and label, appended to out.
    static void checkExitRuleSemantics(const ConditionNode& node, const QString& setKey, const QString& setLabel,
                                       QStringList& out);
    // 5.0 -> "5", -3.0 -> "-3", 2.5 -> "2.5".
    static QString formatNumber(double value);
};

} // namespace tavo
