#pragma once
// What the trade list shows of one trade: its kind, its money texts, why it happened, and the
// candle of its day for the K-line review.
#include "backtest/backtest_result.h"
#include "charts/candle_data.h"

#include <QColor>
#include <QString>

namespace tavo {

struct TradeKind {
    QString label; // not yet localised
    QColor color;
};

// By exact comparison of `type`: B, TP and SL, anything else a sale.
TradeKind tradeKind(const QString& type);

// The fixed money colours of a non-buy row (they ignore the rise/fall colour setting).
QColor tradeMoneyColor(double profit);

// The right block of a row: the price, then the total of a buy or the signed profit of the others
// with the return on the position's cost in percent.
struct TradeRowTexts {
    QString price;  // "¥12.34"
    QString amount; // a buy's "¥1234", else "+¥56" / "¥-56"
    QString rate;   // "+1.23%" / "-1.23%"; empty for a buy
};
TradeRowTexts tradeRowTexts(const BacktestTrade& trade, const QString& code);

// Whether the row offers its "理由" chip: some condition, or a take-profit or stop-loss.
bool tradeHasReason(const BacktestTrade& trade);

// One line of the reason text. wholeText: the explanation passes through the text conversion as
// a whole (the workbench); otherwise only its fixed phrases do.
QString tradeConditionLine(const TradeConditionValue& condition, bool wholeText);
QString tradeReasonText(const BacktestTrade& trade, bool wholeText);

// The shortest decimal text that reads back as the same number, always with a fractional part.
QString shortestDecimalText(double value);

// yyyy-MM-dd of the candle's time in local time.
QString candleLocalDay(const CandleData& candle);
// The first candle, oldest first, of the trade's day (the first ten characters of `created`).
CandlePtr findTradeCandle(const CandleList& candles, const QString& created);

} // namespace tavo
