/*
 * Folds daily bars into day, week or month bars, computes one column of doubles per indicator over
 * them, and writes one bar's columns as a JSON object. The table is built in two stages:
 * whole-series vectors first (averages, dif and dea, the brick inputs), then a single pass from
 * the oldest bar to the newest that combines them. That pass carries running state from bar to
 * bar, so bars must be in date order and cannot be computed separately. Rounding happens when a
 * block is written, so columns can be compared unrounded.
 */
#include "tools/devserver/dev_indicators.h"

#include "tools/devserver/dev_json.h"
#include "tools/devserver/dev_kline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace tavo::dev {

namespace {

// Halves round away from zero: 1.236 at scale 100 becomes 123.6, then 124, then 1.24.
double blockRound(double v, double scale)
{
    return std::round(v * scale) / scale;
}
double blockR2(double v) { return blockRound(v, 100); }
double blockR3(double v) { return blockRound(v, 1000); }

// How the block writes a value: rounded to 0.01 or 0.001, a rounded whole number kept as a
// decimal, or a JSON integer.
enum class Shown { R2, R3, Whole, Int, Rounded, Bits };

// An entry's position is its column index, so the key table and DevBlockField have to change
// together.
struct BlockKey {
    const char* key;
    Shown shown;
};

// In the order of DevBlockField.
constexpr BlockKey kBlockKeys[] = {
    {"inc", Shown::R2}, {"vi", Shown::R2}, {"dif", Shown::R3}, {"dea", Shown::R3}, {"mcd", Shown::R3},
    {"r1", Shown::R2}, {"k", Shown::R2}, {"d", Shown::R2}, {"j", Shown::R2}, {"zl", Shown::R2},
    {"zxl", Shown::R3}, {"zxs", Shown::R3}, {"zsp", Shown::R2}, {"zlp", Shown::R2}, {"zsa", Shown::R3},
    {"zla", Shown::R3}, {"zsh", Shown::Int}, {"zlh", Shown::Int}, {"dvc", Shown::Int}, {"dvh", Shown::Bits},
    {"yds", Shown::Rounded}, {"yvr", Shown::R2}, {"dzh", Shown::Int}, {"tag", Shown::Int}, {"jsd", Shown::Int},
    {"vl", Shown::Int}, {"jl", Shown::R2}, {"zxt", Shown::R2}, {"zxh", Shown::Int}, {"zth", Shown::R2},
    {"amvp", Shown::R2}, {"amvp2", Shown::R2}, {"amvh", Shown::Int}, {"fvd", Shown::Int}, {"m5", Shown::R3},
    {"m10", Shown::R3}, {"m20", Shown::R3}, {"m30", Shown::R3}, {"m60", Shown::R3}, {"m90", Shown::R3},
    {"m120", Shown::R3}, {"m250", Shown::R3}, {"amp", Shown::R2}, {"e12", Shown::R3}, {"e26", Shown::R3},
    {"zs", Shown::Int}, {"vm5", Shown::Whole}, {"v10", Shown::Whole}, {"vlc", Shown::R2},
};
// Catches an entry added to or missing from one side. It cannot catch two swapped entries, which
// would write values under each other's keys.
static_assert(std::size(kBlockKeys) == std::size_t(DevBlockField::Count));

// The usual indicator formulas over a bar list.
struct Indicators {
    explicit Indicators(const QList<DevBar>& bars) : b(bars), n(int(bars.size())) {}

    // A reference, not a copy: the list must outlive this object.
    const QList<DevBar>& b;
    int n;

