/*
 * Compiles a rule's text into a small postfix program and runs it over a stock's bars.
 * DevRule::compile hands the text to the Parser, which resolves names against the published
 * schema, appends instructions to the rule and records how deep a stack they need. DevRuleData
 * supplies the named values as columns with one number a bar, taken from the indicator table or
 * computed from the bars. holds runs the program on one bar and can report the comparison that
 * decided it; holdsOver runs it on a range, a column at a time. Both go through the same operation
 * structs, so that they agree, and a missing value is NaN in both.
 */
#include "tools/devserver/dev_rules.h"

#include "tools/devserver/dev_json.h"
#include "tools/devserver/strategy_schema_document.h"

#include <QHash>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::dev {

namespace {

// Arithmetic carries a missing value on, so Close + 1 is missing where Close is; a comparison, &&
// or || then turns it into a plain 1 or 0.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// Without branches: a column of them is mostly mispredicted.
bool truthy(double v)
{
    // NaN is unequal to itself, so the first test drops a missing value, which v != 0 alone would
    // let through as true.
    return (v == v) & (v != 0);
}

// The binary operations, one definition for a rule run on a bar and on a column of bars. A
// comparison with a missing value is false; so is "!=" (and "&" gives nothing).
struct OpAdd { static double on(double a, double b) { return a + b; } };
struct OpSub { static double on(double a, double b) { return a - b; } };
struct OpMul { static double on(double a, double b) { return a * b; } };
// Follows IEEE division: 5 / 0 is infinity, which counts as true in a rule, and 0 / 0 is NaN,
// which counts as false.
struct OpDiv { static double on(double a, double b) { return a / b; } };
struct OpGt { static double on(double a, double b) { return a > b; } };
struct OpGe { static double on(double a, double b) { return a >= b; } };
struct OpLt { static double on(double a, double b) { return a < b; } };
struct OpLe { static double on(double a, double b) { return a <= b; } };
struct OpEq { static double on(double a, double b) { return a == b; } };
// NaN != x is true in C++, unlike the other comparisons, so the two extra tests are what keeps a
// missing value false here.
struct OpNe { static double on(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a != b; } };
struct OpBitAnd {
    static double on(double a, double b)
    {
        // Below this bound a double holds whole numbers exactly and the cast to qint64 is defined;
        // a NaN or a huge value must not reach the cast. Fractions are cut off: 6.9 & 3 is 6 & 3,
        // which is 2.
        constexpr double kLimit = 9007199254740992.0; // 2^53
        return !std::isnan(a) && !std::isnan(b) && std::fabs(a) < kLimit && std::fabs(b) < kLimit ? double(qint64(a) & qint64(b))
                                                                                                     : kMissing;
    }
};
// The result is a plain 1 or 0 even with a missing operand: missing || 1 gives 1, missing && 1
// gives 0. Both operands are already computed, so there is nothing to short-circuit.
struct OpAnd { static double on(double a, double b) { return truthy(a) & truthy(b) ? 1.0 : 0.0; } };
struct OpOr { static double on(double a, double b) { return truthy(a) | truthy(b) ? 1.0 : 0.0; } };

// out may be the same array as a, because an element is read before its place is written.
// holdsOver depends on this: it puts a result in the area of the left operand.
template <class Operation>
void columnwise(double* out, const double* a, const double* b, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        out[k] = Operation::on(a[k], b[k]);
}

struct NamedValue {
    const char* name;
    DevRuleValue value;
};

// What the evaluator can compute, by catalogue value.
const NamedValue kComputable[] = {
    {"Close", DevRuleValue::Close}, {"Open", DevRuleValue::Open}, {"High", DevRuleValue::High}, {"Low", DevRuleValue::Low},
    {"PrevClose", DevRuleValue::PrevClose}, {"Inc", DevRuleValue::Inc}, {"Ampl", DevRuleValue::Ampl}, {"Tun", DevRuleValue::Tun},
    {"Volume", DevRuleValue::Volume}, {"VolumeR", DevRuleValue::VolumeR}, {"VolInc", DevRuleValue::VolInc},
    {"VolMA5", DevRuleValue::VolMA5}, {"VolMA10", DevRuleValue::VolMA10}, {"IsLimitUp", DevRuleValue::IsLimitUp},
    {"IsLimitDown", DevRuleValue::IsLimitDown}, {"MA5", DevRuleValue::MA5}, {"MA10", DevRuleValue::MA10},
    {"MA20", DevRuleValue::MA20}, {"MA30", DevRuleValue::MA30}, {"MA60", DevRuleValue::MA60}, {"MA90", DevRuleValue::MA90},
    {"MA120", DevRuleValue::MA120}, {"MA250", DevRuleValue::MA250}, {"BBI", DevRuleValue::BBI}, {"EMA10", DevRuleValue::EMA10},
    {"EMA20", DevRuleValue::EMA20}, {"ZxShort", DevRuleValue::ZxShort}, {"ZxLong", DevRuleValue::ZxLong},
    {"ZxShortP", DevRuleValue::ZxShortP}, {"ZxLongP", DevRuleValue::ZxLongP}, {"BreakWhiteLine", DevRuleValue::BreakWhiteLine},
    {"BreakYellowLine", DevRuleValue::BreakYellowLine}, {"ZxShortHit", DevRuleValue::ZxShortHit},
    {"ZxLongHit", DevRuleValue::ZxLongHit}, {"ZxSAngle", DevRuleValue::ZxSAngle}, {"ZxLAngle", DevRuleValue::ZxLAngle},
    {"ZxtHit", DevRuleValue::ZxtHit}, {"ZxtHeight", DevRuleValue::ZxtHeight}, {"ZxtPrevWave", DevRuleValue::ZxtPrevWave},
    {"RSI1", DevRuleValue::RSI1}, {"RSI2", DevRuleValue::RSI2}, {"RSI3", DevRuleValue::RSI3}, {"K", DevRuleValue::K},
    {"D", DevRuleValue::D}, {"J", DevRuleValue::J}, {"JUp", DevRuleValue::JUp}, {"JDown", DevRuleValue::JDown},
    {"ZLong", DevRuleValue::ZLong}, {"ZShort", DevRuleValue::ZShort}, {"DzHit", DevRuleValue::DzHit},
    {"DIFF", DevRuleValue::DIFF}, {"DEA", DevRuleValue::DEA}, {"MACD", DevRuleValue::MACD},
    {"DvHistory", DevRuleValue::DvHistory}, {"YdTags", DevRuleValue::YdTags}, {"YdScore", DevRuleValue::YdScore},
    {"YdVolRatio", DevRuleValue::YdVolRatio}, {"AmvPct", DevRuleValue::AmvPct}, {"AmvPct2d", DevRuleValue::AmvPct2d},
    {"AmvHit", DevRuleValue::AmvHit}, {"FvgTouchCe", DevRuleValue::FvgTouchCe}, {"FvgFillBear", DevRuleValue::FvgFillBear},
    {"FvgDir", DevRuleValue::FvgDir}, {"FvgBullCe", DevRuleValue::FvgBullCe}, {"FvgBullBot", DevRuleValue::FvgBullBot},
    {"FvgBearCe", DevRuleValue::FvgBearCe}, {"FvgBearTop", DevRuleValue::FvgBearTop},
    {"RuntimeProfitRatio", DevRuleValue::RuntimeProfitRatio}, {"RuntimeCostPrice", DevRuleValue::RuntimeCostPrice},
    {"RuntimeHoldQty", DevRuleValue::RuntimeHoldQty}, {"RuntimeHoldDays", DevRuleValue::RuntimeHoldDays},
};

// The names the schema publishes (its indicators and aliases) that the evaluator can compute.
const QHash<QString, DevRuleValue>& ruleNames()
{
    // Built once, on the first call, because it has to walk the whole schema document; later calls
    // return the same table.
    static const QHash<QString, DevRuleValue> names = [] {
        QHash<QString, DevRuleValue> computable;
        for (const NamedValue& n : kComputable)
            computable.insert(QString::fromLatin1(n.name), n.value);
        QHash<QString, DevRuleValue> out;
        const Json doc = strategySchemaDocument(false);
        for (const Json& c : doc.at("components")) {
            if (c.value("type", std::string()) != "indicator")
                continue;
            QString value = QString::fromStdString(c.value("value", std::string()));
            // The mark is dropped so that the table holds the bare name; in a rule the parser
            // reads "!" as an operator of its own.
            if (value.startsWith(QLatin1Char('!')))
                value.remove(0, 1);
            if (const auto it = computable.constFind(value); it != computable.cend())
                out.insert(value, *it);
        }
        // Runs after the components because a target is looked up in out, not in computable: an
        // alias for a value that the evaluator knows but the schema does not publish stays
        // unknown.
        for (const auto& [alias, target] : doc.at("indicatorAliases").items()) {
            const QString to = QString::fromStdString(target.value("targetValue", std::string()));
            if (const auto it = out.constFind(to); it != out.cend())
                out.insert(QString::fromStdString(alias), *it);
        }
        return out;
    }();
    return names;
}

// Keeps a running sum, adding the new value and taking off the one that leaves the window. Bars
// before the window is full stay 0, not missing: with len 3, the values 1, 2, 3, 4 give 0, 0, 2,
// 3.
std::vector<double> movingAverage(const std::vector<double>& x, int len)
{
    std::vector<double> out(x.size(), 0.0);
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += x[i];
        if (i >= std::size_t(len))
            sum -= x[i - std::size_t(len)];
        if (i + 1 >= std::size_t(len))
            out[i] = sum / len;
    }
    return out;
}

