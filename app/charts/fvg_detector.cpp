/*
 * Turns a candle series into the price gaps between the outer candles of each three-candle window
 * and decides their drawing order. detect walks the windows once and asks two ExtremeTree indexes
 * where later prices fill a gap. selectFvgZones is the full path: detect, split by side and by
 * active or mitigated, merge each group, rank the active groups, then sort the joined list. No
 * state outlives a call, and the elements of a CandleVector must not be null.
 */
#include "charts/fvg_detector.h"

#include <algorithm>
#include <cmath>

namespace tavo::FvgDetector {

namespace {

// Answers "first index from s on whose low is at most x" (and the high counterpart) in log time,
// so a long rising series with many open gaps stays linearithmic.
class ExtremeTree {
public:
    // The leaf count is rounded up to a power of two, so node i has children 2i and 2i + 1 and
    // candle i sits at m_size + i. Five candles give m_size 8, and leaves 13 to 15 keep an
    // infinity that a finite x cannot hit.
    ExtremeTree(const CandleVector& c, bool lows) : m_lows(lows)
    {
        m_n = int(c.size());
        m_size = 1;
        while (m_size < m_n)
            m_size <<= 1;
        m_t.assign(2 * m_size, lows ? INFINITY : -INFINITY);
        for (int i = 0; i < m_n; ++i)
            m_t[m_size + i] = lows ? c[i]->low : c[i]->high;
        for (int i = m_size - 1; i >= 1; --i)
            m_t[i] = lows ? std::min(m_t[2 * i], m_t[2 * i + 1]) : std::max(m_t[2 * i], m_t[2 * i + 1]);
    }

    std::optional<int> firstFrom(int s, double x) const
    {
        if (s >= m_n)
            return std::nullopt;
        const int r = find(1, 0, m_size, s, x);
        return r < 0 ? std::nullopt : std::optional<int>(r);
    }

private:
    bool hits(double v, double x) const { return m_lows ? v <= x : v >= x; }
    // Covers the half-open range [lo, hi) and tries the left half first, so the first leaf found
    // has the smallest index. Subtrees that end before s or whose extreme misses x are cut off at
    // once.
    int find(int node, int lo, int hi, int s, double x) const
    {
        if (hi <= s || !hits(m_t[node], x))
            return -1;
        if (hi - lo == 1)
            return lo < m_n ? lo : -1;
        const int mid = (lo + hi) / 2;
        const int left = find(2 * node, lo, mid, s, x);
        return left >= 0 ? left : find(2 * node + 1, mid, hi, s, x);
    }

