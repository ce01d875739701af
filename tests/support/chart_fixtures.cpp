/*
 * Builds made-up daily candles and a chart layout over a slice of them. sampleCandles draws prices
 * from a seeded generator and works out the indicators in one forward pass, where a bar builds on
 * the running values of the bar before; a second pass marks the price gaps. layoutOf copies the
 * visible slice out of such a list and measures its value ranges. The order of the random draws is
 * part of the result: adding or moving one changes the candles after it for the same seed.
 */
#include "chart_fixtures.h"

#include "charts/fvg_detector.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace tavo::fixtures {

namespace {

// Averages the period values ending at index end, or gives 0 when there are too few. With period
// 5, end 4 sums v[0] to v[4] and end 3 gives 0. The check also keeps the unsigned start index
// below from wrapping.
double mean(const std::vector<double>& v, size_t end, int period)
{
    if (end + 1 < size_t(period))
        return 0;
    double s = 0;
    for (size_t k = end + 1 - size_t(period); k <= end; ++k)
        s += v[k];
    return s / period;
}

} // namespace

CandleList sampleCandles(int count, quint32 seed, QDate lastDay)
{
    // A negative count becomes an empty list, and the vector sizes below stay valid.
    count = std::max(0, count);
    std::vector<QDate> days;
    // Collected backwards from lastDay, then reversed. With the default Monday, 30 June 2025, a
    // count of 2 gives Friday the 27th and that Monday.
    for (QDate d = lastDay; int(days.size()) < count; d = d.addDays(-1))
        if (d.dayOfWeek() <= 5)
            days.push_back(d);
    std::reverse(days.begin(), days.end());

    QRandomGenerator rng(seed);
    auto uniform = [&rng](double lo, double hi) { return lo + (hi - lo) * rng.generateDouble(); };
    std::vector<CandleData> out(static_cast<size_t>(count));
    std::vector<double> closes(static_cast<size_t>(count));
    double price = 12.0;
    // Running values carried from bar to bar, started at neutral levels: the averages at the first
    // price, k and d in the middle of their range, and gain equal to loss.
    double ema12 = price, ema26 = price, dea = 0, k = 50, d = 50, brick = 0, gainAvg = 0.1, lossAvg = 0.1;
    int brickRun = 0;
    for (int i = 0; i < count; ++i) {
        CandleData& c = out[size_t(i)];
        const double drift = std::sin(i / 37.0) * 0.004 + std::sin(i / 11.0) * 0.003;
        const bool jump = rng.bounded(23) == 0;
        // About one bar in 23 opens up to 5% away from the last close instead of up to 1%, which
        // makes real gaps likelier.
        const double open = price * (1 + (jump ? uniform(-0.05, 0.05) : uniform(-0.01, 0.01)));
        // The floor keeps the price above zero, as the next bar divides by it for inc.
        const double close = std::max(0.5, open * (1 + drift + uniform(-0.025, 0.025)));
        c.open = open;
        c.close = close;
        c.high = std::max(open, close) * (1 + uniform(0, 0.015));
        c.low = std::min(open, close) * (1 - uniform(0, 0.015));
        c.inc = (close - price) / price * 100;
        c.volume = std::round(uniform(2e5, 9e5) * (1 + std::abs(c.inc) / 3));
        c.turnover = c.volume / 1e6;
        c.vi = uniform(0, 100);
        price = close;
        closes[size_t(i)] = close;
        c.date = days[size_t(i)].toString(QStringLiteral("yyyy-MM-dd"));
        c.time = QDateTime(days[size_t(i)], QTime(0, 0)).toMSecsSinceEpoch();

        c.m5 = mean(closes, size_t(i), 5);
        c.m10 = mean(closes, size_t(i), 10);
        c.m20 = mean(closes, size_t(i), 20);
        c.m30 = mean(closes, size_t(i), 30);
        c.m60 = mean(closes, size_t(i), 60);
        c.m90 = mean(closes, size_t(i), 90);
        c.m120 = mean(closes, size_t(i), 120);
        c.m250 = mean(closes, size_t(i), 250);
        c.zxs = c.m10 > 0 ? c.m10 * 1.01 : 0;
        c.zxl = c.m60;

        // An exponential average over N bars weighs the new value by 2 / (N + 1): 2/13 for 12
        // bars, 2/27 for 26, and 2/10 for the 9 bars of dea.
        ema12 = ema12 + (close - ema12) * 2 / 13;
        ema26 = ema26 + (close - ema26) * 2 / 27;
        c.dif = ema12 - ema26;
        dea = dea + (c.dif - dea) * 2 / 10;
        c.dea = dea;
        c.mcd = 2 * (c.dif - c.dea);

        // Range of up to nine bars, this one included; early bars use what there is.
        double lo9 = c.low, hi9 = c.high;
        for (int q = std::max(0, i - 8); q < i; ++q) {
            lo9 = std::min(lo9, out[size_t(q)].low);
            hi9 = std::max(hi9, out[size_t(q)].high);
        }
        // A flat range gives 50 instead of a division by zero. For a range of 10 to 12 and a close
        // of 11.5, rsv is 75; from k and d at 50, k becomes 58.33, d 52.78 and j 69.44.
        const double rsv = hi9 > lo9 ? (close - lo9) / (hi9 - lo9) * 100 : 50;
        k = (2 * k + rsv) / 3;
        d = (2 * d + k) / 3;
        c.j = 3 * k - 2 * d;
        const double change = i > 0 ? close - closes[size_t(i - 1)] : 0;
        gainAvg = (gainAvg * 5 + std::max(0.0, change)) / 6;
        lossAvg = (lossAvg * 5 + std::max(0.0, -change)) / 6;
        c.r1 = 100 - 100 / (1 + gainAvg / std::max(1e-9, lossAvg));
        c.zl = std::clamp(c.j * 0.8 + 10, -20.0, 120.0);

        const double prevBrick = brick;
        brick = (c.j - 50) / 10;
        // brickRun is the signed length of the current run: up, up, down gives 1, 2, -1, and no
        // change resets it to 0.
        const int dir = brick > prevBrick ? 1 : (brick < prevBrick ? -1 : 0);
        if (dir == 0)
            brickRun = 0;
        else if (brickRun != 0 && (brickRun > 0) == (dir > 0))
            brickRun += dir;
        else
            brickRun = dir;
        c.zxt = brick;
        c.zxh = brickRun;
        c.zth = std::round(std::abs(brick - prevBrick) * 100) / 100;

        // Tags and marks hang on the index alone, so no seed moves them: 32 falls on bars 3 to 5,
        // 20 to 22 and so on.
        if (i % 17 == 3 || i % 17 == 4 || i % 17 == 5)
            c.tag |= 32;
        if (i % 29 == 7)
            c.tag |= 1 | 16;
        if (i % 41 == 11 || i % 41 == 12)
            c.tag |= 512;
        c.dzh = (i % 31 == 9) ? 1 : 0;
        c.amvh = (i % 53 == 20) ? 1 : 0;
    }
    // Gap flags on the third candle of each real gap, as the server sends them.
    for (int i = 2; i < count; ++i) {
        const CandleData& a = out[size_t(i - 2)];
        CandleData& b = out[size_t(i)];
        // Compares the outer two of three candles: a high of 10 and, two bars later, a low of 10.2
        // give 1.
        if (a.high < b.low)
            b.fvd = 1;
        else if (a.low > b.high)
            b.fvd = -1;
    }
    return makeCandleList(std::move(out));
}

