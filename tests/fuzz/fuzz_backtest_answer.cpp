// The data of a backtest answer (a list of per-stock rows) as a run takes it: each row read or
// refused with its format error, filed by code, merged into the portfolio curves, totals and the
// summary of a legend choice; then every figure the view prints of it, which stays short and
// never reads inf or nan however large the numbers.
#include "backtest/backtest_merge.h"
#include "backtest/backtest_metrics.h"
#include "backtest/backtest_result.h"
#include "backtest/trade_reasons.h"
#include "base/json_reader.h"
#include "fuzz_support.h"

#include <QDateTime>
#include <QSet>
#include <cstdlib>

using namespace tavo;

namespace {

// A printed figure: short, and a number or "--" (two lines at most for a ranking cell).
void checkFigure(const QString& text)
{
    const QString lower = text.toLower();
    if (text.size() > 64 || lower.contains(QLatin1String("inf")) || lower.contains(QLatin1String("nan")))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<Json> rows = fuzz::jsonElements(data, size);

    BacktestResultList results;
    QStringList sent;
    for (qsizetype j = 0; j < rows.size(); ++j) {
        const Json& row = rows[j];
        QString code = QStringLiteral("S%1").arg(j);
        if (row.is_object()) {
            const auto it = row.find("code");
            if (it != row.end() && !it->is_null())
                code = json::asAnyText(*it).value_or(code);
        }
        sent.append(code);
        try {
            fileBacktestResult(results, code, parseBacktestResult(row));
        } catch (const BacktestFormatError&) {
        }
    }
    sent.append(QStringLiteral("999999")); // sent, never answered: held as cash

    const double capital = 100000;
    const double share = capital / double(sent.size());
    const MergedCurves curves = mergeBacktestCurves(results, sent, share);
    qsizetype longest = 0;
    for (const CodedBacktestResult& r : results)
        longest = std::max(longest, r.result.netValues.size());
    if (curves.netValues.size() != longest || curves.benchmark.size() != longest)
        std::abort();
    const QStringList labels = spreadDateLabels(QDateTime(QDate(2024, 1, 2), QTime(9, 0)), QDateTime(QDate(2024, 6, 28), QTime(9, 0)),
                                                int(std::min<qsizetype>(longest, 4096)));
    if (labels.size() != std::min<qsizetype>(longest, 4096))
        std::abort();
    const BacktestTotals totals = backtestRunTotals(results, curves.netValues, capital);

    QList<QSet<QString>> selections = {QSet<QString>(sent.cbegin(), sent.cend()), {}};
    if (!results.isEmpty())
        selections.append({results.first().code});
    for (const QSet<QString>& selection : selections) {
        const BacktestSummary summary = mergeBacktestSummary(results, sent, selection, capital, totals);
        for (const bool dark : {false, true})
            for (const MetricTileText& tile : backtestMetricTiles(summary, dark))
                checkFigure(tile.value);
    }
    for (const CodedBacktestResult& r : results) {
        for (const RankingCell& cell : stockRankingCells(&r.result))
            checkFigure(cell.text);
        for (const BacktestTrade& trade : r.result.data) {
            const TradeRowTexts texts = tradeRowTexts(trade, r.code);
            checkFigure(texts.price);
            checkFigure(texts.amount);
            checkFigure(texts.rate);
            (void)tradeKind(trade.type);
            (void)tradeReasonText(trade, false);
        }
    }
    return 0;
}
