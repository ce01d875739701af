#pragma once
// One portfolio from the per-stock results of a run: every stock ran on an equal share of the
// capital, so the curves add up as they are. A stock that was sent but has no result (no bars in
// the period) is that share held as cash.
#include "backtest/backtest_result.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace tavo {

// The results of a run by code, in the order the server's rows arrived.
struct CodedBacktestResult {
    QString code;
    BacktestResult result;
};
using BacktestResultList = QList<CodedBacktestResult>;

// A later result of the same code replaces the earlier one in its place.
void fileBacktestResult(BacktestResultList& results, const QString& code, BacktestResult result);
const BacktestResult* findBacktestResult(const BacktestResultList& results, const QString& code);

struct MergedCurves {
    QList<double> netValues;
    QList<double> benchmark;
};

// As long as the longest series; a series shorter than that adds its last value, an empty one and
// every sent code without a result add the share.
MergedCurves mergeBacktestCurves(const BacktestResultList& results, const QStringList& sentCodes, double share);

// `count` labels (yyyy-MM-dd) spread evenly from start to end, the first on the start day.
QStringList spreadDateLabels(const QDateTime& start, const QDateTime& end, int count);

// A run's totals.
struct BacktestTotals {
    double finalValue = 0;
    double totalReturn = 0;
    std::int64_t tradeCount = 0;
    double winRate = 0;
    double totalFees = 0;
    double avgMaxDrawdown = 0;
    double avgAnnualizedReturn = 0;
    double avgSharpeRatio = 0;
    double expectedValueSum = 0;
};

BacktestTotals backtestRunTotals(const BacktestResultList& results, const QList<double>& mergedNetValues, double capital);

// What the metrics show for the stocks kept selected in the legend.
struct BacktestSummary {
    double initialCapital = 0;
    double finalValue = 0;
    double totalReturn = 0;
    double annualizedReturn = 0;
    double maxDrawdown = 0;
    double sharpeRatio = 0;
    std::int64_t tradeCount = 0;
    double winRate = 0;
    double totalFees = 0;
    double expectedValue = 0;
};

// share = capital ÷ the codes sent. With no sent code selected, the run's own totals.
BacktestSummary mergeBacktestSummary(const BacktestResultList& results, const QStringList& sentCodes,
                                     const QSet<QString>& selection, double capital, const BacktestTotals& stored);

} // namespace tavo