// Starts from the first value itself, so there is a result from bar 0 on. With len 3 the weight a
// is 0.5, and the values 10, 20 give 10, 15.
std::vector<double> exponentialAverage(const std::vector<double>& x, int len)
{
    std::vector<double> out(x.size(), 0.0);
    const double a = 2.0 / (len + 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = i == 0 ? x[0] : a * x[i] + (1 - a) * out[i - 1];
    return out;
}

// RSI over close-to-close moves from the second bar on, as the indicator block's RSI(6).
std::vector<double> relativeStrength(const std::vector<double>& c, int len)
{
    const std::size_t n = c.size();
    std::vector<double> out(n, 50.0);
    double up = 0, all = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double move = c[i] - c[i - 1];
        // The first move seeds both averages; after that a new move weighs 1/len and the old
        // average the rest. With len 2, closes 10, 12, 11 give up 2 and all 2, so 100, then up 1
        // and all 1.5, so about 66.7.
        up = i == 1 ? std::max(move, 0.0) : (std::max(move, 0.0) + (len - 1) * up) / len;
        all = i == 1 ? std::fabs(move) : (std::fabs(move) + (len - 1) * all) / len;
        // While the price has not moved at all, the divisor is 0 and the neutral 50 stands in; bar
        // 0, which has no move, keeps 50 too.
        out[i] = all > 0 ? up / all * 100 : 50;
    }
    return out;
}

} // namespace

// Appends the number with at most four decimals and no trailing zeros: 3 gives "3", 2.5 gives
// "2.5" and 1.23456 gives "1.2346". Infinity is written as NaN, like a missing value.
void appendDevRuleNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "NaN";
        return;
    }
    char buf[48];
    // Whole numbers take the integer route; the bound keeps the cast to qint64 in range.
    if (std::fabs(value) < 1e15 && value == std::round(value)) {
        const auto end = std::to_chars(buf, buf + sizeof buf, qint64(value)).ptr;
        out.append(buf, std::size_t(end - buf));
        return;
    }
    std::size_t n = 0;
    // Four decimals from the value in ten-thousandths, where that product cannot land on the
    // wrong side of a half (far inside its precision); the exact formatting elsewhere.
    const double scaled = std::fabs(value) * 10000;
    const double fraction = scaled - std::floor(scaled);
    if (scaled < 1e9 && std::fabs(fraction - 0.5) > 1e-6) {
        // The units come from the absolute value, so the sign is written by hand. For 1.23456,
        // scaled is 12345.6 and units 12346: 1 before the point, 2346 after it.
        const auto units = qint64(std::floor(scaled + 0.5));
        char* p = buf;
        if (value < 0)
            *p++ = '-';
        p = std::to_chars(p, buf + 32, units / 10000).ptr;
        *p++ = '.';
        // The four digits are written one by one to keep leading zeros: 1.05 has decimals 500 and
        // must read 0500, not 500.
        const qint64 decimals = units % 10000;
        *p++ = char('0' + decimals / 1000);
        *p++ = char('0' + decimals / 100 % 10);
        *p++ = char('0' + decimals / 10 % 10);
        *p++ = char('0' + decimals % 10);
        n = std::size_t(p - buf);
    } else {
        const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
        n = result.ec == std::errc() ? std::size_t(result.ptr - buf) : 0;
    }
    // Both branches above write a point and four decimals, so this loop stops at the point at the
    // latest and zeros before it stay. A number too long for the buffer comes here with n 0 and
    // appends nothing.
    while (n > 0 && buf[n - 1] == '0')
        --n;
    if (n > 0 && buf[n - 1] == '.')
        --n;
    out.append(buf, n);
}

