/*
 * Turns a frame's size, bar width and value ranges into pane positions and scales, then maps
 * prices, volumes and pointer positions through them. The mapping methods read derived fields, so
 * finish() has to run after the inputs are set and before they are called. lerp() runs it again
 * after blending the ranges, while withPointer() copies a layout and changes nothing the derived
 * fields depend on.
 */
#include "charts/chart_layout.h"

#include "text/formatters.h"

#include <cmath>

namespace tavo {

ChartLayout& ChartLayout::finish()
{
    if (!visibleCandles)
        visibleCandles = std::make_shared<const CandleVector>();
    if (!fvgZones)
        fvgZones = std::make_shared<const FvgZoneVector>();
    if (!style)
        style = std::make_shared<const ChartStyle>();
    const ChartStyle& s = *style;
    plotWidth = size.width() - kPriceAxisWidth;
    plotHeight = size.height() - kTimeAxisHeight;
    halfBarWidth = barWidth / 2;

    const double oscRatio = s.oscillatorPaneRatio.value_or(0.0);
    int panes = 1;
    if (oscRatio > 0)
        ++panes;
    if (s.showMacd)
        ++panes;
    if (s.showBrick)
        ++panes;
    // The main pane counts as one; the volume pane is not counted. From three panes on, a sub-pane
    // gets at most 15% of the plot height: at height 400 with volume 0.25, MACD 0.2, brick 0.2 and
    // no oscillator, the three get 60 each and the main pane 400 - 180 - 32 = 188.
    const double cap = panes >= 3 ? 0.15 : 100;
    volumeHeight = plotHeight * std::min(s.volumePaneRatio, cap);
    oscillatorHeight = plotHeight * std::min(oscRatio, cap);
    macdHeight = s.showMacd ? plotHeight * std::min(s.macdHeightFactor, cap) : 0;
    brickHeight = s.showBrick ? plotHeight * std::min(s.brickHeightFactor, cap) : 0;
    mainTop = kMainTop;
    mainHeight = plotHeight - volumeHeight - oscillatorHeight - macdHeight - brickHeight - kMainTop;

    double y = kMainTop + mainHeight;
    auto stack = [&y](double h, double& top) {
        if (h > 0) {
            top = y;
            y += h;
        } else {
            top = 0;
        }
    };
    stack(volumeHeight, volumeTop);
    stack(oscillatorHeight, oscillatorTop);
    stack(macdHeight, macdTop);
    stack(brickHeight, brickTop);

    priceSpan = maxPrice - minPrice;
    // A flat price range would make priceToY() divide by zero.
    if (priceSpan == 0)
        priceSpan = 1;
    // Leaves 20 units free above the tallest bar: volumeToY(maxVolume) gives volumeTop + 20.
    volumeScale = maxVolume > 0 ? (volumeHeight - 20) / maxVolume : 0;
    jSpan = maxJ - minJ;
    macdSpan = maxMacd - minMacd;
    brickSpan = maxBrick - minBrick;
    return *this;
}

double ChartLayout::priceToY(double price) const
{
    if (!std::isfinite(priceSpan) || !std::isfinite(maxPrice) || !std::isfinite(price))
        return kMainTop;
    return mainHeight * (maxPrice - price) / priceSpan + kMainTop;
}

double ChartLayout::volumeToY(double volume) const
{
    if (volumeHeight > 0 && std::isfinite(volumeScale) && std::isfinite(volume))
        return volumeTop + (volumeHeight - volume * volumeScale);
    return volumeTop;
}

int ChartLayout::indexAtX(double x) const
{
    if (!(barWidth > 0))
        return -1;
    // Half a bar is added so that the index changes at bar edges, not centres: with width 8 and
    // first centre 4, x = 17 gives 17 / 8 = 2.125, index 2.
    const double q = (x - firstBarCenterX + halfBarWidth) / barWidth;
    if (!std::isfinite(q))
        return -1;
    return int(std::trunc(q));
}

int ChartLayout::globalIndexAtX(double x) const
{
    const int i = indexAtX(x);
    // A negative index is passed on unshifted; adding firstIndex could turn a miss into a valid
    // bar.
    return i < 0 ? i : firstIndex + i;
}

QString ChartLayout::priceText(double value) const { return formatFixed(value, decimals); }

ChartLayout ChartLayout::withPointer(QPointF p) const
{
    ChartLayout l = *this;
    l.pointer = p;
    l.crosshairActive = true;
    return l;
}

ChartLayout ChartLayout::lerp(const ChartLayout& a, const ChartLayout& b, double t)
{
    if (t >= 1)
        return b;
    if (t <= 0)
        return a;
    ChartLayout r = b;
    auto mix = [t](double x, double y) {
        const double v = x + (y - x) * t;
        return std::isnan(v) ? y : v;
    };
    r.maxPrice = mix(a.maxPrice, b.maxPrice);
    r.minPrice = mix(a.minPrice, b.minPrice);
    r.maxVolume = mix(a.maxVolume, b.maxVolume);
    r.minVolume = mix(a.minVolume, b.minVolume);
    r.maxJ = mix(a.maxJ, b.maxJ);
    r.minJ = mix(a.minJ, b.minJ);
    r.maxMacd = mix(a.maxMacd, b.maxMacd);
    r.minMacd = mix(a.minMacd, b.minMacd);
    r.maxBrick = mix(a.maxBrick, b.maxBrick);
    r.minBrick = mix(a.minBrick, b.minBrick);
    // The spans and the volume scale were copied from b and would not match the blended bounds.
    r.finish();
    return r;
}

} // namespace tavo
