#pragma once
// The dragon-tiger list of one trading day (app/market/dragon-tiger): the stocks listed with the
// trading of their top seats.
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavo {

struct DragonTigerStats {
    int totalStocks = 0;
    double totalBuy = 0;
    double totalSell = 0;
    double totalNet = 0;

    static DragonTigerStats fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const DragonTigerStats&) const = default;
};

struct DragonTigerEntry {
    QString code;
    QString name;
    double close = 0;
    double pctChg = 0;
    double turnoverRate = 0;
    double totalAmount = 0;
    double lhbBuy = 0;
    double lhbSell = 0;
    double lhbAmount = 0;
    double netAmount = 0;
    double amountRate = 0;
    QStringList reasons; // any JSON values in their text form

    // A short label of the first listing reason: a kind of deviation, the reason itself up to six
    // characters (five and "..." beyond), or "龙虎榜" without reasons.
    QString reasonLabel() const;

    static DragonTigerEntry fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const DragonTigerEntry&) const = default;
};

struct DragonTigerBoard {
    QString date;
    DragonTigerStats stats;
    QList<DragonTigerEntry> netInflowStocks;
    QList<DragonTigerEntry> netOutflowStocks;
    QList<DragonTigerEntry> totalGameStocks;

    static DragonTigerBoard fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const DragonTigerBoard&) const = default;
};

} // namespace tavo