QString devRuleNumberText(double value)
{
    std::string text;
    appendDevRuleNumber(text, value);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// --- Data ---------------------------------------------------------------------------------------

DevRuleData::DevRuleData(std::shared_ptr<const DevIndicatedBars> bars)
    : m_source(std::move(bars)), m_size(m_source ? int(m_source->bars.size()) : 0)
{
    // A null pointer becomes an empty set of bars, so the methods below can read m_source without
    // testing it; m_size is already 0 then.
    if (!m_source)
        m_source = std::make_shared<const DevIndicatedBars>();
}

DevRuleData::DevRuleData(DevIndicatedBars bars) : DevRuleData(std::make_shared<const DevIndicatedBars>(std::move(bars))) {}

// Gives a column with one number for each bar, whatever the table holds: a field whose length
// differs from the number of bars, such as one left empty, reads as missing throughout instead of
// past its end.
const double* DevRuleData::fromTable(DevBlockField field) const
{
    const std::vector<double>& values = m_source->table[field];
    if (int(values.size()) == m_size)
        return values.data();
    if (m_missing.size() != std::size_t(m_size)) // once: the pointers handed out stay valid
        m_missing.assign(std::size_t(m_size), kMissing);
    return m_missing.data();
}

// Takes over the column and records its address for later reads. Filling a slot a second time
// frees the array that pointers handed out earlier refer to.
const double* DevRuleData::keep(DevRuleValue value, std::vector<double> values) const
{
    std::vector<double>& slot = m_owned[std::size_t(value)];
    slot = std::move(values);
    m_pointers[std::size_t(value)] = slot.data();
    return slot.data();
}

// Works in two steps. Values the indicator table already has are pointed at, without a copy; the
// rest are computed from the bars and stored by keep. Either way the address ends up in
// m_pointers. A new value needs a case in one of the two switches, or it reads as missing on all
// bars.
const double* DevRuleData::compute(DevRuleValue value) const
{
    const QList<DevBar>& bars = m_source->bars;
    const std::size_t n = std::size_t(m_size);
    const auto fromBars = [&](auto get) {
        std::vector<double> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = get(bars[qsizetype(i)], i);
        return out;
    };
    const auto table = [&](DevBlockField field) {
        const double* p = fromTable(field);
        m_pointers[std::size_t(value)] = p;
        return p;
    };
    using F = DevBlockField;
    switch (value) {
    case DevRuleValue::Inc: return table(F::Inc);
    case DevRuleValue::Ampl: return table(F::Amp);
    case DevRuleValue::VolMA5: return table(F::Vm5);
    case DevRuleValue::VolMA10: return table(F::V10);
    case DevRuleValue::MA5: return table(F::M5);
    case DevRuleValue::MA10: return table(F::M10);
    case DevRuleValue::MA20: return table(F::M20);
    case DevRuleValue::MA30: return table(F::M30);
    case DevRuleValue::MA60: return table(F::M60);
    case DevRuleValue::MA90: return table(F::M90);
    case DevRuleValue::MA120: return table(F::M120);
    case DevRuleValue::MA250: return table(F::M250);
    case DevRuleValue::ZxShort: return table(F::Zxs);
    case DevRuleValue::ZxLong: return table(F::Zxl);
    case DevRuleValue::ZxShortP: return table(F::Zsp);
    case DevRuleValue::ZxLongP: return table(F::Zlp);
    case DevRuleValue::ZxShortHit: return table(F::Zsh);
    case DevRuleValue::ZxLongHit: return table(F::Zlh);
    case DevRuleValue::ZxSAngle: return table(F::Zsa);
    case DevRuleValue::ZxLAngle: return table(F::Zla);
    case DevRuleValue::ZxtHit: return table(F::Zxh);
    case DevRuleValue::ZxtHeight: return table(F::Zxt);
    case DevRuleValue::ZxtPrevWave: return table(F::Zth);
    case DevRuleValue::RSI1: return table(F::R1);
    case DevRuleValue::K: return table(F::K);
    case DevRuleValue::D: return table(F::D);
    case DevRuleValue::J: return table(F::J);
    case DevRuleValue::ZShort: return table(F::Zl);
    case DevRuleValue::DzHit: return table(F::Dzh);
    case DevRuleValue::DIFF: return table(F::Dif);
    case DevRuleValue::DEA: return table(F::Dea);
    case DevRuleValue::MACD: return table(F::Mcd);
    case DevRuleValue::DvHistory: return table(F::Dvc);
    case DevRuleValue::YdTags: return table(F::Tag);
    case DevRuleValue::YdScore: return table(F::Yds);
    case DevRuleValue::YdVolRatio: return table(F::Yvr);
    case DevRuleValue::AmvPct: return table(F::Amvp);
    case DevRuleValue::AmvPct2d: return table(F::Amvp2);
    case DevRuleValue::AmvHit: return table(F::Amvh);
    case DevRuleValue::FvgDir: return table(F::Fvd);
    default: break;
    }

    std::vector<double> c(n), h(n), l(n);
    for (std::size_t i = 0; i < n; ++i) {
        c[i] = bars[qsizetype(i)].close;
        h[i] = bars[qsizetype(i)].high;
        l[i] = bars[qsizetype(i)].low;
    }
    // 1 where the close fell from above a line to below it.
    const auto fellBelow = [&](const double* line) {
        std::vector<double> out(n, 0.0);
        // Both sides are strict and bar 0 has no bar before it. With the line at 10, closes 11, 9
        // give 0, 1, while 11, 10, 9 give 0, 0, 0, because the close that lands on the line is
        // neither above nor below it.
        for (std::size_t i = 1; i < n; ++i)
            out[i] = c[i - 1] > line[i - 1] && c[i] < line[i] ? 1 : 0;
        return out;
    };
    // Marks each bar that moved the given way from the bar before, not just the turning point: 10,
    // 20, 30 gives 0, 1, 1 for up. An unchanged or missing value gives 0.
    const auto turned = [&](const double* x, bool up) {
        std::vector<double> out(n, 0.0);
        for (std::size_t i = 1; i < n; ++i)
            out[i] = (up ? x[i] > x[i - 1] : x[i] < x[i - 1]) ? 1 : 0;
        return out;
    };
    std::vector<double> out;
    switch (value) {
    case DevRuleValue::Close: out = c; break;
    case DevRuleValue::Open: out = fromBars([](const DevBar& b, std::size_t) { return b.open; }); break;
    case DevRuleValue::High: out = h; break;
    case DevRuleValue::Low: out = l; break;
    case DevRuleValue::PrevClose: out = fromBars([](const DevBar& b, std::size_t) { return b.prevClose; }); break;
    case DevRuleValue::Tun: out = fromBars([](const DevBar& b, std::size_t) { return b.turnover; }); break;
    // The trip through qint64 cuts off a fraction of the volume; VolInc below works from the uncut
    // numbers.
    case DevRuleValue::Volume: out = fromBars([](const DevBar& b, std::size_t) { return double(qint64(b.volume)); }); break;
    case DevRuleValue::VolumeR: out = fromBars([](const DevBar& b, std::size_t) { return b.amount; }); break;
    case DevRuleValue::VolInc:
        out = fromBars([&bars](const DevBar& b, std::size_t i) {
            // The first bar, and one after a bar without volume, has nothing to compare with and
            // gives 0. A volume of 150 after 100 gives 50.
            const double prev = i > 0 ? bars[qsizetype(i) - 1].volume : 0;
            return prev > 0 ? (b.volume / prev - 1) * 100 : 0.0;
        });
        break;
    case DevRuleValue::IsLimitUp: out = fromBars([](const DevBar& b, std::size_t) { return b.limitUp ? 1.0 : 0.0; }); break;
    case DevRuleValue::IsLimitDown: out = fromBars([](const DevBar& b, std::size_t) { return b.limitDown ? 1.0 : 0.0; }); break;
    case DevRuleValue::BBI: {
        // The mean of four moving averages of the close. The longest window is full from index 23
        // on; before that, an average that is not yet full enters as 0.
        const auto a = movingAverage(c, 3), b = movingAverage(c, 6), d = movingAverage(c, 12), e = movingAverage(c, 24);
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = (a[i] + b[i] + d[i] + e[i]) / 4;
        break;
    }
    case DevRuleValue::EMA10: out = exponentialAverage(c, 10); break;
    case DevRuleValue::EMA20: out = exponentialAverage(c, 20); break;
    // Asks for another column in the middle of computing this one. That ends because ZxShort,
    // ZxLong and J come straight from the table and ask for nothing further.
    case DevRuleValue::BreakWhiteLine: out = fellBelow(column(DevRuleValue::ZxShort)); break;
    case DevRuleValue::BreakYellowLine: out = fellBelow(column(DevRuleValue::ZxLong)); break;
    case DevRuleValue::RSI2: out = relativeStrength(c, 12); break;
    case DevRuleValue::RSI3: out = relativeStrength(c, 24); break;
    case DevRuleValue::JUp: out = turned(column(DevRuleValue::J), true); break;
    case DevRuleValue::JDown: out = turned(column(DevRuleValue::J), false); break;
    case DevRuleValue::ZLong: {
        // The 21-day line of the washout pair (the block carries the 3-day one as "zl").
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The window is this bar and up to 20 before it, shorter at the start; the test on i
            // keeps the unsigned subtraction from wrapping. The range runs from the lowest low to
            // the highest close, not the highest high: with 8 and 12, a close of 11 gives 75. A
            // flat window gives 50.
            double lo = l[i], hi = c[i];
            for (std::size_t k = i >= 20 ? i - 20 : 0; k <= i; ++k) {
                lo = std::min(lo, l[k]);
                hi = std::max(hi, c[k]);
            }
            out[i] = hi > lo ? (c[i] - lo) / (hi - lo) * 100 : 50;
        }
        break;
    }
    case DevRuleValue::FvgTouchCe:
    case DevRuleValue::FvgFillBear:
    case DevRuleValue::FvgBullCe:
    case DevRuleValue::FvgBullBot:
    case DevRuleValue::FvgBearCe:
    case DevRuleValue::FvgBearTop: {
        // The latest open gap of each side: a bullish one until a low reaches its bottom, a
        // bearish one until a high reaches its top.
        std::vector<double> touch(n, 0), fill(n, 0), bullCe(n, 0), bullBot(n, 0), bearCe(n, 0), bearTop(n, 0);
        // The bounds of the open gap on each side, carried from bar to bar; they mean something
        // only while the flag of that side is set.
        double bullLo = 0, bullHi = 0, bearLo = 0, bearHi = 0;
        bool bull = false, bear = false;
        for (std::size_t i = 0; i < n; ++i) {
            // Open gaps are tested before this bar can open a new one, so a gap is not touched or
            // filled by the bar that made it. The touch is also noted before the gap closes: with
            // a gap from 10 to 12, a bar from 9.5 to 11.5 covers the middle 11, counts as a touch
            // and then ends the gap.
            if (bull) {
                const double ce = (bullLo + bullHi) / 2;
                touch[i] = l[i] <= ce && ce <= h[i] ? 1 : 0;
                if (l[i] <= bullLo)
                    bull = false;
            }
            // The fill is marked on the single bar that closes the gap; from that bar on the
            // bearish columns return to 0 until a new gap opens.
            if (bear && h[i] >= bearHi) {
                fill[i] = 1;
                bear = false;
            }
            // A gap lies between this bar and the one two back: a high of 10, then two bars later
            // a low of 12, opens a bullish gap from 10 to 12. It replaces an older open gap on its
            // side and leaves the other side alone.
            if (i >= 2 && l[i] > h[i - 2]) {
                bull = true;
                bullLo = h[i - 2];
                bullHi = l[i];
            } else if (i >= 2 && h[i] < l[i - 2]) {
                bear = true;
                bearLo = h[i];
                bearHi = l[i - 2];
            }
            // Written last, so the columns show the state after this bar. A 0 here means that no
            // gap is open, so a rule comparing a price with these columns has to allow for it.
            bullCe[i] = bull ? (bullLo + bullHi) / 2 : 0;
            bullBot[i] = bull ? bullLo : 0;
            bearCe[i] = bear ? (bearLo + bearHi) / 2 : 0;
            bearTop[i] = bear ? bearHi : 0;
        }
        // One pass yields six columns, and keeping them together means that a request for one also
        // stores the other five.
        keep(DevRuleValue::FvgTouchCe, std::move(touch));
        keep(DevRuleValue::FvgFillBear, std::move(fill));
        keep(DevRuleValue::FvgBullCe, std::move(bullCe));
        keep(DevRuleValue::FvgBullBot, std::move(bullBot));
        keep(DevRuleValue::FvgBearCe, std::move(bearCe));
        keep(DevRuleValue::FvgBearTop, std::move(bearTop));
        return m_pointers[std::size_t(value)];
    }
    default: // the position values come from the simulation; the block's were read above
        out.assign(n, kMissing);
        break;
    }
    return keep(value, std::move(out));
}

