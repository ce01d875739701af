/*
 * Plain value records for one day's limit pool, each with a reader, a writer and memberwise
 * equality. The pool holds its tiers, stocks and chips by value, so a copy is independent of the
 * original. The same stock record serves the ladder, the broken boards and the limit-down list.
 * The member defaults are also what an absent key reads as.
 */
#pragma once
// The limit-up pool of one trading day (app/market/limit-pool): the consecutive-limit-up ladder,
// the broken boards and the limit-down list.
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavo {

struct ThemeChip {
    QString themeSymbol;
    QString themeName;
    QString level = QStringLiteral("child"); // "parent" marks an industry

    static ThemeChip fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const ThemeChip&) const = default;
};

struct LimitUpStock {
    QString code;
    QString name;
    // Stocks of the broken and limit-down lists get this default too when the answer names no
    // type.
    QString type = QStringLiteral("u");
    int limitTimes = 1;
    QString limitTypeName = QStringLiteral("涨停板");
    QString firstTime;
    QString lastTime;
    int openTimes = 0;
    double fdAmount = 0;
    double price = 0;
    double pctChg = 0;
    double amount = 0;
    double turnoverRate = 0;
    QString reason;
    // Nothing and an empty text are different values in these three, and equality tells them
    // apart.
    std::optional<QString> reasonXgb;
    std::optional<QString> reasonKpl;
    std::optional<QString> reasonJygs;
    QList<ThemeChip> themes;

    static LimitUpStock fromJson(const Json& value);
    // Without the themes; the optional reasons only when they hold a value.
    Json toJson() const;
    // Compares the themes as well, so a stock with chips is not equal to the one read back from
    // its own toJson.
    bool operator==(const LimitUpStock&) const = default;
};

struct LadderTier {
    int height = 1;
    QString title;
    QList<LimitUpStock> stocks;

    static LadderTier fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const LadderTier&) const = default;
};

struct LimitPoolStats {
    int limitUpCount = 0;
    int limitDownCount = 0;
    int brokenCount = 0;
    double brokenRate = 0;
    double yesLimitAvgPct = 0;
    int maxHeight = 0;

    static LimitPoolStats fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const LimitPoolStats&) const = default;
};

struct LimitPool {
    QString date;
    LimitPoolStats stats;
    QList<LadderTier> ladderGroups;
    QList<LimitUpStock> brokenStocks;
    QList<LimitUpStock> limitDown;

    static LimitPool fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const LimitPool&) const = default;
};

} // namespace tavo