    bool m_lows;
    int m_n = 0;
    int m_size = 1;
    std::vector<double> m_t;
};

template <class IsSupport, class IsResistance>
FvgZoneVector detect(const CandleVector& c, IsSupport support, IsResistance resistance)
{
    FvgZoneVector zones;
    const int n = int(c.size());
    if (n < 3)
        return zones;
    const ExtremeTree lows(c, true);
    const ExtremeTree highs(c, false);
    for (int i = 1; i <= n - 2; ++i) {
        const CandleData& a = *c[i - 1];
        const CandleData& b = *c[i + 1];
        if (support(a, b)) {
            FvgZone z;
            z.k2 = i;
            z.isSupport = true;
            z.top = b.low;
            z.bottom = a.high;
            // The window ends at i + 1, so the search starts one candle later. With a.high 10.00
            // and b.low 10.20, a later low of 10.05 leaves the zone active and a low of 10.00
            // mitigates it.
            z.mitigatedAt = lows.firstFrom(i + 2, z.bottom);
            zones.push_back(z);
        } else if (resistance(a, b)) {
            FvgZone z;
            z.k2 = i;
            z.isSupport = false;
            z.top = a.low;
            z.bottom = b.high;
            z.mitigatedAt = highs.firstFrom(i + 2, z.top);
            zones.push_back(z);
        }
    }
    return zones;
}

// Reorders the vector by distance from the last close and numbers zones from 1. Zones that are
// skipped or come after maxRanks stay in the vector without a rank.
void rankSide(FvgZoneVector& zones, double lastClose, double spacing, int maxRanks, bool support)
{
    std::stable_sort(zones.begin(), zones.end(), [lastClose](const FvgZone& a, const FvgZone& b) {
        return std::abs(a.middle() - lastClose) < std::abs(b.middle() - lastClose);
    });
    int given = 0;
    std::optional<double> lastRankedMiddle;
    for (FvgZone& z : zones) {
        if (given >= maxRanks)
            break;
        const bool onSide = support ? lastClose >= z.bottom : lastClose <= z.top;
        if (!onSide)
            continue;
        // At lastClose 10 selectFvgZones passes a spacing of 0.06: after a middle of 10.30 is
        // ranked, 10.34 is skipped and 10.40 comes next.
        if (lastRankedMiddle && std::abs(z.middle() - *lastRankedMiddle) < spacing)
            continue;
        z.rank = ++given;
        lastRankedMiddle = z.middle();
    }
}

} // namespace

FvgZoneVector detectFvgZones(const CandleVector& candles, bool)
{
    // The flag sits on the third candle, and the prices must show the gap too.
    return detect(
        candles, [](const CandleData& a, const CandleData& b) { return b.fvd == 1 && a.high < b.low; },
        [](const CandleData& a, const CandleData& b) { return b.fvd == -1 && a.low > b.high; });
}

FvgZoneVector detectFvgZonesByPrice(const CandleVector& candles, bool threeDecimals)
{
    const double minGap = threeDecimals ? 0.002 : 0.02;
    const double minRatio = threeDecimals ? 0.001 : 0.0025;
    return detect(
        candles,
        [=](const CandleData& a, const CandleData& b) {
            const double gap = b.low - a.high;
            // Both limits must hold. At 10.00 a gap of 0.02 is only 0.2 % and fails; at 4.00 it is
            // 0.5 % and passes. A price of zero gives ratio 0 and no zone.
            const double ratio = a.high > 0 ? gap / a.high : 0;
            return gap >= minGap && ratio >= minRatio;
        },
        [=](const CandleData& a, const CandleData& b) {
            const double gap = a.low - b.high;
            const double ratio = b.high > 0 ? gap / b.high : 0;
            return gap >= minGap && ratio >= minRatio;
        });
}

// Grows p upward from the lowest bottom. The input must hold one side, because the side is taken
// from p, and a merged zone has no rank, so ranking has to come afterwards.
FvgZoneVector mergeFvgZones(FvgZoneVector zones, double lastClose)
{
    if (zones.size() < 2)
        return zones;
    std::stable_sort(zones.begin(), zones.end(), [](const FvgZone& a, const FvgZone& b) { return a.bottom < b.bottom; });
    const double tolerance = lastClose > 0 ? lastClose * 0.01 : 0.02;
    FvgZoneVector out;
    FvgZone p = zones.front();
    for (size_t k = 1; k < zones.size(); ++k) {
        const FvgZone& z = zones[k];
        // Overlapping zones give a negative difference and pass. At lastClose 10, [9.80, 9.90] and
        // [9.98, 10.10] become [9.80, 10.10] if their candles are close enough.
        if (std::abs(z.k2 - p.k2) <= 3 && z.bottom - p.top <= tolerance) {
            FvgZone u;
            u.k2 = std::max(p.k2, z.k2);
            u.top = std::max(p.top, z.top);
            u.bottom = std::min(p.bottom, z.bottom);
            u.isSupport = p.isSupport;
            if (p.mitigatedAt && z.mitigatedAt)
                u.mitigatedAt = std::max(*p.mitigatedAt, *z.mitigatedAt);
            else
                u.mitigatedAt = p.mitigatedAt ? p.mitigatedAt : z.mitigatedAt;
            p = u;
        } else {
            out.push_back(p);
            p = z;
        }
    }
    out.push_back(p);
    return out;
}

bool zoneOrderLess(const FvgZone& a, const FvgZone& b)
{
    if (a.isActive() != b.isActive())
        return a.isActive();
    const int ra = a.rank.value_or(99);
    const int rb = b.rank.value_or(99);
    if (ra != rb)
        return ra < rb;
    return a.k2 > b.k2;
}

FvgZoneVector selectFvgZones(const CandleVector& candles, bool threeDecimals)
{
    if (candles.empty())
        return {};
    const FvgZoneVector all = detectFvgZones(candles, threeDecimals);
    if (all.empty())
        return {};
    const double lastClose = candles.back()->close;
    const double spacing = lastClose > 0 ? lastClose * 0.006 : 0;

    FvgZoneVector historySupport, historyResistance, activeSupport, activeResistance;
    for (const FvgZone& z : all) {
        if (z.mitigatedAt) {
            // Mitigation starts two candles after the middle at the earliest, so gaps filled after
            // 2 or 3 candles are dropped here.
            if (*z.mitigatedAt - z.k2 >= 4)
                (z.isSupport ? historySupport : historyResistance).push_back(z);
        } else {
            (z.isSupport ? activeSupport : activeResistance).push_back(z);
        }
    }
    FvgZoneVector result = mergeFvgZones(std::move(historySupport), lastClose);
    for (const FvgZone& z : mergeFvgZones(std::move(historyResistance), lastClose))
        result.push_back(z);

    FvgZoneVector resistance = mergeFvgZones(std::move(activeResistance), lastClose);
    rankSide(resistance, lastClose, spacing, 3, false);
    FvgZoneVector support = mergeFvgZones(std::move(activeSupport), lastClose);
    rankSide(support, lastClose, spacing, 2, true);
    result.insert(result.end(), resistance.begin(), resistance.end());
    result.insert(result.end(), support.begin(), support.end());
    // Each side has its own ranks, so a resistance and a support can both be 1; the one with the
    // newer middle candle then comes first.
    std::stable_sort(result.begin(), result.end(), zoneOrderLess);
    return result;
}

} // namespace tavo::FvgDetector
