#pragma once
// The member stocks of one sector or theme (app/numcat/moneyflow/theme/stocks), with their quote,
// main-force money flow and signal marks, and the compact trade date that comes with them.
#include "base/json_fwd.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tavo {

struct SectorConstituent {
    QString symbol; // with the exchange suffix (600519.SH)
    QString name;
    double close = 0;
    double pctChg = 0;
    double mainNetAmount = 0;
    double mainBuyAmount = 0;
    double mainSellAmount = 0;
    double turnover = 0; // tun, percent
    double marketCap = 0; // mcap
    std::int64_t tags = 0;
    std::int64_t weekTags = 0;
    std::int64_t monthTags = 0;
    std::int64_t score = 0;
    QString limitTag; // e.g. "炸板"; empty when none
    QStringList quantBadges;

    bool hasQuantSignal() const { return !quantBadges.isEmpty() || tags >= 1; }
    bool hasLimitTag() const { return !limitTag.isEmpty(); }

    // Throws MarketJsonError on a value of the wrong kind.
    static SectorConstituent fromJson(const Json& value);
    bool operator==(const SectorConstituent&) const = default;
};

struct SectorConstituents {
    QString tradeDate; // yyyyMMdd as sent
    QList<SectorConstituent> stocks;

    static SectorConstituents fromJson(const Json& value);
    bool operator==(const SectorConstituents&) const = default;
};

// Eight digits yyyyMMdd as a date; nothing for any other text or an impossible date.
std::optional<QDate> parseCompactDate(const QString& text);

} // namespace tavo
