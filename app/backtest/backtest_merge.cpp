/*
 * Merges the per-stock results of one run into a single portfolio. Rows are filed by code first;
 * the curves are then added point by point, the run's totals are taken from the end of the merged
 * curve, and a summary is built again from the single results for whichever stocks are selected. A
 * stock's contribution falls back to its equal share of the capital when it has no curve, so the
 * curves and the summary count idle money alike. The functions hold no state, and the caller
 * passes the same results, sent codes and totals back in.
 */
#include "backtest/backtest_merge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo {

namespace {

double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Adds one stock's curve onto the merged one without changing its length. With three merged
// points, a series of 100, 110 adds 100, 110, 110; an empty series adds the share at all three.
void addSeries(QList<double>& merged, const QList<double>& series, double share)
{
    for (qsizetype j = 0; j < merged.size(); ++j) {
        if (j < series.size())
            merged[j] += series[j];
        else
            merged[j] += series.isEmpty() ? share : series.last();
    }
}

// Counts from the server added up, held at the ends of the type rather than overflowing.
std::int64_t addCount(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // Two numbers can only overflow when both have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

double winRateOf(std::int64_t success, std::int64_t sells)
{
    // Without a completed sale the rate is 0 rather than a division by zero.
    return sells < 1 ? 0.0 : double(success) / double(sells) * 100;
}

} // namespace

void fileBacktestResult(BacktestResultList& results, const QString& code, BacktestResult result)
{
    for (CodedBacktestResult& r : results) {
        if (r.code == code) {
            r.result = std::move(result);
            return;
        }
    }
    results.append({code, std::move(result)});
}

const BacktestResult* findBacktestResult(const BacktestResultList& results, const QString& code)
{
    for (const CodedBacktestResult& r : results)
        if (r.code == code)
            return &r.result;
    return nullptr;
}

MergedCurves mergeBacktestCurves(const BacktestResultList& results, const QStringList& sentCodes, double share)
{
    qsizetype length = 0;
    for (const CodedBacktestResult& r : results)
        length = std::max(length, r.result.netValues.size());
    MergedCurves out;
    out.netValues = QList<double>(length, 0.0);
    out.benchmark = QList<double>(length, 0.0);
    for (const CodedBacktestResult& r : results) {
        addSeries(out.netValues, r.result.netValues, share);
        addSeries(out.benchmark, r.result.benchmarkValues, share);
    }
    // A set, so a code that appears twice in the sent list is held as cash only once.
    QSet<QString> cash;
    for (const QString& code : sentCodes)
        if (!findBacktestResult(results, code))
            cash.insert(code);
    for (qsizetype j = 0; j < length; ++j) {
        // Cash is flat: it lifts each point of both curves by the same amount, which keeps the
        // benchmark comparable with the portfolio.
        out.netValues[j] += share * double(cash.size());
        out.benchmark[j] += share * double(cash.size());
    }
    return out;
}

QStringList spreadDateLabels(const QDateTime& start, const QDateTime& end, int count)
{
    QStringList out;
    if (count <= 0)
        return out;
    const qint64 span = start.msecsTo(end);
    // Counts gaps, not labels: five labels over eight days are two days apart, on days 0, 2, 4, 6
    // and 8. A single label divides by 1 instead of 0 and falls on the start.
    const double step = double(span) / double(std::max(count - 1, 1));
    out.reserve(count);
    for (int j = 0; j < count; ++j)
        out << start.addMSecs(qint64(std::trunc(step * j))).toString(QStringLiteral("yyyy-MM-dd"));
    return out;
}

BacktestTotals backtestRunTotals(const BacktestResultList& results, const QList<double>& mergedNetValues, double capital)
{
    BacktestTotals t;
    // Expects the curve from mergeBacktestCurves, whose last point already contains the shares
    // held as cash. Without any points the capital counts as unchanged.
    t.finalValue = mergedNetValues.isEmpty() ? capital : mergedNetValues.last();
    t.totalReturn = capital > 0 ? (t.finalValue - capital) / capital * 100 : 0;
    std::int64_t success = 0, sells = 0;
    for (const CodedBacktestResult& c : results) {
        const BacktestResult& r = c.result;
        t.totalFees += r.totalFee;
        t.tradeCount = addCount(t.tradeCount, r.transactionCount);
        success = addCount(success, r.success);
        sells = addCount(sells, r.sellCount);
        t.avgMaxDrawdown += r.maxDrawdown;
        t.avgAnnualizedReturn += r.annualizedReturn;
        t.avgSharpeRatio += r.sharpeRatio;
        t.expectedValueSum += r.expectedValue;
    }
    // Weighted by sales, not a mean of the stocks' rates: 3 wins in 4 sales and 1 in 6 give 4 in
    // 10, so 40%.
    t.winRate = winRateOf(success, sells);
    if (!results.isEmpty()) {
        // Drawdown, annualized return and Sharpe ratio were only summed in the loop and become
        // plain means here; fees, counts and expected values stay sums.
        const double n = double(results.size());
        t.avgMaxDrawdown /= n;
        t.avgAnnualizedReturn /= n;
        t.avgSharpeRatio /= n;
    }
    return t;
}

BacktestSummary mergeBacktestSummary(const BacktestResultList& results, const QStringList& sentCodes,
                                     const QSet<QString>& selection, double capital, const BacktestTotals& stored)
{
    // Pointers into results, valid because the list is not changed before the function returns.
    QList<const BacktestResult*> covered;
    for (const CodedBacktestResult& r : results)
        if (selection.contains(r.code))
            covered.append(&r.result);
    QSet<QString> selectedSent;
    for (const QString& code : sentCodes)
        if (selection.contains(code))
            selectedSent.insert(code);

    BacktestSummary s;
    // Nothing selected has a result or was sent, so the figures of the whole run are shown against
    // the full capital.
    if (covered.isEmpty() && selectedSent.isEmpty()) {
        s.initialCapital = capital;
        s.finalValue = stored.finalValue;
        s.totalReturn = stored.totalReturn;
        s.annualizedReturn = stored.avgAnnualizedReturn;
        s.maxDrawdown = stored.avgMaxDrawdown;
        s.sharpeRatio = stored.avgSharpeRatio;
        s.tradeCount = stored.tradeCount;
        s.winRate = stored.winRate;
        s.totalFees = stored.totalFees;
        s.expectedValue = stored.expectedValueSum;
        return s;
    }
    // The share follows the number of codes sent, not selected. For 100000 over 4 codes it is
    // 25000; with two selected, one ending at 30000 and one without a result, 50000 grows to
    // 55000, a return of 10%.
    const qsizetype n = sentCodes.isEmpty() ? results.size() : sentCodes.size();
    const double share = n > 0 ? capital / double(n) : 0;
    // The larger count is used because a result may carry a code that was not among the sent ones.
    s.initialCapital = share * double(std::max(selectedSent.size(), covered.size()));
    std::int64_t success = 0, sells = 0;
    for (const BacktestResult* r : covered) {
        s.finalValue += r->netValues.isEmpty() ? share : r->netValues.last();
        s.tradeCount = addCount(s.tradeCount, r->transactionCount);
        success = addCount(success, r->success);
        sells = addCount(sells, r->sellCount);
        s.totalFees += r->totalFee;
        s.maxDrawdown += r->maxDrawdown;
        s.sharpeRatio += r->sharpeRatio;
        s.annualizedReturn += r->annualizedReturn;
        s.expectedValue += r->expectedValue;
    }
    for (const QString& code : selectedSent)
        if (!findBacktestResult(results, code))
            s.finalValue += share; // held as cash
    if (!covered.isEmpty()) {
        const double m = double(covered.size());
        s.maxDrawdown /= m;
        s.sharpeRatio /= m;
        s.annualizedReturn /= m;
    }
    s.winRate = winRateOf(success, sells);
    s.totalReturn = s.initialCapital > 0 ? (s.finalValue - s.initialCapital) / s.initialCapital * 100 : 0;
    s.totalReturn = finiteOr0(s.totalReturn);
    s.annualizedReturn = finiteOr0(s.annualizedReturn);
    s.maxDrawdown = finiteOr0(s.maxDrawdown);
    s.expectedValue = finiteOr0(s.expectedValue);
    // Cleaned before clamping: an infinite ratio becomes 0, not 10, and a NaN would pass through
    // the clamp unchanged.
    s.sharpeRatio = std::clamp(finiteOr0(s.sharpeRatio), -10.0, 10.0);
    return s;
}

} // namespace tavo