// Copies count values from bar first on, with missing where the range leaves the bars: first -1
// and count 3 give missing, bar 0, bar 1. holdsOver uses it when an offset reaches back before the
// first bar.
void DevRuleData::copy(DevRuleValue value, int first, int count, double* out) const
{
    const double* values = column(value);
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        out[k] = i >= 0 && i < m_size ? values[i] : kMissing;
    }
}

// Counts the double-volume days in the window of `days` bars that ends `offset` bars before index.
// It subtracts two running totals, so the cost does not grow with the window.
double DevRuleData::dvCount(int index, int days, int offset) const
{
    if (!m_doubleVolumeDays) {
        // Bit 0 of a bar's dvh is that bar itself being a double-volume day.
        const double* bits = fromTable(DevBlockField::Dvh);
        // Entry i holds the count over the bars before i, hence one entry more than there are
        // bars. Built on the first call and then reused.
        std::vector<int> running(std::size_t(m_size) + 1, 0);
        for (int i = 0; i < m_size; ++i) {
            // The range tests come first because a missing value fails them and so counts as no
            // such day; casting NaN to an integer would be undefined.
            const bool day = bits[i] >= 0 && bits[i] < 9007199254740992.0 && (std::uint64_t(bits[i]) & 1u);
            running[std::size_t(i) + 1] = running[std::size_t(i)] + (day ? 1 : 0);
        }
        m_doubleVolumeDays = std::move(running);
    }
    const int last = index - offset;
    // A window that would end before the first bar has no answer, unlike one that merely starts
    // before it, which is cut short below.
    if (index < 0 || index >= size() || last < 0 || days < 1)
        return kMissing;
    // Index 10 with 5 days and offset 2 gives last 8 and first 4: bars 4 to 8, taken as entry 9
    // less entry 4.
    const int first = std::max(0, last - days + 1);
    return double((*m_doubleVolumeDays)[std::size_t(last) + 1] - (*m_doubleVolumeDays)[std::size_t(first)]);
}

