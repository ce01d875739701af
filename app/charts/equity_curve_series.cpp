/*
 * Derives the equity chart's curves from per-stock value series, as money or as percent return.
 * computeEquitySeries() adds up the selected stocks and their benchmarks step by step, giving each
 * stock an equal share of the capital as its base. equityHoverIndex() turns a pointer position
 * into a step, and equityTooltip() reads that step from the computed curves and the raw input
 * together. The tooltip therefore needs the same input and the same showPercent value that the
 * curves were computed with.
 */
#include "charts/equity_curve_series.h"

#include "text/formatters.h"

#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

double returnOf(double v, double base)
{
    // A base of zero or less gives 0 instead of a division by zero; 120 on a base of 100 gives 20.
    return base > 0 ? (v - base) / base * 100 : 0;
}

QString percentText(double v)
{
    return formatPercent(v, 2);
}

QString yuanText(double v)
{
    return formatYuan(v, 0);
}

// Step j of a curve: its value, the last value past its end, the share when it has none.
double valueAt(const std::vector<double>* s, std::size_t j, double share)
{
    if (!s || s->empty())
        return share;
    // Holding the last value keeps the total from dropping when one stock's series ends before the
    // others.
    return j < s->size() ? (*s)[j] : s->back();
}

} // namespace

QString EquityCurveInput::nameOf(const QString& code) const
{
    const QString name = stockNames.value(code);
    return name.isEmpty() ? code : name;
}

const std::vector<double>* EquityCurveInput::seriesOf(const QString& code) const
{
    // Returns the first match as a pointer into stockSeries, valid only while the input lives and
    // that list is unchanged.
    for (const auto& [c, values] : stockSeries)
        if (c == code)
            return &values;
    return nullptr;
}

QRgb equitySeriesColor(const EquityCurveInput& input, const QString& code)
{
    for (qsizetype i = 0; i < input.stockSeries.size(); ++i)
        if (input.stockSeries[i].first == code)
            return kEquitySeriesPalette[i % 10];
    return kEquityUnknownColor;
}

QRgb equityBenchmarkColor(bool dark)
{
    return dark ? 0xFF78909C : 0xFF546E7A;
}

EquityDisplayed computeEquitySeries(const EquityCurveInput& input, bool showPercent)
{
    EquityDisplayed out;
    const double k = input.initialCapital;
    // A positive sentCodeCount wins over the number of series, so codes that came back without a
    // series still take their part of the capital: 100000 over 4 codes is 25000 each.
    const qsizetype n = input.sentCodeCount > 0 ? input.sentCodeCount : input.stockSeries.size();
    out.share = n == 0 ? k : k / double(n);

    std::vector<double> sum;
    std::vector<double> bench;
    if (!input.selectedCodes.isEmpty()) {
        std::size_t count = 0;
        // The longest selected stock series sets the number of steps; benchmarks do not extend it.
        // If no selected code has a series, the curves are empty.
        for (const QString& c : input.selectedCodes)
            if (const auto* s = input.seriesOf(c))
                count = std::max(count, s->size());
        sum.assign(count, 0.0);
        bench.assign(count, 0.0);
        for (const QString& c : input.selectedCodes) {
            const auto* s = input.seriesOf(c);
            const auto b = input.stockBenchmarks.constFind(c);
            const std::vector<double>* bs = b == input.stockBenchmarks.cend() ? nullptr : &*b;
            for (std::size_t j = 0; j < count; ++j) {
                // A stock without a series counts as its untouched share. With a share of 25000,
                // one stock at 27500 and one without data, the sum is 52500 on a visible capital
                // of 50000, a return of 5%.
                sum[j] += valueAt(s, j, out.share);
                bench[j] += valueAt(bs, j, out.share);
            }
        }
    }
    out.visibleCapital = out.share * double(input.selectedCodes.size());
    out.sumPercent.reserve(sum.size());
    // Computed in money mode too, because the tooltip shows the percent return beside the amount.
    for (double v : sum)
        out.sumPercent.push_back(returnOf(v, out.visibleCapital));

    auto stocks = std::make_shared<QList<QPair<QString, EquityValues>>>();
    for (const QString& c : input.selectedCodes) {
        const auto* s = input.seriesOf(c);
        // Such a stock gets no curve of its own, although its share is in the sum.
        if (!s)
            continue;
        std::vector<double> shown = *s;
        if (showPercent)
            for (double& v : shown)
                v = returnOf(v, out.share);
        stocks->append({c, std::make_shared<const std::vector<double>>(std::move(shown))});
    }
    if (showPercent) {
        out.mainSeries = std::make_shared<const std::vector<double>>(out.sumPercent);
        for (double& v : bench)
            v = returnOf(v, out.visibleCapital);
    } else {
        // The sum can be moved out here because sumPercent has already been derived from it.
        out.mainSeries = std::make_shared<const std::vector<double>>(std::move(sum));
    }
    out.benchmarkSeries = std::make_shared<const std::vector<double>>(std::move(bench));
    out.stockSeries = std::move(stocks);
    out.visibleCodes = std::make_shared<const QStringList>(input.selectedCodes);
    // Covers unselected series as well, so a colour can be looked up for them too.
    for (const auto& [code, values] : input.stockSeries)
        out.seriesColors.insert(code, equitySeriesColor(input, code));
    return out;
}

