#pragma once
// Scales, frames and label placement of the market page's charts: the sentiment chart and the
// intraday money-flow chart. Pure functions, so the painters only draw.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tavo {

// One theme's intraday net money flow as the money-flow chart draws it.
struct FlowSeriesLine {
    QString key;   // theme_symbol
    QString name;  // theme_name
    double latestNetAmount = 0;
    std::vector<double> series; // one value per minute from 09:30, in yuan
};
using FlowSeriesList = std::shared_ptr<const std::vector<FlowSeriesLine>>;
using ChartValues = std::shared_ptr<const std::vector<double>>;

// At most this many minutes of a series are drawn (09:30 to 15:00 without the lunch break).
inline constexpr int kFlowMinutes = 240;
inline constexpr double kFlowLabelGap = 13.5;
inline constexpr int kFlowMaxLabels = 40;

struct MoneyFlowFrame {
    double left = 55;
    double right = 110;
    double top = 18;
    double plotWidth = 10;
    double plotHeight = 10;
    double bottom = 28;
    double zeroY = 23;
    double column = 65;

    static MoneyFlowFrame make(double width, double height, bool compact);
    double xOfMinute(int minute) const { return left + double(minute) / double(kFlowMinutes - 1) * plotWidth; }
    double yOf(double value, double scale) const { return zeroY - value / scale * plotHeight / 2; }
};

// 1.1 × the largest magnitude of any drawn point, at least 1亿.
double moneyFlowScale(const std::vector<FlowSeriesLine>* inflow, const std::vector<FlowSeriesLine>* outflow);
// The five value-axis texts, top first: "+…", "+…", "0 轴", "-…", "-…" ("0 轴" not yet localised).
QStringList moneyFlowAxisLabels(double scale);
// "+1.2亿" / "-3500万": the end label's amount.
QString flowAmountText(double amount);
// How many end labels the wide layout draws for a plot ending at `bottom`.
int maxWideFlowLabels(double bottom);
// Label ys for line ends given top first: pushed apart to `gap`, kept above `bottom`, clamped to
// [top, bottom].
std::vector<double> spreadFlowLabels(std::vector<double> ys, double top, double bottom, double gap = kFlowLabelGap);

// The sentiment chart's index axis: [lo − pad, hi + pad] with pad = 15 % of the span
// (2000..3000 without values).
QPair<double, double> sentimentIndexRange(const std::vector<double>& indexCloses);
// Its value axis: [0, max(80, largest share)] or, for net sentiment, [−m, m] with m ≥ 80.
QPair<double, double> sentimentValueRange(const std::vector<double>& panic, const std::vector<double>& euphoria,
                                          const std::vector<double>& net, bool showNet);

} // namespace tavo