// --- Parser -------------------------------------------------------------------------------------

class DevRule::Parser {
public:
    // Keeps references to both, so the text and the rule must outlive the parser, and the text
    // must not change while it runs.
    Parser(const QString& text, DevRule& rule) : m_text(text), m_rule(rule) {}

    bool parse(QString* error)
    {
        advance();
        // orExpr stops at the first token it cannot use, so anything but the end is an error
        // there, such as the second number in "1 2". Each false on the way up comes from fail,
        // which is why m_error alone decides the outcome. A failed parse leaves the rule half
        // filled; compile discards it.
        if (orExpr(0) && m_token.kind != Tok::End)
            fail(unreadable(m_token.pos));
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return false;
        }
        return true;
    }

private:
    enum class Tok { End, Number, Ident, LParen, RParen, Comma, Not, Plus, Minus, Star, Slash, Gt, Ge, Lt, Le, Eq, Ne, BitAnd, And, Or, Bad };
    struct Token {
        Tok kind = Tok::End;
        QString text;
        double number = 0;
        int pos = 0;
    };

    static QString unreadable(int pos)
    {
        return QStringLiteral("表达式无法解析: 第 %1 个字符").arg(pos + 1);
    }

    bool fail(const QString& message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    static bool isIdentStart(QChar c)
    {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
    }
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    static bool isIdentChar(QChar c) { return isIdentStart(c) || isDigit(c); }

    // Puts the next token in m_token, the one token of lookahead the grammar works with. At the
    // end of the text it gives End, also when called again. An unreadable character gives Bad
    // rather than an error: the grammar rejects that token where it meets it and reports its
    // position.
    void advance()
    {
        const int n = int(m_text.size());
        while (m_pos < n && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_token = Token{};
        m_token.pos = m_pos;
        if (m_pos >= n)
            return;
        const QChar c = m_text.at(m_pos);
        const QChar next = m_pos + 1 < n ? m_text.at(m_pos + 1) : QChar();
        const auto two = [&](Tok kind) { m_token.kind = kind; m_pos += 2; };
        const auto one = [&](Tok kind) { m_token.kind = kind; m_pos += 1; };
        if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next))) {
            int end = m_pos;
            while (end < n && isDigit(m_text.at(end)))
                ++end;
            if (end < n && m_text.at(end) == QLatin1Char('.')) {
                ++end;
                while (end < n && isDigit(m_text.at(end)))
                    ++end;
            }
            // A letter right after a number spoils it, so "5MA" is not read as 5 followed by a
            // name. The same test refuses exponents such as "1e5".
            if (end < n && isIdentChar(m_text.at(end))) {
                m_token.kind = Tok::Bad;
                return;
            }
            bool ok = false;
            m_token.number = m_text.mid(m_pos, end - m_pos).toDouble(&ok);
            m_token.kind = ok && std::isfinite(m_token.number) ? Tok::Number : Tok::Bad;
            m_pos = end;
            return;
        }
        if (isIdentStart(c)) {
            int end = m_pos;
            while (end < n && isIdentChar(m_text.at(end)))
                ++end;
            m_token.kind = Tok::Ident;
            m_token.text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
            return;
        }
        switch (c.unicode()) {
        case '(': return one(Tok::LParen);
        case ')': return one(Tok::RParen);
        case ',': return one(Tok::Comma);
        case '+': return one(Tok::Plus);
        case '-': return one(Tok::Minus);
        case '*': return one(Tok::Star);
        case '/': return one(Tok::Slash);
        // The two-character forms have to be tried first, or "!=" would split into "!" and a stray
        // "=". A single "=" or "|" is Bad, whereas a single "&" is an operator of its own.
        case '!': return next == QLatin1Char('=') ? two(Tok::Ne) : one(Tok::Not);
        case '>': return next == QLatin1Char('=') ? two(Tok::Ge) : one(Tok::Gt);
        case '<': return next == QLatin1Char('=') ? two(Tok::Le) : one(Tok::Lt);
        case '=':
            if (next == QLatin1Char('='))
                return two(Tok::Eq);
            break;
        case '&': return next == QLatin1Char('&') ? two(Tok::And) : one(Tok::BitAnd);
        case '|':
            if (next == QLatin1Char('|'))
                return two(Tok::Or);
            break;
        default: break;
        }
        m_token.kind = Tok::Bad;
    }

    // Appends an instruction and follows what it does to the stack: a value adds one place, Not
    // and Negate keep the depth, a binary operation takes one off. "1 + 2 * 3" becomes 1 2 3 * +
    // with depths 1, 2, 3, 2, 1, so m_stackSize is 3. run and holdsOver size their stacks by that
    // figure, so a new operation must be counted correctly here.
    void push(Op op, double number = 0, int a = 0, int b = 0)
    {
        m_rule.m_program.push_back(Instr{op, number, a, b});
        switch (op) {
        case Op::Number:
        case Op::Column:
        case Op::Position:
        case Op::DvCount: ++m_depth; break;
        case Op::Not:
        case Op::Negate: break;
        default: --m_depth; break;
        }
        m_rule.m_stackSize = std::max(m_rule.m_stackSize, m_depth);
    }

    // One level of binary operators, left to right: operand (op operand)*.
    template <class Next, class Map>
    bool binary(int depth, Next operand, Map opOf)
    {
        if (!(this->*operand)(depth))
            return false;
        while (true) {
            const std::optional<Op> op = opOf(m_token.kind);
            if (!op)
                return true;
            advance();
            if (!(this->*operand)(depth))
                return false;
            // Pushed once both operands are in the program, which gives postfix order and groups
            // from the left: "8 - 3 - 2" becomes 8 3 - 2 -, which is 3.
            push(*op);
        }
    }

    // The loosest level. Each level calls the next tighter one for its operands: ||, &&, &,
    // equality, relational, additive, term, then unary. To move an operator is to change what
    // existing rules mean.
    bool orExpr(int depth)
    {
        return binary(depth, &Parser::andExpr, [](Tok t) { return t == Tok::Or ? std::optional(Op::Or) : std::nullopt; });
    }
    bool andExpr(int depth)
    {
        return binary(depth, &Parser::bitAndExpr, [](Tok t) { return t == Tok::And ? std::optional(Op::And) : std::nullopt; });
    }
    // Binds looser than a comparison, as in C: "YdTags & 4 == 4" is YdTags & (4 == 4), which tests
    // bit 0. Testing bit 2 takes "(YdTags & 4) == 4" or just "YdTags & 4".
    bool bitAndExpr(int depth)
    {
        return binary(depth, &Parser::equality, [](Tok t) { return t == Tok::BitAnd ? std::optional(Op::BitAnd) : std::nullopt; });
    }
    bool equality(int depth)
    {
        return binary(depth, &Parser::relational, [](Tok t) -> std::optional<Op> {
            if (t == Tok::Eq)
                return Op::Eq;
            if (t == Tok::Ne)
                return Op::Ne;
            return std::nullopt;
        });
    }
    // A chain compares the 1 or 0 of the first comparison with the next operand: "5 > 4 > 3" is 1
    // > 3, which is false.
    bool relational(int depth)
    {
        return binary(depth, &Parser::additive, [](Tok t) -> std::optional<Op> {
            switch (t) {
            case Tok::Gt: return Op::Gt;
            case Tok::Ge: return Op::Ge;
            case Tok::Lt: return Op::Lt;
            case Tok::Le: return Op::Le;
            default: return std::nullopt;
            }
        });
    }
    bool additive(int depth)
    {
        return binary(depth, &Parser::term, [](Tok t) -> std::optional<Op> {
            if (t == Tok::Plus)
                return Op::Add;
            if (t == Tok::Minus)
                return Op::Sub;
            return std::nullopt;
        });
    }
    bool term(int depth)
    {
        return binary(depth, &Parser::unary, [](Tok t) -> std::optional<Op> {
            if (t == Tok::Star)
                return Op::Mul;
            if (t == Tok::Slash)
                return Op::Div;
            return std::nullopt;
        });
    }

    // Takes another unary as its operand, so a sign or "!" binds tighter than the binary
    // operators: with Close at 10, "!Close > 5" is 0 > 5, not the opposite of Close > 5.
    bool unary(int depth)
    {
        // Parentheses and stacked signs raise the depth, and this bound keeps the recursion from
        // exhausting the call stack. A long chain such as a + b + c is a loop in binary and does
        // not raise it.
        if (depth > kMaxNesting)
            return fail(QStringLiteral("表达式嵌套过深"));
        const Tok kind = m_token.kind;
        if (kind == Tok::Not || kind == Tok::Minus || kind == Tok::Plus) {
            advance();
            if (!unary(depth + 1))
                return false;
            // A unary plus adds no instruction. For a minus, the last instruction is a Number just
            // when the operand is a lone number, since an operation ends in its operator: "-(1 +
            // 2)" still needs Negate. The folding keeps "Inc < -8" at three instructions, the
            // shape that run has a short path for.
            if (kind == Tok::Not)
                push(Op::Not);
            else if (kind == Tok::Minus && m_rule.m_program.back().op == Op::Number)
                m_rule.m_program.back().number = -m_rule.m_program.back().number; // "-8" is a number
            else if (kind == Tok::Minus)
                push(Op::Negate);
            return true;
        }
        return primary(depth);
    }

    bool primary(int depth)
    {
        // A copy, because advance overwrites m_token and both call and name still need the
        // identifier.
        const Token t = m_token;
        switch (t.kind) {
        case Tok::Number:
            advance();
            push(Op::Number, t.number);
            return true;
        case Tok::LParen:
            advance();
            if (!orExpr(depth + 1))
                return false;
            if (m_token.kind != Tok::RParen)
                return fail(unreadable(m_token.pos));
            advance();
            return true;
        case Tok::Ident:
            advance();
            if (m_token.kind == Tok::LParen)
                return call(t);
            return name(t);
        default:
            return fail(unreadable(t.pos));
        }
    }

    // dvCount(days) or dvCount(days, offset), with whole-number literals.
    bool call(const Token& fn)
    {
        if (fn.text != QLatin1String("dvCount"))
            return fail(QStringLiteral("未知指标: ") + fn.text);
        advance();
        int args[2] = {0, 0};
        int count = 0;
        while (true) {
            // A minus sign is a token of its own, so a negative argument fails here. The test on
            // count refuses a third argument before it could be written past the end of args.
            if (m_token.kind != Tok::Number || count == 2 || m_token.number != std::floor(m_token.number))
                return fail(QStringLiteral("dvCount 参数无效"));
            // Capped before the cast, as a literal beyond the range of int would make the
            // conversion undefined. The range test after the loop then judges the capped number.
            args[count++] = m_token.number > 1e6 ? 1000000 : int(m_token.number);
            advance();
            if (m_token.kind == Tok::Comma) {
                advance();
                continue;
            }
            if (m_token.kind != Tok::RParen)
                return fail(QStringLiteral("dvCount 参数无效"));
            advance();
            break;
        }
        if (args[0] < 1 || args[0] > kMaxDvDays || args[1] < 0 || args[1] > kMaxShift)
            return fail(QStringLiteral("dvCount 参数无效"));
        push(Op::DvCount, 0, args[0], args[1]);
        return true;
    }

    bool name(const Token& t)
    {
        QString base = t.text;
        int shift = 0;
        // prevN_Name: the value N bars back.
        if (base.startsWith(QLatin1String("prev")) && base.size() > 4 && isDigit(base.at(4))) {
            int end = 4;
            // Reads at most four digits, so toInt cannot overflow. With a fifth digit, or without
            // the underscore, the prefix is not taken as an offset and the whole text is looked up
            // as a name.
            while (end < base.size() && isDigit(base.at(end)) && end < 8)
                ++end;
            if (end < base.size() && base.at(end) == QLatin1Char('_') && end + 1 < base.size()) {
                shift = base.mid(4, end - 4).toInt();
                base = base.mid(end + 1);
                if (shift > kMaxShift)
                    return fail(QStringLiteral("日期偏移过大: ") + t.text);
            }
        }
        const std::optional<DevRuleValue> value = DevRule::valueOf(base);
        if (!value)
            return fail(QStringLiteral("未知指标: ") + t.text);
        qsizetype index = -1;
        // Lists a spelling once, in the order of first use, for the values text: "Close > 5 &&
        // Close < 9" lists Close once, while prev1_Close is an entry of its own.
        for (qsizetype i = 0; i < m_rule.m_names.size(); ++i)
            if (m_rule.m_names[i].text == t.text)
                index = i;
        if (index < 0) {
            m_rule.m_names.append(Name{t.text, *value, shift, t.text.toStdString()});
            index = m_rule.m_names.size() - 1;
        }
        // The offset is left out of a position instruction, in line with nameValue, which ignores
        // it too. The flag tells that the rule depends on a holding and not on the bars alone.
        if (DevRule::isPositionValue(*value)) {
            m_rule.m_readsPosition = true;
            push(Op::Position, 0, int(*value));
        }
        else
            push(Op::Column, 0, int(*value), shift);
        return true;
    }

    const QString& m_text;
    DevRule& m_rule;
    int m_pos = 0;
    Token m_token;
    QString m_error;
    int m_depth = 0; // values on the stack after the program so far
};