// Needs a list that is not empty, a first inside it and a count above 0. The slice is cut at the
// end of the list.
ChartLayout layoutOf(const CandleList& all, int first, int count, QSizeF size, const ChartStyle& style)
{
    ChartLayout l;
    const int n = int(all->size());
    const int end = std::min(n, first + count);
    CandleVector visible(all->begin() + first, all->begin() + end);
    l.visibleCandles = std::make_shared<const CandleVector>(visible);
    l.style = std::make_shared<const ChartStyle>(style);
    l.size = size;
    // Shares the width out by the count asked for, even when fewer candles are left: 1050 wide
    // with 100 bars gives 10 each.
    l.barWidth = (size.width() - 50) / count;
    l.firstIndex = first;
    l.scrollOffset = first * l.barWidth;
    l.firstBarCenterX = l.barWidth / 2 - (l.scrollOffset - first * l.barWidth);
    l.lastCandle = all->back();
    if (first > 0)
        l.candleBeforeFirst = (*all)[size_t(first - 1)];
    if (end + 1 < n)
        l.candleAfterEnd = (*all)[size_t(end + 1)];
    if (n >= 2)
        l.previousCandle = (*all)[size_t(n - 2)];
    double lo = INFINITY, hi = -INFINITY, vhi = -INFINITY, jlo = INFINITY, jhi = -INFINITY, mlo = INFINITY,
           mhi = -INFINITY, blo = INFINITY, bhi = -INFINITY;
    for (const CandlePtr& c : visible) {
        lo = std::min(lo, c->low);
        hi = std::max(hi, c->high);
        // An average of 0 means too few bars; counting it would pull the price range down to 0.
        for (double m : {c->m5, c->m10, c->m20, c->m60, c->zxs, c->zxl})
            if (m > 0) {
                lo = std::min(lo, m);
                hi = std::max(hi, m);
            }
        vhi = std::max(vhi, c->volume);
        jlo = std::min(jlo, c->j);
        jhi = std::max(jhi, c->j);
        mlo = std::min({mlo, c->dif, c->dea, c->mcd});
        mhi = std::max({mhi, c->dif, c->dea, c->mcd});
        blo = std::min(blo, c->zxt);
        bhi = std::max(bhi, c->zxt);
    }
    l.minPrice = lo;
    l.maxPrice = hi;
    l.minVolume = 0;
    l.maxVolume = vhi;
    l.minJ = jlo;
    l.maxJ = jhi;
    l.minMacd = mlo;
    l.maxMacd = mhi;
    l.minBrick = blo;
    l.maxBrick = bhi;
    // Chosen from the whole list, so the zones do not depend on which slice is visible.
    const FvgZoneVector zones = FvgDetector::selectFvgZones(*all, false);
    l.fvgZones = std::make_shared<const FvgZoneVector>(zones);
    l.finish();
    return l;
}

} // namespace tavo::fixtures