    // Keeps a rolling sum, so the cost does not grow with len. Entries before index len - 1 stay
    // 0, which the tag rules read as "no average yet"; with len 5 the first average is at index 4.
    std::vector<double> sma(const std::vector<double>& x, int len) const
    {
        std::vector<double> out(x.size(), 0.0);
        double sum = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            sum += x[i];
            // Drops the value that has just left the window.
            if (i >= size_t(len))
                sum -= x[i - len];
            if (i + 1 >= size_t(len))
                out[i] = sum / len;
        }
        return out;
    }
    // Starts from the first value, so there is no warm-up gap as in sma. With len 9 the factor is
    // 0.2: values 10, 20 give 10, then 0.2 * 20 + 0.8 * 10 = 12.
    static std::vector<double> ema(const std::vector<double>& x, int len)
    {
        std::vector<double> out(x.size(), 0.0);
        const double a = 2.0 / (len + 1);
        for (size_t i = 0; i < x.size(); ++i)
            out[i] = i == 0 ? x[0] : a * x[i] + (1 - a) * out[i - 1];
        return out;
    }
    // The weighted moving average SMA(X, N, M) of the charting formulas.
    // Weighted moving average that starts at `first` with that bar's value (0 before it).
    static std::vector<double> wsma(const std::vector<double>& x, int len, int weight, size_t first = 0)
    {
        std::vector<double> out(x.size(), 0.0);
        // When first is past the end, as with a single bar and first = 1, the loop does not run
        // and the result stays 0.
        for (size_t i = first; i < x.size(); ++i)
            out[i] = i == first ? x[i] : (weight * x[i] + (len - weight) * out[i - 1]) / len;
        return out;
    }
    // The window is cut at the start of the list, so early bars look back over fewer than len
    // bars.
    double hhv(const std::vector<double>& x, int i, int len) const
    {
        double m = x[i];
        for (int k = std::max(0, i - len + 1); k <= i; ++k)
            m = std::max(m, x[k]);
        return m;
    }
    double llv(const std::vector<double>& x, int i, int len) const
    {
        double m = x[i];
        for (int k = std::max(0, i - len + 1); k <= i; ++k)
            m = std::min(m, x[k]);
        return m;
    }
    // Where c lies between low and high, in percent: 11 in 10..14 gives 25. A flat range gives the
    // middle, 50, instead of dividing by zero.
    static double rsv(double c, double low, double high)
    {
        return high > low ? (c - low) / (high - low) * 100.0 : 50.0;
    }
};

} // namespace

// Days must come oldest first: each day is compared only with the key of the bar being built, so a
// period's days have to be adjacent to end up in one bar.
QList<DevBar> aggregateDevBars(const QList<DevDailyBar>& days, const QString& klt)
{
    QList<DevBar> out;
    auto keyOf = [&klt](const QDate& d) {
        if (klt == QLatin1String("102")) {
            int year = 0;
            // The ISO week can belong to another year than the date, so its own year goes into the
            // key: 2024-12-30 gives 202501, the same as 2025-01-02. Using d.year() would split
            // that week.
            const int week = d.weekNumber(&year);
            return year * 100 + week;
        }
        if (klt == QLatin1String("103"))
            return d.year() * 100 + d.month();
        return int(d.toJulianDay());
    };
    int currentKey = -1;
    for (const DevDailyBar& d : days) {
        const int key = keyOf(d.date);
        if (out.isEmpty() || key != currentKey) {
            DevBar b;
            b.date = d.date;
            b.open = d.open;
            b.high = d.high;
            b.low = d.low;
            b.close = d.close;
            // Taken from the period's first day and not touched again, so the bar's change is
            // measured from the close before the whole period.
            b.prevClose = d.prevClose;
            b.volume = double(d.volume);
            b.amount = d.amount;
            b.turnover = d.turnover;
            b.marketCap = d.marketCap;
            b.limitUp = d.limitUp;
            b.limitDown = d.limitDown;
            out.append(b);
            currentKey = key;
            continue;
        }
        DevBar& b = out.last();
        b.date = d.date; // the period's bar carries its last trading day
        b.high = std::max(b.high, d.high);
        b.low = std::min(b.low, d.low);
        b.close = d.close;
        // Volume, amount and turnover add up over the period; market cap and the limit flags below
        // are replaced by the latest day's.
        b.volume += double(d.volume);
        b.amount += d.amount;
        b.turnover += d.turnover;
        b.marketCap = d.marketCap;
        b.limitUp = d.limitUp;
        b.limitDown = d.limitDown;
    }
    return out;
}

