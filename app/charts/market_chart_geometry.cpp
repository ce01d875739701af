/*
 * Computes axis ranges, the money-flow plot frame and label positions as plain numbers, with no
 * painter and no stored state. A frame is made from the given size, moneyFlowScale supplies the
 * value that yOf divides by, and spreadFlowLabels fits the line-end labels between two limits.
 */
#include "charts/market_chart_geometry.h"

#include "charts/chart_math.h"
#include "text/formatters.h"

#include <algorithm>
#include <cmath>

namespace tavo {

// The 42 taken from the height is the top margin of 18 plus 24 below the plot: height 242 gives
// plotHeight 200, bottom 218 and zeroY 118.
MoneyFlowFrame MoneyFlowFrame::make(double width, double height, bool compact)
{
    MoneyFlowFrame f;
    f.left = compact ? 42 : 55;
    f.right = compact ? 8 : 110;
    f.plotWidth = std::max(width - f.left - f.right, 10.0);
    f.plotHeight = std::max(height - 42, 10.0);
    f.bottom = f.top + f.plotHeight;
    f.zeroY = f.top + f.plotHeight / 2;
    f.column = f.left + f.plotWidth;
    return f;
}

double moneyFlowScale(const std::vector<FlowSeriesLine>* inflow, const std::vector<FlowSeriesLine>* outflow)
{
    double largest = 100000000;
    for (const auto* list : {inflow, outflow}) {
        if (!list)
            continue;
        for (const FlowSeriesLine& line : *list) {
            const std::size_t n = std::min<std::size_t>(line.series.size(), kFlowMinutes);
            for (std::size_t i = 0; i < n; ++i)
                if (std::isfinite(line.series[i]))
                    largest = std::max(largest, std::abs(line.series[i]));
        }
    }
    return 1.1 * largest;
}

QStringList moneyFlowAxisLabels(double scale)
{
    const QString outer = formatAmount(0.9 * scale, false);
    const QString inner = formatAmount(0.45 * scale, false);
    return {QStringLiteral("+") + outer, QStringLiteral("+") + inner, QStringLiteral("0 轴"), QStringLiteral("-") + inner,
            QStringLiteral("-") + outer};
}

QString flowAmountText(double amount)
{
    return (amount < 0 ? QStringLiteral("-") : QStringLiteral("+")) + formatAmount(std::abs(amount), false);
}

int maxWideFlowLabels(double bottom)
{
    const int n = int(std::floor((bottom - 18) / kFlowLabelGap));
    return std::clamp(n, 1, kFlowMaxLabels);
}

// Opens the gaps downward, then works back up if the last label passed bottom. With gap 13.5 and
// bottom 120, the ys 100, 105, 110 become 100, 113.5, 127 and then 93, 106.5, 120. When there are
// too many labels, the final clamp stacks the surplus at top.
std::vector<double> spreadFlowLabels(std::vector<double> ys, double top, double bottom, double gap)
{
    for (std::size_t i = 1; i < ys.size(); ++i)
        ys[i] = std::max(ys[i], ys[i - 1] + gap);
    if (!ys.empty() && ys.back() > bottom) {
        ys.back() = bottom;
        for (std::size_t i = ys.size() - 1; i-- > 0;)
            ys[i] = std::min(ys[i], ys[i + 1] - gap);
    }
    for (double& y : ys)
        y = safeClamp(y, top, bottom);
    return ys;
}

QPair<double, double> sentimentIndexRange(const std::vector<double>& indexCloses)
{
    double lo = 2000;
    double hi = 3000;
    bool any = false;
    for (double v : indexCloses) {
        if (!std::isfinite(v))
            continue;
        // The first finite close replaces the default range instead of widening it.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    double span = hi - lo;
    // A flat series would give an axis of no height; closes of 3000 get 2999.85 to 3000.15.
    if (!(span > 0))
        span = 1;
    const double pad = 0.15 * span;
    return {lo - pad, hi + pad};
}

QPair<double, double> sentimentValueRange(const std::vector<double>& panic, const std::vector<double>& euphoria,
                                          const std::vector<double>& net, bool showNet)
{
    double m = 80;
    if (showNet) {
        for (double v : net)
            if (std::isfinite(v))
                m = std::max(m, std::abs(v));
        return {-m, m};
    }
    for (const auto* list : {&panic, &euphoria})
        for (double v : *list)
            if (std::isfinite(v))
                m = std::max(m, v);
    return {0, m};
}

} // namespace tavo
