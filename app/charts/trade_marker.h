#pragma once
// A buy, sell, take-profit or stop-loss mark on the K-line chart. Compared by value over every
// field, so a chart repaints only when its markers really changed.
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tavo {

struct TradeMarker {
    QString date; // yyyy-MM-dd
    double price = 0;
    QString label; // 买入, 止盈, 止损, 卖出, 建仓, 平仓
    QString kind; // "buy", "tp", "sl" or "sell"
    std::optional<double> returnRate; // a fraction: 0.05 is 5 %
    std::optional<double> profit;
    std::optional<int> holdDays;
    std::optional<QString> pairedDate; // an exit's entry date
    std::optional<double> pairedPrice;
    QString note;
    double quantity = 0;

    bool isEntry() const { return kind == QLatin1String("buy"); }
    friend bool operator==(const TradeMarker&, const TradeMarker&) = default;
};

using TradeMarkerList = std::shared_ptr<const QList<TradeMarker>>;

inline size_t qHash(const TradeMarker& m, size_t seed = 0)
{
    auto opt = [](const auto& o) { return o.has_value() ? ::qHash(*o, 0) : size_t(0x9e37); };
    return qHashMulti(seed, m.date, m.price, m.label, m.kind, opt(m.returnRate), opt(m.profit), opt(m.holdDays),
        opt(m.pairedDate), opt(m.pairedPrice), m.note, m.quantity);
}

} // namespace tavo
