/*
 * Turns one tracked position into at most two chart marks, the entry first and then the exit.
 * Whether the position is settled is decided once at the top, and both marks use it: each then
 * carries the return, the days held and the other's date and price.
 */
#include "watchlist/position_trade_markers.h"

namespace tavo {

QList<TradeMarker> buildPositionTradeMarkers(const TrackedPosition& p)
{
    // Only a closed position with a close date and price has a final return to show.
    const bool settled = p.isClosed() && !p.closeDate.isEmpty() && p.closePrice > 0;
    // The server's percent becomes a fraction: 12.5 is stored as 0.125. It stays empty, not 0,
    // while the position is unsettled.
    std::optional<double> returnRate;
    if (settled)
        returnRate = p.profitRate / 100.0;

    QList<TradeMarker> out;
    if (!p.buyDate.isEmpty() && p.costPrice > 0) {
        TradeMarker entry;
        entry.date = p.buyDate;
        entry.price = p.costPrice;
        entry.label = QStringLiteral("建仓");
        entry.kind = QStringLiteral("buy");
        entry.returnRate = returnRate;
        if (settled) {
            entry.holdDays = p.holdDays;
            entry.pairedDate = p.closeDate;
            entry.pairedPrice = p.closePrice;
        }
        entry.note = p.strategyTag;
        out << entry;
    }
    // The exit does not depend on the entry: without a buy date or cost it stands alone, and its
    // paired values are then just as incomplete.
    if (settled) {
        TradeMarker exit;
        // The server's flags decide the label; prices take no part in it.
        if (p.tpHit) {
            exit.label = QStringLiteral("止盈");
            exit.kind = QStringLiteral("tp");
        } else if (p.slHit) {
            exit.label = QStringLiteral("止损");
            exit.kind = QStringLiteral("sl");
        } else {
            exit.label = QStringLiteral("平仓");
            exit.kind = QStringLiteral("sell");
        }
        exit.date = p.closeDate;
        exit.price = p.closePrice;
        exit.returnRate = returnRate;
        exit.holdDays = p.holdDays;
        exit.pairedDate = p.buyDate;
        exit.pairedPrice = p.costPrice;
        exit.note = p.notes;
        out << exit;
    }
    return out;
}

} // namespace tavo
