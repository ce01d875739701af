/*
 * Holds one day's close review as plain values: DailyWrap gathers the index quotes, market
 * statistics, sentiment and the two mover lists. The defaults make an unfilled review valid to
 * show, and the member-wise comparison tells whether two reviews differ.
 */
#pragma once
// The close review of one trading day (app/market/wrap).
#include "base/json_fwd.h"

#include <QList>
#include <QString>

namespace tavo {

struct WrapSentiment {
    int score = 50; // market temperature, 0 to 100
    QString level = QStringLiteral("中性平衡");
    int maxLadder = 0;
    QString maxLadderStock;
    double ladderAdvancementRate = 0;
    double yesLimitAvgPct = 0;

    static WrapSentiment fromJson(const Json& value);
    bool operator==(const WrapSentiment&) const = default;
};

struct WrapStats {
    double totalTurnover = 0;
    // The sign chooses the wording in turnoverChipText: zero and above reads as 放量, below zero as
    // 缩量.
    double turnoverDiff = 0;
    double turnoverDiffPct = 0;
    int upCount = 0;
    int downCount = 0;
    int flatCount = 0;
    int limitUpCount = 0;
    int limitDownCount = 0;
    int brokenCount = 0;
    double brokenRate = 0;
    double mainNetInflow = 0;

    static WrapStats fromJson(const Json& value);
    bool operator==(const WrapStats&) const = default;
};

struct WrapIndustryMover {
    QString symbol;
    QString name;
    double pctChg = 0;
    double amount = 0;

    static WrapIndustryMover fromJson(const Json& value);
    bool operator==(const WrapIndustryMover&) const = default;
};

// wrapIndexEntries fills this by position, so the member order matters: swapping name and code
// would still compile and mix them up.
struct WrapIndexQuote {
    QString name;
    QString code; // the canonical index code (000001.SH, 0AMV); other codes trimmed
    // 0 means there is no quote to show; indexChipText then offers the K-line instead of a change.
    double close = 0;
    double pctChg = 0;
    double amount = 0;

    static WrapIndexQuote fromJson(const Json& value);
    bool operator==(const WrapIndexQuote&) const = default;
};

struct DailyWrap {
    QString date;
    QString tradeDate;
    QString updateTime;
    QList<WrapIndexQuote> indices;
    WrapStats stats;
    WrapSentiment sentiment;
    QList<WrapIndustryMover> gainTop;
    QList<WrapIndustryMover> lossTop;

    static DailyWrap fromJson(const Json& value);
    bool operator==(const DailyWrap&) const = default;
};

} // namespace tavo
