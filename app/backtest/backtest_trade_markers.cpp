/*
 * Turns a stock's trades into chart marks in one pass over a copy sorted by time text. A buy is
 * remembered until the next sale, which then fills in both marks with the same return, profit and
 * holding days and points each at the other's date and price. The sale closes the pair, so a
 * further sale without a new buy stands alone, and of two buys in a row only the later one is
 * paired.
 */
#include "backtest/backtest_trade_markers.h"

#include <QDate>
#include <QStringList>
#include <algorithm>

namespace tavo {

namespace {

struct MarkKind {
    const char* kind;
    const char* label;
};

// Anything but the three sale types is drawn as a buy.
MarkKind markKindOf(const QString& type)
{
    if (type == QLatin1String("B"))
        return {"buy", "买入"};
    if (type == QLatin1String("TP"))
        return {"tp", "止盈"};
    if (type == QLatin1String("SL"))
        return {"sl", "止损"};
    if (type == QLatin1String("S"))
        return {"sell", "卖出"};
    return {"buy", "买入"};
}

QString noteOf(const BacktestTrade& trade)
{
    QStringList parts;
    for (const TradeConditionValue& c : trade.conditions)
        parts << c.desc;
    return parts.join(QStringLiteral("; "));
}

QDate dayOf(const QString& date)
{
    return QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QList<TradeMarker> buildTradeMarkers(const QList<BacktestTrade>& trades)
{
    QList<BacktestTrade> sorted = trades;
    // Stable, so trades with the same time text keep the order they were given in and a buy listed
    // before its sale still pairs with it.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const BacktestTrade& a, const BacktestTrade& b) { return a.created < b.created; });

    QList<TradeMarker> out;
    // The pointer stays valid because sorted no longer changes. The mark is remembered by index
    // instead, as appending to out may move its elements.
    const BacktestTrade* lastBuy = nullptr;
    qsizetype lastBuyMark = -1;
    for (const BacktestTrade& trade : sorted) {
        // Written as a negation so that a NaN price is skipped too.
        if (trade.created.size() < 10 || !(trade.price > 0))
            continue;
        const QString date = trade.created.left(10);
        const MarkKind mk = markKindOf(trade.type);
        TradeMarker m;
        m.date = date;
        m.price = trade.price;
        m.label = QString::fromUtf8(mk.label);
        m.kind = QString::fromLatin1(mk.kind);
        m.note = noteOf(trade);
        m.quantity = double(trade.quantity);
        if (m.isEntry()) {
            out.append(m);
            lastBuy = &trade;
            lastBuyMark = out.size() - 1;
            continue;
        }

        // Profit over the cost of the shares sold: 200 on 100 shares bought at 10 is 0.2. Without
        // a cost price the two trade prices decide, so 10 to 11 gives 0.1; with neither, the rate
        // stays unset.
        std::optional<double> rate;
        if (trade.avgPrice > 0 && trade.quantity > 0)
            rate = trade.profit / (trade.avgPrice * double(trade.quantity));
        else if (lastBuy && lastBuy->price > 0)
            rate = (trade.price - lastBuy->price) / lastBuy->price;
        std::optional<int> holdDays;
        // Calendar days between the two dates, with the time of day ignored: a buy on the 2nd and
        // a sale on the 5th make 3. An unreadable date leaves it unset.
        if (lastBuy) {
            const QDate from = dayOf(lastBuy->created.left(10));
            const QDate to = dayOf(date);
            if (from.isValid() && to.isValid())
                holdDays = int(from.daysTo(to));
        }
        if (lastBuyMark >= 0) {
            TradeMarker& buy = out[lastBuyMark];
            buy.returnRate = rate;
            buy.profit = trade.profit;
            buy.holdDays = holdDays;
            buy.pairedDate = date;
            buy.pairedPrice = trade.price;
        }
        m.returnRate = rate;
        m.profit = trade.profit;
        m.holdDays = holdDays;
        if (lastBuy) {
            m.pairedDate = lastBuy->created.left(10);
            m.pairedPrice = lastBuy->price;
        }
        out.append(m);
        lastBuy = nullptr;
        lastBuyMark = -1;
    }
    return out;
}

} // namespace tavo