// --- Rule ---------------------------------------------------------------------------------------

std::optional<DevRuleValue> DevRule::valueOf(const QString& name)
{
    const auto& names = ruleNames();
    const auto it = names.constFind(name);
    if (it == names.cend())
        return std::nullopt;
    return *it;
}

// Blank text gives an empty rule, which holds on no bar; text that cannot be read gives nothing,
// with the reason in error if the caller passed a pointer. The length is checked before the parser
// starts.
std::optional<DevRule> DevRule::compile(const QString& text, QString* error)
{
    DevRule rule;
    rule.m_text = text.trimmed();
    rule.m_textUtf8 = rule.m_text.toStdString();
    if (rule.m_text.isEmpty())
        return rule;
    if (rule.m_text.size() > kMaxLength) {
        if (error)
            *error = QStringLiteral("表达式过长");
        return std::nullopt;
    }
    Parser parser(rule.m_text, rule);
    if (!parser.parse(error))
        return std::nullopt;
    return rule;
}

// Decides whether a name compiles to Position or to Column. A new position value has to be added
// both here and in positionValue; missing from here, it would be read as a column of the bars.
bool DevRule::isPositionValue(DevRuleValue value)
{
    return value == DevRuleValue::RuntimeProfitRatio || value == DevRuleValue::RuntimeCostPrice || value == DevRuleValue::RuntimeHoldQty
        || value == DevRuleValue::RuntimeHoldDays;
}