double equityStepWidth(double width, int stepCount)
{
    // n points have n - 1 gaps: 4 steps over a width of 300 are 100 apart. Fewer than two steps
    // would divide by zero or less.
    return stepCount < 2 ? width : width / double(stepCount - 1);
}

std::optional<int> equityHoverIndex(double x, double width, int stepCount)
{
    if (stepCount <= 0)
        return std::nullopt;
    const double step = equityStepWidth(width, stepCount);
    // Rounds to the nearest step: with steps 100 apart, x = 160 gives 1.6 and so step 2.
    const double at = step > 0 ? std::round(x / step) : 0;
    // Written as a negation so that NaN also ends up at step 0, along with positions left of the
    // first step.
    if (!(at > 0))
        return 0;
    // Limited before the conversion, so a position far to the right cannot overflow the int.
    return int(std::min<double>(at, stepCount - 1));
}

double equityTooltipLeft(double hoverX)
{
    // Past 240 the box flips to the pointer's left: a hover at 240 puts it at 255, one at 241 at
    // 56.
    return hoverX <= 240 ? hoverX + 15 : hoverX - 185;
}

std::optional<EquityTooltip> equityTooltip(const EquityCurveInput& input, const EquityDisplayed& shown, bool showPercent,
                                           int i, QRgb accent)
{
    // The main curve and the date labels must both reach this step. The other series may be
    // shorter and are checked one by one below.
    if (i < 0 || std::size_t(i) >= shown.main().size() || i >= input.dateLabels.size())
        return std::nullopt;
    EquityTooltip t;
    t.date = input.dateLabels.at(i);
    const double pct = std::size_t(i) < shown.sumPercent.size() ? shown.sumPercent[std::size_t(i)] : 0;
    t.strategy.dot = accent;
    t.strategy.label = QStringLiteral("总资金(策略)");
    t.strategy.valueColor = accent;
    if (showPercent) {
        t.strategy.value = percentText(pct);
    } else {
        // The merged value of every stock of the run, whatever the selection.
        const double merged = std::size_t(i) < input.portfolioValues.size() ? input.portfolioValues[std::size_t(i)] : 0;
        t.strategy.value = yuanText(merged);
        // Set in money mode only; in percent mode the strategy row already shows this figure.
        t.profit = QPair<QString, double>(percentText(pct), pct);
    }
    const auto& bench = *shown.benchmarkSeries;
    if (std::size_t(i) < bench.size()) {
        const QRgb color = input.isDark ? 0xFF90A4AE : 0xFF546E7A;
        t.benchmark = EquityTooltipRow{equityBenchmarkColor(input.isDark), QStringLiteral("基准"),
                                       showPercent ? percentText(bench[std::size_t(i)]) : yuanText(bench[std::size_t(i)]), color,
                                       false};
    }
    for (const QString& code : input.selectedCodes) {
        const auto* s = input.seriesOf(code);
        // A stock whose series has ended gets no row here, while its last value still counts in
        // the summed curve.
        if (!s || std::size_t(i) >= s->size())
            continue;
        const double v = (*s)[std::size_t(i)];
        const QRgb color = equitySeriesColor(input, code);
        t.stocks.append({color, input.nameOf(code), showPercent ? percentText(returnOf(v, shown.share)) : yuanText(v), color, true});
    }
    return t;
}

QString equityAxisLabel(double value, bool showPercent)
{
    if (!showPercent)
        return yuanText(value);
    const QString text = formatFixed(value, 1);
    // Negative text brings its own minus sign; other values get a plus, so 2.5 reads +2.5%.
    return (text.startsWith(QLatin1Char('-')) ? text : QStringLiteral("+") + text) + QLatin1Char('%');
}

} // namespace tavo
