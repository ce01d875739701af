/*
 * Turns a backtest trade into its display texts and colours, explains why it was made, and finds
 * the bar of its day for the review chart. The type steers the wording: B is a buy, TP and SL are
 * the two stop exits, and anything else is shown as a plain sale. No state is kept between calls.
 */
#include "backtest/trade_reasons.h"

#include "backtest/trigger_explanation.h"
#include "text/formatters.h"
#include "text/localization.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace tavo {

TradeKind tradeKind(const QString& type)
{
    if (type == QLatin1String("B"))
        return {QStringLiteral("买入"), QColor(0xF9, 0x5B, 0x5B)};
    if (type == QLatin1String("TP"))
        return {QStringLiteral("止盈"), QColor(0xFF, 0x9F, 0x43)};
    if (type == QLatin1String("SL"))
        return {QStringLiteral("止损"), QColor(0x8C, 0x7A, 0xE6)};
    return {QStringLiteral("卖出"), QColor(0x2E, 0xCE, 0x9C)};
}

QColor tradeMoneyColor(double profit)
{
    // Break-even takes the gain colour, in step with the plus sign tradeRowTexts gives a zero
    // profit.
    return profit >= 0 ? QColor(0xF9, 0x5B, 0x5B) : QColor(0x2E, 0xCE, 0x9C);
}

TradeRowTexts tradeRowTexts(const BacktestTrade& trade, const QString& code)
{
    TradeRowTexts t;
    t.price = formatYuan(trade.price, priceDecimals(code));
    // A buy has no profit yet, so its amount is the money spent (10.5 × 200 gives 2100) and the
    // rate stays unset.
    if (trade.type == QLatin1String("B")) {
        t.amount = formatYuan(trade.price * double(trade.quantity), 0);
        return t;
    }
    const QString sign = trade.profit >= 0 ? QStringLiteral("+") : QString();
    t.amount = formatYuan(trade.profit, 0, true);
    // No cost to measure against (no price or no shares): 0 rather than an infinite rate.
    const double cost = trade.avgPrice * double(trade.quantity);
    // The rate is profit over cost in percent: 50 earned on 100 shares bought at 10 is 50 / 1000,
    // shown as +5.00%.
    const double rate = trade.avgPrice > 0 && trade.quantity > 0 ? trade.profit / cost * 100 : 0;
    // The sign follows the profit, not the rate (a rate of 0 for a loss reads 0.00%).
    t.rate = isPrintableNumber(rate) ? sign + formatFixed(rate, 2) + QStringLiteral("%") : noNumberText();
    return t;
}

bool tradeHasReason(const BacktestTrade& trade)
{
    // Stop exits carry their reason in the type itself, so they count even without recorded
    // conditions.
    return !trade.conditions.isEmpty() || trade.type == QLatin1String("SL") || trade.type == QLatin1String("TP");
}

QString shortestDecimalText(double value)
{
    if (!isPrintableNumber(value))
        return noNumberText();
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Whole numbers gain a decimal, so 12 reads 12.0 while 0.1 stays as it is.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString tradeConditionLine(const TradeConditionValue& condition, bool wholeText)
{
    const QString bullet = QStringLiteral("• ");
    // A description takes precedence; the operator and values are shown only when it is empty.
    if (!condition.desc.isEmpty()) {
        const QString explanation = explainExpressionTrigger(condition.desc);
        return bullet + (wholeText ? localizeText(explanation) : explanation);
    }
    return bullet + localizeText(QStringLiteral("条件")) + QStringLiteral(": ") + condition.op + QLatin1Char(' ')
        + shortestDecimalText(condition.executeValue) + QStringLiteral(" (") + localizeText(QStringLiteral("计算值"))
        + QStringLiteral(": ") + formatFixed(condition.result, 2) + QLatin1Char(')');
}

QString tradeReasonText(const BacktestTrade& trade, bool wholeText)
{
    if (trade.conditions.isEmpty()) {
        if (trade.type == QLatin1String("SL"))
            return localizeText(QStringLiteral("触发止损比例条件"));
        if (trade.type == QLatin1String("TP"))
            return localizeText(QStringLiteral("触发止盈比例条件"));
        return localizeText(QStringLiteral("满足预设的买入/卖出规则条件"));
    }
    QStringList lines;
    for (const TradeConditionValue& c : trade.conditions)
        lines << tradeConditionLine(c, wholeText);
    const QString heading = trade.type == QLatin1String("B") ? QStringLiteral("【买入理由】") : QStringLiteral("【卖出理由】");
    return localizeText(heading) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

QString candleLocalDay(const CandleData& candle)
{
    // The date is taken in the machine's local time zone, so a bar near midnight can fall on
    // another day elsewhere.
    return QDateTime::fromMSecsSinceEpoch(candle.time).date().toString(QStringLiteral("yyyy-MM-dd"));
}

CandlePtr findTradeCandle(const CandleList& candles, const QString& created)
{
    if (!candles)
        return nullptr;
    // Only the date part is compared, as text: "2024-03-05 10:30:00" looks for 2024-03-05, and the
    // first bar of that day wins.
    const QString day = created.left(10);
    for (const CandlePtr& c : *candles)
        if (c && candleLocalDay(*c) == day)
            return c;
    return nullptr;
}

} // namespace tavo