double DevRule::positionValue(DevRuleValue value, const DevPosition& p)
{
    switch (value) {
    case DevRuleValue::RuntimeProfitRatio: return p.profitRatio;
    case DevRuleValue::RuntimeCostPrice: return p.costPrice;
    case DevRuleValue::RuntimeHoldQty: return p.quantity;
    case DevRuleValue::RuntimeHoldDays: return p.holdDays;
    default: return kMissing;
    }
}

double DevRule::nameValue(const Name& name, const DevRuleData& data, int index, const DevPosition& p) const
{
    // A position has no history: an offset reads today's.
    return isPositionValue(name.value) ? positionValue(name.value, p) : data.at(name.value, index - name.shift);
}

// In line: a rule run on one bar is a few of these.
inline double DevRule::binary(Op op, double a, double b)
{
    switch (op) {
    case Op::Add: return OpAdd::on(a, b);
    case Op::Sub: return OpSub::on(a, b);
    case Op::Mul: return OpMul::on(a, b);
    case Op::Div: return OpDiv::on(a, b);
    case Op::Gt: return OpGt::on(a, b);
    case Op::Ge: return OpGe::on(a, b);
    case Op::Lt: return OpLt::on(a, b);
    case Op::Le: return OpLe::on(a, b);
    case Op::Eq: return OpEq::on(a, b);
    case Op::Ne: return OpNe::on(a, b);
    case Op::BitAnd: return OpBitAnd::on(a, b);
    case Op::And: return OpAnd::on(a, b);
    case Op::Or: return OpOr::on(a, b);
    default: return kMissing;
    }
}

namespace {

// A comparison's operator as the trade reasons show it; null for any other operation.
template <class Op>
const char* comparisonSymbol(Op op)
{
    switch (op) {
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    default: return nullptr;
    }
}

} // namespace

// Runs the program on one bar and returns the value left on the stack. trigger is filled only when
// the last operation is a comparison, so "Inc > 5 && Tun > 3" leaves it untouched: no single pair
// of values decided that rule.
double DevRule::run(const DevRuleData& data, int index, const DevPosition& position, Comparison* trigger) const
{
    const auto leaf = [&](const Instr& in) {
        switch (in.op) {
        case Op::Number: return in.number;
        case Op::Column: return data.at(DevRuleValue(in.a), index - in.b);
        case Op::Position: return positionValue(DevRuleValue(in.a), position);
        default: return data.dvCount(index, in.a, in.b); // Op::DvCount
        }
    };
    const auto isLeaf = [](const Instr& in) { return in.op == Op::Number || in.op == Op::Column || in.op == Op::Position || in.op == Op::DvCount; };
    // One operation on two values (a take-profit or stop-loss runs so on every day a share is
    // held): read them straight, the same answer as the loop below.
    if (m_program.size() == 3 && isLeaf(m_program[0]) && isLeaf(m_program[1]) && m_program[2].op > Op::Negate) {
        // The test on the operation relies on the enum's order, with the binary operations
        // declared after Negate. An operation added in the wrong place there would take this path,
        // or miss it.
        const double a = leaf(m_program[0]), b = leaf(m_program[1]);
        const Op op = m_program[2].op;
        if (trigger)
            if (const char* symbol = comparisonSymbol(op))
                *trigger = Comparison{a, b, symbol};
        return binary(op, a, b);
    }
    // Most rules need a few slots: those on the stack, longer chains on the heap.
    constexpr int kLocal = 64;
    double local[kLocal];
    std::vector<double> heap;
    double* stack = local;
    // The parser recorded the greatest depth the program reaches, so the loop below needs no
    // bounds check.
    if (m_stackSize > kLocal) {
        heap.resize(std::size_t(m_stackSize));
        stack = heap.data();
    }
    int top = -1; // the last value on the stack
    // Wraps around for an empty program, but is not read then: the loop does not run and the
    // result is missing.
    const std::size_t last = m_program.size() - 1;
    for (std::size_t pc = 0; pc < m_program.size(); ++pc) {
        const Instr& in = m_program[pc];
        switch (in.op) {
        case Op::Number:
        case Op::Column:
        case Op::Position:
        case Op::DvCount: stack[++top] = leaf(in); continue;
        // Not of a missing value is 0, so a bare name and its negation are both false where it is
        // missing. A comparison has already become 0, though: with Close missing, "!(Close > 5)"
        // is 1.
        case Op::Not: stack[top] = std::isnan(stack[top]) ? 0 : (stack[top] == 0 ? 1 : 0); continue;
        case Op::Negate: stack[top] = -stack[top]; continue;
        default: break;
        }
        // The right operand was pushed last and comes off first; swapping the two would turn 8 - 3
        // into 3 - 8. The result takes the place of the left one.
        const double b = stack[top--];
        const double a = stack[top];
        // Has to come before the result is stored, which overwrites the left operand.
        if (pc == last && trigger)
            if (const char* symbol = comparisonSymbol(in.op))
                *trigger = Comparison{a, b, symbol};
        stack[top] = binary(in.op, a, b);
    }
    return top < 0 ? kMissing : stack[top];
}


namespace {

// A place on the stack of a rule run over a range: a column of it, or one number for all of it.
struct RangePlace {
    const double* column = nullptr; // null: the number
    double number = 0;
};

// Two numbers give a number, so a constant part of a rule is worked out once and not per bar.
// Otherwise the result is written to out, which may be a's own column but must not be b's when a
// is a single number.
template <class Operation>
RangePlace rangewise(double* out, RangePlace a, RangePlace b, std::size_t n)
{
    if (!a.column && !b.column)
        return {nullptr, Operation::on(a.number, b.number)};
    if (a.column && b.column) {
        columnwise<Operation>(out, a.column, b.column, n);
    } else if (a.column) {
        const double y = b.number;
        for (std::size_t k = 0; k < n; ++k)
            out[k] = Operation::on(a.column[k], y);
    } else {
        const double x = a.number;
        for (std::size_t k = 0; k < n; ++k)
            out[k] = Operation::on(x, b.column[k]);
    }
    return {out, 0};
}

} // namespace

