#pragma once
// What the backtest view writes about a run's performance besides the curve and the trades: the
// eight tiles of the metrics grid and the seven value cells of each ranking row. Gains and losses
// keep fixed colours here, whatever the user's rise/fall colour setting.
#include "backtest/backtest_merge.h"
#include "backtest/backtest_result.h"
#include "backtest/backtest_view_state.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <array>

namespace tavo {

inline constexpr QRgb kBacktestGainRed = 0xFFF95B5B;
inline constexpr QRgb kBacktestLossGreen = 0xFF2ECE9C;
inline constexpr QRgb kBacktestAmber = 0xFFFFC107;
QRgb backtestBlue(bool dark); // #82B1FF dark, #2962FF light

struct MetricTileText {
    QString label;   // localised
    QString value;
    QRgb valueColor = 0;
    QString caption; // localised
};

// The eight tiles in order, for the summary of the stocks kept selected in the legend.
std::array<MetricTileText, 8> backtestMetricTiles(const BacktestSummary& summary, bool dark);

// Tiles per row at a grid width: 8, 4 or 2 (the workbench goes to 4 from a narrower width).
int metricTilesPerRow(double width, BacktestLayout layout);
// So that the gaps of 12 between tiles fit exactly.
double metricTileWidth(double width, int perRow);
inline constexpr double kMetricTileHeight = 72;
inline constexpr double kMetricTileGap = 12;
// The grid's height for its eight tiles at a width.
double metricGridHeight(double width, BacktestLayout layout);

// One value cell of a ranking row.
struct RankingCell {
    QString text;      // two lines for the best / worst trade
    QRgb color = 0;    // 0: the default text colour
    QRgb secondColor = 0; // the second line's
    bool bold = true;
    double size = 13;
};

// The seven value cells of a stock, "--" in each without a result.
std::array<RankingCell, 7> stockRankingCells(const BacktestResult* result);

// The eight header labels; the editor's are two lines each.
QStringList stockRankingHeaders(BacktestLayout layout);
// Relative column widths: stock, then the seven values.
inline constexpr std::array<int, 8> kRankingColumnWeights{18, 13, 13, 11, 11, 10, 14, 9};

} // namespace tavo
