/*
 * Renders the four rule trees as sentences once, in of(), and lets both copy functions build their
 * text from those stored strings.
 */
#include "strategy/editor/strategy_explanation.h"

#include "strategy/editor/condition_text.h"
#include "text/localization.h"

namespace tavo {

StrategyExplanation StrategyExplanation::of(const RuleTrees& trees)
{
    // The values fill the result by position, so they must follow the order in which its fields
    // are declared.
    return {conditionNodeText(trees.buy), conditionNodeText(trees.sell), conditionNodeText(trees.takeProfit),
            conditionNodeText(trees.stopLoss)};
}

const QString& StrategyExplanation::text(RuleSet set) const
{
    switch (set) {
    case RuleSet::Buy:
        return buy;
    case RuleSet::Sell:
        return sell;
    case RuleSet::TakeProfit:
        return takeProfit;
    case RuleSet::StopLoss:
        // Leaves the switch so that the return below also covers a value outside the enum, and
        // every path returns a reference to a member.
        break;
    }
    return stopLoss;
}

QString explanationName(const QString& name, bool localized)
{
    const QString trimmed = name.trimmed();
    // A name of blanks only counts as missing and gets the fallback.
    if (!trimmed.isEmpty())
        return trimmed;
    const QString fallback = QStringLiteral("未命名策略");
    return localized ? localizeText(fallback) : fallback;
}

QString formExplanationCopyText(const QString& name, const StrategyExplanation& texts)
{
    const auto line = [](const char16_t* caption, const QString& text) {
        return QStringLiteral("\n• ") + localizeText(QString::fromUtf16(caption)) + QStringLiteral("：") + text;
    };
    return QStringLiteral("【") + explanationName(name, true) + QStringLiteral("】") + line(u"买入条件", texts.buy)
        + line(u"卖出条件", texts.sell) + line(u"止盈条件", texts.takeProfit) + line(u"止损条件", texts.stopLoss);
}

QString canvasExplanationCopyText(const QString& name, const StrategyExplanation& texts)
{
    // The captions here are fixed text and the fallback name is requested unlocalized to match,
    // where the form's version translates both.
    return QStringLiteral("【") + explanationName(name, false) + QStringLiteral(" · 逻辑解读】\n") + QStringLiteral("🟢 买入规则: ")
        + texts.buy + QLatin1Char('\n') + QStringLiteral("🔴 卖出规则: ") + texts.sell + QLatin1Char('\n')
        + QStringLiteral("🟠 止盈规则: ") + texts.takeProfit + QLatin1Char('\n') + QStringLiteral("🟣 止损规则: ")
        + texts.stopLoss + QLatin1Char('\n');
}

} // namespace tavo