DevIndicatorTable devIndicatorTable(const QList<DevBar>& bars, const QHash<qint64, DevAmvPoint>& amv)
{
    DevIndicatorTable out;
    // Columns are sized up front because the main loop writes them by index. With no bars they
    // stay empty and the loops do nothing.
    for (std::vector<double>& column : out.columns)
        column.resize(std::size_t(bars.size()));
    Indicators ind(bars);
    const int n = ind.n;
    std::vector<double> c(n), h(n), l(n), o(n), v(n);
    for (int i = 0; i < n; ++i) {
        c[i] = bars[i].close;
        h[i] = bars[i].high;
        l[i] = bars[i].low;
        o[i] = bars[i].open;
        v[i] = bars[i].volume;
    }
    const auto ma = [&](int len) { return ind.sma(c, len); };
    const auto m5 = ma(5), m10 = ma(10), m14 = ma(14), m20 = ma(20), m28 = ma(28), m30 = ma(30), m57 = ma(57),
               m60 = ma(60), m90 = ma(90), m114 = ma(114), m120 = ma(120), m250 = ma(250);
    const auto vm5 = ind.sma(v, 5), v10 = ind.sma(v, 10);
    const auto e12 = Indicators::ema(c, 12), e26 = Indicators::ema(c, 26);
    std::vector<double> dif(n);
    for (int i = 0; i < n; ++i)
        dif[i] = e12[i] - e26[i];
    const auto dea = Indicators::ema(dif, 9);
    // RSI over close-to-close moves: the first bar has none, so both averages start at the
    // second bar with its move (a zero move on the first bar would weigh the early values).
    std::vector<double> up(n, 0), absMove(n, 0);
    for (int i = 1; i < n; ++i) {
        up[i] = std::max(c[i] - c[i - 1], 0.0);
        absMove[i] = std::fabs(c[i] - c[i - 1]);
    }
    const auto rsiUp = Indicators::wsma(up, 6, 1, 1), rsiAll = Indicators::wsma(absMove, 6, 1, 1);
    // Smoothed twice and defined from the first bar, unlike zxl, which needs 114 bars.
    const auto zxs = Indicators::ema(Indicators::ema(c, 10), 10);
    // Brick chart.
    std::vector<double> var1(n), var3(n);
    for (int i = 0; i < n; ++i) {
        const double hh = ind.hhv(h, i, 4), ll = ind.llv(l, i, 4);
        // The distance below the 4-bar high in percent, shifted by -90. The flat case, -40, is the
        // middle value 50 with the same shift.
        var1[i] = hh > ll ? (hh - c[i]) / (hh - ll) * 100 - 90 : -40;
        var3[i] = hh > ll ? (c[i] - ll) / (hh - ll) * 100 : 50;
    }
    const auto var2 = Indicators::wsma(var1, 4, 1);
    const auto var5 = Indicators::wsma(Indicators::wsma(var3, 6, 1), 6, 1);

    // Both start at the middle. A first rsvNow of 80 gives k = 60, d = 53.33 and j = 73.33.
    double k = 50, d = 50;
    // Values of the bar before, read by the crossing and change rules and replaced only at the end
    // of each pass.
    double prevJ = 0, prevZxl = 0, prevZxs = 0, prevBrick = 0;
    int prevBrickTurn = 0, jBelowDays = 0;
    std::vector<double> inc(n, 0);
    for (int i = 0; i < n; ++i) {
        const DevBar& bar = bars[i];
        // Without a previous close the change is measured from the bar's own open.
        const double pc = bar.prevClose > 0 ? bar.prevClose : bar.open;
        inc[i] = pc > 0 ? (c[i] / pc - 1) * 100 : 0;
        const double rsvNow = Indicators::rsv(c[i], ind.llv(l, i, 9), ind.hhv(h, i, 9));
        k = (2 * k + rsvNow) / 3;
        // Uses the k just updated, so these two lines cannot be swapped.
        d = (2 * d + k) / 3;
        const double j = 3 * k - 2 * d;
        const double macd = 2 * (dif[i] - dea[i]);
        const double rsi = rsiAll[i] > 0 ? rsiUp[i] / rsiAll[i] * 100 : 50;
        // m114 has its first value at index 113; until then 0 means "no line", and the rules below
        // test zxl > 0.
        const double zxl = i >= 113 ? (m14[i] + m28[i] + m57[i] + m114[i]) / 4 : 0;
        // The upper bound is the highest close, not the highest high, so a close at a new 3-bar
        // top gives 100 unless the range is flat.
        const double zl = Indicators::rsv(c[i], ind.llv(l, i, 3), ind.hhv(c, i, 3));
        const double longLine = Indicators::rsv(c[i], ind.llv(l, i, 21), ind.hhv(c, i, 21));
        // 短线洗盘: high in the 21-day range while the 3-day line dropped at least 50 below it.
        const int dzh = longLine > 74 && longLine - zl >= 50 ? 1 : 0;
        // Volume percentile among the last 20 bars.
        int below = 0, count = 0;
        // The bar counts itself, so below is at least 1. With 13 of 20 volumes at or under this
        // one, vi is 65 and vl is ceil(3.25) = 4.
        for (int q = std::max(0, i - 19); q <= i; ++q, ++count)
            if (v[q] <= v[i])
                ++below;
        const double vi = count > 0 ? 100.0 * below / count : 0;
        const int vl = std::clamp(int(std::ceil(vi / 20)), 1, 5);
        // 倍量 days of the last 30: a rising candle on at least 90 % more volume than the day before.
        std::uint64_t dvh = 0;
        // Bit 0 is the current bar and bit 29 the one 29 bars back. The second condition keeps day
        // - 1 inside the list.
        for (int bit = 0; bit < 30 && i - bit - 1 >= 0; ++bit) {
            const int day = i - bit;
            if (c[day] > o[day] && v[day - 1] > 0 && v[day] >= 1.9 * v[day - 1])
                dvh |= std::uint64_t(1) << bit;
        }
        double yd = 0; // the 10-day cumulative change
        // Adds the percentages without compounding: +10 and -10 make 0. It needs inc[i], which is
        // set above.
        for (int q = std::max(0, i - 9); q <= i; ++q)
            yd += inc[q];
        // The two +100 terms cancel, leaving var5 - var2 - 4 with a floor of 0: 80 and -70 give
        // 146.
        const double brick = std::max(var5[i] + 100 - (var2[i] + 100) - 4, 0.0);
        // A signed run length: bricks 10, 12, 15, 14 give 0, 1, 2, -1. An unchanged brick gives 0
        // and ends the run.
        int brickTurn = 0;
        if (i > 0 && brick > prevBrick)
            brickTurn = prevBrickTurn > 0 ? prevBrickTurn + 1 : 1;
        else if (i > 0 && brick < prevBrick)
            brickTurn = prevBrickTurn < 0 ? prevBrickTurn - 1 : -1;
        jBelowDays = j < 0 ? jBelowDays + 1 : 0;
        // Marks a gap between this bar and the one two bars back, 1 upward and -1 downward; the
        // bar between them is not looked at.
        int fvd = 0;
        if (i >= 2 && l[i] > h[i - 2])
            fvd = 1;
        else if (i >= 2 && h[i] < l[i - 2])
            fvd = -1;

        // Each rule sets its own bit, so one bar can match several: 2 and 8 together give 10.
        int tag = 0;
        // The average ends at the bar before, so today's volume is not compared with a mean it is
        // part of. It is 0 for the first five bars, which switches off the rules that need it.
        const double prevVm5 = i > 0 ? vm5[i - 1] : 0;
        if (prevVm5 > 0 && v[i] < 0.5 * prevVm5)
            tag |= 1; // 缩量
        if (j < 0 && j < prevJ)
            tag |= 2; // 低J
        // Both lines must exist, so this can first match at index 114.
        if (i > 0 && zxl > 0 && prevZxl > 0 && c[i - 1] < prevZxl && c[i] >= zxl)
            tag |= 4; // 知长
        if (i > 0 && c[i - 1] < prevZxs && c[i] >= zxs[i])
            tag |= 8; // 知短
        if (zxl > 0 && zxs[i] > zxl && std::fabs(c[i] / zxs[i] - 1) < 0.02 && prevVm5 > 0 && v[i] < prevVm5)
            tag |= 16; // 蓄势
        if (i > 0 && dif[i - 1] < dea[i - 1] && dif[i] >= dea[i])
            tag |= 32; // 金叉
        if (i > 0 && m10[i] > 0 && c[i - 1] < m10[i - 1] && c[i] >= m10[i] && prevVm5 > 0 && v[i] >= 1.5 * prevVm5)
            tag |= 64; // 银跃
        // The 10-bar high must be less than 6 % above the low: 10.5 over 10 passes. The test for a
        // positive low comes first because it is the divisor.
        if (i >= 9 && ind.llv(l, i, 10) > 0 && ind.hhv(h, i, 10) / ind.llv(l, i, 10) < 1.06)
            tag |= 128; // 整理
        if (i > 0 && inc[i] >= 4 && v[i] > v[i - 1] && prevJ < 20)
            tag |= 512; // B2
        const double body = std::fabs(c[i] - o[i]);
        const double lowerShadow = std::min(o[i], c[i]) - l[i];
        // With open 10, close 10.1 and low 9.7 the body is 0.1 and the shadow 0.3, about 3 % of
        // the close, so it matches. The 2 % floor keeps out tiny shadows on bars with almost no
        // body.
        if (c[i] > 0 && lowerShadow >= 2 * body && lowerShadow / c[i] > 0.02)
            tag |= 2048; // 下引

        // A date that is not in the hash yields a default point, all zeros. For weeks and months
        // the lookup uses the period's last trading day.
        const DevAmvPoint a = amv.value(bar.date.toJulianDay());
        const auto set = [&out, i](DevBlockField f, double v) { out[f][std::size_t(i)] = v; };
        using F = DevBlockField;
        set(F::Inc, inc[i]);
        set(F::Vi, vi);
        set(F::Dif, dif[i]);
        set(F::Dea, dea[i]);
        set(F::Mcd, macd);
        set(F::R1, rsi);
        set(F::K, k);
        set(F::D, d);
        set(F::J, j);
        set(F::Zl, zl);
        set(F::Zxl, zxl);
        set(F::Zxs, zxs[i]);
        set(F::Zsp, zxs[i] > 0 ? (c[i] / zxs[i] - 1) * 100 : 0);
        set(F::Zlp, zxl > 0 ? (c[i] / zxl - 1) * 100 : 0);
        set(F::Zsa, i > 0 ? zxs[i] - prevZxs : 0);
        set(F::Zla, i > 0 && prevZxl > 0 ? zxl - prevZxl : 0);
        set(F::Zsh, l[i] <= zxs[i] && zxs[i] <= h[i] ? 1 : 0);
        set(F::Zlh, zxl > 0 && l[i] <= zxl && zxl <= h[i] ? 1 : 0);
        set(F::Dvc, std::popcount(dvh));
        set(F::Dvh, double(dvh));
        set(F::Yds, yd);
        set(F::Yvr, yd / 100.0);
        set(F::Dzh, dzh);
        set(F::Tag, tag);
        set(F::Jsd, jBelowDays);
        set(F::Vl, vl);
        set(F::Jl, i > 0 ? j - prevJ : 0);
        set(F::Zxt, brick);
        set(F::Zxh, brickTurn);
        set(F::Zth, std::fabs(brick - prevBrick));
        set(F::Amvp, a.pct);
        set(F::Amvp2, a.pct2);
        set(F::Amvh, a.hit);
        set(F::Fvd, fvd);
        set(F::M5, m5[i]);
        set(F::M10, m10[i]);
        set(F::M20, m20[i]);
        set(F::M30, m30[i]);
        set(F::M60, m60[i]);
        set(F::M90, m90[i]);
        set(F::M120, m120[i]);
        set(F::M250, m250[i]);
        set(F::Amp, pc > 0 ? (h[i] - l[i]) / pc * 100 : 0);
        set(F::E12, e12[i]);
        set(F::E26, e26[i]);
        set(F::Zs, 0);
        set(F::Vm5, vm5[i]);
        set(F::V10, v10[i]);
        set(F::Vlc, prevVm5 > 0 ? v[i] / prevVm5 : 0);

        // Must stay after all rules and set calls: moved up, the bar would be compared with
        // itself.
        prevJ = j;
        prevZxl = zxl;
        prevZxs = zxs[i];
        prevBrick = brick;
        prevBrickTurn = brickTurn;
    }
    return out;
}

// i must be from 0 to size() - 1; it is not checked here.
Json DevIndicatorTable::block(int i) const
{
    Json t = Json::object();
    // Appended in order: every key is new, so no lookup of the ones before.
    auto& fields = t.get_ref<Json::object_t&>();
    fields.reserve(std::size(kBlockKeys));
    for (std::size_t f = 0; f < std::size(kBlockKeys); ++f) {
        const double v = columns[f][std::size_t(i)];
        Json value;
        switch (kBlockKeys[f].shown) {
        case Shown::R2: value = blockR2(v); break;
        case Shown::R3: value = blockR3(v); break;
        // Stays a double, so the JSON text keeps its ".0".
        case Shown::Whole: value = std::round(v); break;
        // These columns are filled from whole numbers, so the cast cuts nothing off.
        case Shown::Int: value = int(v); break;
        case Shown::Rounded: value = int(std::lround(v)); break;
        // The mask uses 30 bits, which a double holds exactly, so it comes back unchanged.
        case Shown::Bits: value = std::uint64_t(v); break;
        }
        fields.emplace_back(kBlockKeys[f].key, std::move(value));
    }
    return t;
}

} // namespace tavo::dev
