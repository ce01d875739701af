/*
 * Turns a run's numbers into the texts, colours and sizes that the metrics grid and the ranking
 * table show. The summary becomes eight tiles and each stock's result becomes seven cells, with
 * labels localised word by word and figures passed through the shared formatters. The layout
 * functions build on each other: the width gives the tiles per row, and that gives the tile width
 * and the grid height. Nothing is stored, so the same input and language settings give the same
 * output.
 */
#include "backtest/backtest_metrics.h"

#include "text/formatters.h"
#include "text/localization.h"

#include <cmath>

namespace tavo {

namespace {

// A sign of its own before the yuan figure; none before a figure past what is printed.
QString metricSignedYuan(char16_t sign, double v)
{
    // The sign is added here because the figure itself is formatted unsigned; callers pass a size,
    // not a negative amount.
    return isPrintableNumber(v) ? QChar(sign) + formatYuan(v, 0) : noNumberText();
}

QString metricSignedPercent(double v)
{
    return formatPercent(v, 2, true);
}

QRgb metricGainOrLoss(double v)
{
    // Zero counts as a gain, so a run without any change is red.
    return v >= 0 ? kBacktestGainRed : kBacktestLossGreen;
}

QString metricWord(const char16_t* text)
{
    return localizeText(QString::fromUtf16(text));
}

} // namespace

QRgb backtestBlue(bool dark)
{
    return dark ? 0xFF82B1FF : 0xFF2962FF;
}

std::array<MetricTileText, 8> backtestMetricTiles(const BacktestSummary& s, bool dark)
{
    // Three bands: 1 and above is red, from 0 up to 1 is amber, and below 0 is green.
    const QRgb sharpeColor = s.sharpeRatio >= 1 ? kBacktestGainRed : s.sharpeRatio >= 0 ? kBacktestAmber : kBacktestLossGreen;
    // Each word on its own: the numbers between them are never converted.
    const QString capitalCaption = metricWord(u"初始") + QStringLiteral(": ") + formatYuan(s.initialCapital, 0) + QStringLiteral("  ")
                                   + metricWord(u"结余") + QStringLiteral(": ") + formatYuan(s.finalValue, 0);
    return {{
        {metricWord(u"累计收益率"), metricSignedPercent(s.totalReturn), metricGainOrLoss(s.totalReturn), capitalCaption},
        {metricWord(u"年化收益"), metricSignedPercent(s.annualizedReturn), metricGainOrLoss(s.annualizedReturn), metricWord(u"年化收益率")},
        {metricWord(u"最大回撤"), formatPercent(s.maxDrawdown, 2), kBacktestLossGreen, metricWord(u"最大资产跌幅")},
        {metricWord(u"夏普比率"), formatFixed(s.sharpeRatio, 2), sharpeColor, metricWord(u"性价比回报")},
        {metricWord(u"交易次数"), QString::number(s.tradeCount) + QLatin1Char(' ') + metricWord(u"次"), backtestBlue(dark), metricWord(u"累计交易次数")},
        {metricWord(u"平均胜率"), formatPercent(s.winRate, 2), s.winRate >= 50 ? kBacktestGainRed : kBacktestLossGreen,
         metricWord(u"盈利交易比例")},
        {metricWord(u"摩擦费用"), formatYuan(s.totalFees, 2), kBacktestAmber, metricWord(u"手续费及滑点")},
        // The currency sign first, a loss's minus after it: ¥-12.50.
        {metricWord(u"期望收益"), formatYuan(s.expectedValue, 2, true),
         metricGainOrLoss(s.expectedValue), metricWord(u"单笔期望利润")},
    }};
}

int metricTilesPerRow(double width, BacktestLayout layout)
{
    // The limits are exclusive: a grid of exactly 1200 still gets four tiles per row.
    if (width > 1200)
        return 8;
    if (width > (layout == BacktestLayout::Editor ? 600 : 500))
        return 4;
    return 2;
}

double metricTileWidth(double width, int perRow)
{
    // There is one gap fewer than tiles: 1200 with four per row leaves 1200 - 36 = 1164, so 291
    // each.
    return (width - kMetricTileGap * (perRow - 1)) / perRow;
}

double metricGridHeight(double width, BacktestLayout layout)
{
    // Divides without a remainder because the tiles per row are 8, 4 or 2. Four per row make 2
    // rows, so 2 × 72 + 12 = 156.
    const int rows = 8 / metricTilesPerRow(width, layout);
    return rows * kMetricTileHeight + (rows - 1) * kMetricTileGap;
}

std::array<RankingCell, 7> stockRankingCells(const BacktestResult* r)
{
    if (!r) {
        std::array<RankingCell, 7> none;
        for (RankingCell& c : none)
            c = {QStringLiteral("--"), 0, 0, true, 13};
        // The placeholders take the size and weight that the filled cells of the same columns have
        // below, so a row keeps its look when a result arrives.
        none[5].size = 11;
        none[6].bold = false;
        return none;
    }
    const QString times = QLatin1Char(' ') + metricWord(u"次");
    // The order must match the headers after the stock column and kRankingColumnWeights.
    return {{
        {metricSignedPercent(r->totalReturnRate), metricGainOrLoss(r->totalReturnRate), 0, true, 13},
        {metricSignedPercent(r->annualizedReturn), metricGainOrLoss(r->annualizedReturn), 0, true, 13},
        {formatPercent(r->maxDrawdown, 1), kBacktestLossGreen, 0, true, 13},
        {formatPercent(r->winningRate, 1), 0, 0, true, 13},
        {formatFixed(r->rewardRatio, 2), 0, 0, true, 13},
        // The best trade in green over the worst in red: the reverse of the return columns. A loss
        // is shown by its size, whichever sign the server gave it.
        {metricSignedYuan(u'+', r->maxSingleProfit) + QLatin1Char('\n') + metricSignedYuan(u'-', std::fabs(r->maxSingleLoss)),
         kBacktestLossGreen, kBacktestGainRed, true, 11},
        {QString::number(r->transactionCount) + times, 0, 0, false, 13},
    }};
}

QStringList stockRankingHeaders(BacktestLayout layout)
{
    if (layout == BacktestLayout::Workbench)
        return {metricWord(u"股票"), metricWord(u"累计收益"), metricWord(u"年化收益"), metricWord(u"最大回撤"), metricWord(u"交易胜率"), metricWord(u"盈亏比"), metricWord(u"最盈/最亏"), metricWord(u"交易数")};
    // The halves are localised separately and then joined, so the line break never enters the
    // conversion.
    const auto two = [](const char16_t* a, const char16_t* b) { return metricWord(a) + QLatin1Char('\n') + metricWord(b); };
    return {metricWord(u"股票"),           two(u"累计", u"收益"), two(u"年化", u"收益"), two(u"最大", u"回撤"),
            two(u"交易", u"胜率"), two(u"盈亏", u"比例"), two(u"最盈/", u"最亏"), two(u"交易", u"次数")};
}

} // namespace tavo