// Answers for the bars from `from` up to but not including `to`, one char each, as holds would for
// a rule that reads no position. It goes through the program once and applies an instruction to
// the whole range. An empty range gives an empty result, an empty rule all zeros.
std::vector<char> DevRule::holdsOver(const DevRuleData& data, int from, int to) const
{
    const std::size_t n = to > from ? std::size_t(to - from) : 0;
    std::vector<char> out(n, 0);
    if (isEmpty() || n == 0)
        return out;
    // Each place on the stack is a number, or a column of the range: the bars' own where they
    // cover it, else one of its own in a scratch area kept between runs (written before it is read).
    const std::size_t places = std::size_t(std::max(m_stackSize, 1));
    thread_local std::vector<double> scratch;
    // Holds n numbers for each place on the stack: 3 places over 250 bars take 750, and place 1
    // starts at 250. It may grow only here, before ownColumn hands out pointers into it.
    if (scratch.size() < places * n)
        scratch.resize(places * n);
    std::vector<RangePlace> stack(places);
    const auto ownColumn = [&](int k) { return scratch.data() + std::size_t(k) * n; };
    int top = -1;
    for (const Instr& in : m_program) {
        double* x = nullptr;
        switch (in.op) {
        case Op::Number:
            stack[std::size_t(++top)] = {nullptr, in.number};
            continue;
        case Op::Column:
            ++top;
            // When the shifted range lies within the bars, their column is used in place: from 5
            // with an offset of 1 starts at bar 4. From 0 with the same offset would start at -1,
            // so it is copied, with missing in front.
            if (from - in.b >= 0 && to - in.b <= data.size()) {
                stack[std::size_t(top)] = {data.values(DevRuleValue(in.a)) + (from - in.b), 0};
            } else {
                data.copy(DevRuleValue(in.a), from - in.b, int(n), ownColumn(top));
                stack[std::size_t(top)] = {ownColumn(top), 0};
            }
            continue;
        case Op::Position: // not asked for such rules
            stack[std::size_t(++top)] = {nullptr, kMissing};
            continue;
        case Op::DvCount:
            x = ownColumn(++top);
            for (std::size_t k = 0; k < n; ++k)
                x[k] = data.dvCount(from + int(k), in.a, in.b);
            stack[std::size_t(top)] = {x, 0};
            continue;
        case Op::Not:
        case Op::Negate: {
            RangePlace& a = stack[std::size_t(top)];
            const auto apply = [&in](double v) { return in.op == Op::Not ? (std::isnan(v) ? 0.0 : (v == 0 ? 1.0 : 0.0)) : -v; };
            if (!a.column) {
                a.number = apply(a.number);
                continue;
            }
            // The result goes to this place's own area because the operand may be a column of the
            // bars, which other rules read too.
            x = ownColumn(top);
            if (in.op == Op::Not)
                for (std::size_t k = 0; k < n; ++k)
                    x[k] = std::isnan(a.column[k]) ? 0 : (a.column[k] == 0 ? 1 : 0);
            else
                for (std::size_t k = 0; k < n; ++k)
                    x[k] = -a.column[k];
            a = {x, 0};
            continue;
        }
        default: break;
        }
        // Copies, not references, as the result is stored over the left operand's entry below.
        const RangePlace b = stack[std::size_t(top--)];
        const RangePlace a = stack[std::size_t(top)];
        // The left operand may already lie in this area, which the operations allow for. The right
        // one lies in the area of the place above or in the bars' own column, so it is not
        // overwritten while it is read.
        x = ownColumn(top);
        RangePlace r;
        switch (in.op) {
        case Op::Add: r = rangewise<OpAdd>(x, a, b, n); break;
        case Op::Sub: r = rangewise<OpSub>(x, a, b, n); break;
        case Op::Mul: r = rangewise<OpMul>(x, a, b, n); break;
        case Op::Div: r = rangewise<OpDiv>(x, a, b, n); break;
        case Op::Gt: r = rangewise<OpGt>(x, a, b, n); break;
        case Op::Ge: r = rangewise<OpGe>(x, a, b, n); break;
        case Op::Lt: r = rangewise<OpLt>(x, a, b, n); break;
        case Op::Le: r = rangewise<OpLe>(x, a, b, n); break;
        case Op::Eq: r = rangewise<OpEq>(x, a, b, n); break;
        case Op::Ne: r = rangewise<OpNe>(x, a, b, n); break;
        case Op::BitAnd: r = rangewise<OpBitAnd>(x, a, b, n); break;
        case Op::And: r = rangewise<OpAnd>(x, a, b, n); break;
        case Op::Or: r = rangewise<OpOr>(x, a, b, n); break;
        default: break;
        }
        stack[std::size_t(top)] = r;
    }
    // A complete program leaves exactly one value. If it is a number, as for a rule made of
    // constants, one answer serves the whole range.
    const RangePlace result = stack[std::size_t(top)];
    if (!result.column) {
        std::fill(out.begin(), out.end(), truthy(result.number) ? 1 : 0);
        return out;
    }
    for (std::size_t k = 0; k < n; ++k)
        out[k] = truthy(result.column[k]) ? 1 : 0;
    return out;
}

bool DevRule::holds(const DevRuleData& data, int index, const DevPosition& position, DevRuleTrigger* trigger) const
{
    if (isEmpty())
        return false;
    Comparison found;
    const bool yes = truthy(run(data, index, position, trigger ? &found : nullptr));
    // The trigger is written only when the rule holds, and cleared first so that nothing from an
    // earlier use remains when the last operation is no comparison. "Inc >= 5" with Inc at 6.2
    // gives result 6.2, op ">=" and executeValue 5.
    if (yes && trigger) {
        *trigger = DevRuleTrigger{};
        if (found.symbol) {
            trigger->result = found.left;
            trigger->op = QString::fromLatin1(found.symbol);
            trigger->executeValue = found.right;
            trigger->symbol = found.symbol;
        }
    }
    return yes;
}

QString DevRule::valuesText(const DevRuleData& data, int index, const DevPosition& position) const
{
    std::string text;
    appendValuesText(text, data, index, position);
    return QString::fromStdString(text);
}

// Appends the rule's names with their values on this bar, such as "Close:12.5, prev1_Close:12.1",
// in the order the rule first uses them. Numbers and dvCount calls are not listed, because the
// parser records names alone.
void DevRule::appendValuesText(std::string& out, const DevRuleData& data, int index, const DevPosition& position) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += m_names[i].utf8;
        out += ':';
        appendDevRuleNumber(out, nameValue(m_names[i], data, index, position));
    }
}

} // namespace tavo::dev
