#pragma once
// What the two explanation views show and copy: the four rule sets as sentences, taken once when
// a view opens, and the clipboard texts of the form sheet and of the canvas dialog.
#include "strategy/model/rule_trees.h"

#include <QString>

namespace tavo {

struct StrategyExplanation {
    QString buy;
    QString sell;
    QString takeProfit;
    QString stopLoss;

    static StrategyExplanation of(const RuleTrees& trees);
    const QString& text(RuleSet set) const;
};

// The trimmed name, or "未命名策略" (localised when asked: the form sheet's caption is, the
// canvas dialog's copy is not).
QString explanationName(const QString& name, bool localized);

// "【name】\n• 买入条件：…\n• 卖出条件：…\n• 止盈条件：…\n• 止损条件：…" with no final line feed;
// the name fallback and the four captions localised.
QString formExplanationCopyText(const QString& name, const StrategyExplanation& texts);
// Five lines each ended by a line feed, "【name · 逻辑解读】" then one line per rule set with its
// coloured dot; nothing localised.
QString canvasExplanationCopyText(const QString& name, const StrategyExplanation& texts);

} // namespace tavo
