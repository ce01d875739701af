// strategy/test of the development server, 10 stocks over 3 years, served in this process: the
// signed request through the server's own handler (body read, signature, route, simulation of the
// stored strategy's four rules, the envelope written as JSON; no socket, no Brotli), against its
// floor: a plain single-pass C++ run of the same rules over the stocks' bar arrays (precomputed:
// the generated day bars of their whole history as plain arrays), which computes the indicators the
// rules read as it passes (the averages, MACD and KDJ start at the first bar, so a run that gives
// the same values has to pass the whole history) and simulates the range at the same closes, with
// the same limits, lots, fees and order of exits. The two must agree on every trade; the run
// prints the server's work per stock-year as well, warm (its bars and columns kept) and cold.
#include "floor_ratio.h"
#include "tools/devserver/dev_backtest.h"
#include "tools/devserver/dev_json.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/http_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <brotli/encode.h>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

using namespace tavo;
using namespace tavo::dev;

namespace {

// The order matters: the request lists the codes in this order, the fixture fills its arrays in
// it, and compare() matches the answer's rows to the arrays by position.
const QStringList kCodes = {"600519", "000001", "000002", "600036", "300750", "601318", "000858", "002594", "600030", "601888"};
constexpr int kYears = 3;
constexpr double kCapital = 100000; // per stock
// Both sides read these rates: they go into the request body and into plainRun().
constexpr double kBuyFee = 0.0003, kSellFee = 0.0013;
// Only the server reads these four strings. plainRun() has the same conditions written out as
// code, with their numbers (80, 60, 15, -8), so a rule changed here has to be changed there too;
// otherwise compare() reports a difference and the warm benchmark is skipped.
const char* const kBuy = "(prev1_MA5 < prev1_MA20 && MA5 > MA20) || (prev1_DIFF < prev1_DEA && DIFF > DEA && J < 80)";
const char* const kSell = "prev1_K > prev1_D && K < D && RSI1 > 60";
const char* const kTakeProfit = "RuntimeProfitRatio >= 15";
const char* const kStopLoss = "RuntimeProfitRatio <= -8";

// --- The floor --------------------------------------------------------------------------------------

// A stock's whole history as plain arrays.
struct BarArrays {
    std::vector<qint64> day; // julian day
    // Parallel to `day`: index i is the same bar in each of them, oldest first.
    std::vector<double> close, high, low, prevClose;
    // In whole percent; atLimit() does integer arithmetic with it.
    int limitPercent = 10;
    int decimals = 2;
};

// compare() tests all four fields for exact equality with the server's trade.
struct PlainTrade {
    qint64 day = 0;
    char type = 'B'; // 'B', 'S', 'T' (take profit), 'L' (stop loss)
    qint64 quantity = 0;
    double price = 0;
};

// `net` and `benchmark` hold one value per trading day of the range, rounded to two decimals. The
// return and the drawdown are in percent, the Sharpe ratio is annualised.
struct PlainRun {
    std::vector<double> net, benchmark;
    std::vector<PlainTrade> trades;
    double totalReturn = 0, maxDrawdown = 0, sharpe = 0;
};

// Rounds to two decimals, halves away from zero: 10.126 becomes 10.13.
double toFen(double v)
{
    return std::round(v * 100) / 100;
}

bool atLimit(double prev, double close, int percent, int decimals, bool up)
{
    // Prices are compared as whole hundredths (thousandths with three decimals), so binary
    // fractions cannot blur the limit. The + 50 rounds the limit half up before the integer
    // division: from 10.05 at 10 percent, 1005 * 110 + 50 = 110600 gives 1106, so a close of 11.06
    // is at the upper limit; downwards 90500 gives 905, or 9.05.
    const double scale = decimals >= 3 ? 1000 : 100;
    const qint64 p = std::llround(prev * scale), c = std::llround(close * scale);
    const qint64 limit = (p * (up ? 100 + percent : 100 - percent) + 50) / 100;
    // Without a positive previous close there is no limit, in either direction.
    return prev > 0 && (up ? c >= limit : c <= limit);
}

// `days`: the trading days of the range; `index`: the benchmark's close on each of them.
PlainRun plainRun(const BarArrays& b, const std::vector<qint64>& days, const std::vector<double>& index)
{
    PlainRun out;
    out.net.reserve(days.size());
    const std::size_t n = b.close.size();
    // `days` must not be empty here, and the deviation at the end divides by its size less two, so
    // the range needs at least three trading days.
    const qint64 first = days.front(), last = days.back();
    // Indicator state, as the server's block defines the values.
    double sum5 = 0, sum20 = 0, e12 = 0, e26 = 0, dea = 0, k = 50, d = 50, up = 0, all = 0;
    // The values of the bar before, which the crossing rules read; they mean nothing until one bar
    // has passed, hence hasPrev below.
    double ma5Prev = 0, ma20Prev = 0, difPrev = 0, deaPrev = 0, kPrev = 0, dPrev = 0;
    // Position.
    double cash = kCapital, cost = 0, lastClose = 0;
    qint64 shares = 0;
    std::size_t buyAt = 0, dayIndex = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double c = b.close[i];
        // Running sums, so each bar costs one addition and one subtraction whatever the window: at
        // i = 5 the first close drops out and closes 1 to 5 remain.
        sum5 += c;
        if (i >= 5)
            sum5 -= b.close[i - 5];
        sum20 += c;
        if (i >= 20)
            sum20 -= b.close[i - 20];
        // An average is 0 until its window is full. With positive prices this cannot fake a
        // crossing: while the previous MA20 is 0, the previous MA5 is not below it, so the first
        // crossing can come at i = 20.
        const double ma5 = i + 1 >= 5 ? sum5 / 5 : 0, ma20 = i + 1 >= 20 ? sum20 / 20 : 0;
        // Exponential averages weigh the new value 2 / (N + 1): 2/13 for 12 bars, 2/27 for 26,
        // 2/10 for the 9 of DEA. Each is seeded with the first bar's value and never forgets it
        // entirely, which is why the loop cannot start at the range.
        e12 = i == 0 ? c : 2.0 / 13 * c + (1 - 2.0 / 13) * e12;
        e26 = i == 0 ? c : 2.0 / 27 * c + (1 - 2.0 / 27) * e26;
        const double dif = e12 - e26;
        dea = i == 0 ? dif : 2.0 / 10 * dif + (1 - 2.0 / 10) * dea;
        double hi = b.high[i], lo = b.low[i];
        // The highest high and lowest low of the last nine bars, fewer at the start. The index is
        // unsigned, so i - 8 may only be formed from i = 8 on.
        for (std::size_t q = i >= 8 ? i - 8 : 0; q <= i; ++q) {
            hi = std::max(hi, b.high[q]);
            lo = std::min(lo, b.low[q]);
        }
        // A window without any spread counts as the middle, which also avoids dividing by zero.
        const double rsv = hi > lo ? (c - lo) / (hi - lo) * 100.0 : 50.0;
        // K, D and J depend on each other in this order: D smooths the new K. From the seeds of
        // 50, a first rsv of 80 gives K = 60, D = 53.33 and J = 73.33.
        k = (2 * k + rsv) / 3;
        d = (2 * d + k) / 3;
        const double j = 3 * k - 2 * d;
        // RSI over six bars: the smoothed rises as a share of the smoothed moves, both seeded with
        // the first move at i = 1. A move of +3 and then one of -3 give up = 2.5 and all = 3, so
        // 83.3.
        if (i >= 1) {
            const double move = c - b.close[i - 1];
            up = i == 1 ? std::max(move, 0.0) : (std::max(move, 0.0) + 5 * up) / 6;
            all = i == 1 ? std::fabs(move) : (std::fabs(move) + 5 * all) / 6;
        }
        const double rsi = all > 0 ? up / all * 100 : 50;

        // The indicators above run on every bar; trading and the daily values are limited to the
        // range.
        if (b.day[i] >= first && b.day[i] <= last) {
            // Days of the range before this bar: cash, or the last close held.
            while (dayIndex < days.size() && days[dayIndex] < b.day[i]) {
                // A trading day on which the stock has no bar still gets a value, so `net` stays
                // in step with `days`. Before the first bar of the range no shares are held, and
                // the value is the cash alone.
                out.net.push_back(toFen(cash + double(shares) * lastClose));
                ++dayIndex;
            }
            const bool hasPrev = i >= 1;
            const bool upLimit = atLimit(b.prevClose[i], c, b.limitPercent, b.decimals, true);
            const bool downLimit = atLimit(b.prevClose[i], c, b.limitPercent, b.decimals, false);
            // The buy is tested before the exits, so shares sold on this bar cannot be bought back
            // on it; `buyAt` prevents the reverse, a sale on the day of the purchase.
            if (shares == 0 && !upLimit && hasPrev
                && ((ma5Prev < ma20Prev && ma5 > ma20) || (difPrev < deaPrev && dif > dea && j < 80))) {
                // Whole lots of 100 that the stake covers with the fee included. The stake never
                // exceeds the starting capital, even after gains. At a close of 30, 100000 /
                // 30.009 is 3332.3 shares, so 33 lots. At 1200 not one lot fits and there is no
                // trade.
                const double lots = std::floor(std::min(cash, kCapital) / (c * (1 + kBuyFee)) / 100);
                if (lots >= 1) {
                    const qint64 quantity = qint64(lots) * 100;
                    const double fee = toFen(double(quantity) * c * kBuyFee);
                    cash -= double(quantity) * c + fee;
                    // The fee is part of the cost, so the profit ratio starts slightly below zero:
                    // 3300 shares at 30 cost 99000 + 29.70, or 30.009 each.
                    cost = double(quantity) * c + fee;
                    shares = quantity;
                    buyAt = i;
                    out.trades.push_back({b.day[i], 'B', quantity, c});
                }
            }
            if (shares > 0 && i != buyAt && !downLimit) {
                // Profit in percent over the cost per share, before the selling fee. With a cost
                // of 30.009, a close of 34.50 is 14.97 and holds on, while 34.52 is 15.03 and
                // takes the profit.
                const double ratio = (c / (cost / double(shares)) - 1) * 100;
                // The order decides the letter when several exits apply: stop loss and take profit
                // come before the sell rule. 0 means the position is kept.
                char type = 0;
                if (ratio <= -8)
                    type = 'L';
                else if (ratio >= 15)
                    type = 'T';
                else if (hasPrev && kPrev > dPrev && k < d && rsi > 60)
                    type = 'S';
                if (type) {
                    const double fee = toFen(double(shares) * c * kSellFee);
                    cash += double(shares) * c - fee;
                    out.trades.push_back({b.day[i], type, shares, c});
                    // Exits sell the whole position, so `shares` is either 0 or the full purchase,
                    // and 0 is what allows the next buy.
                    shares = 0;
                    cost = 0;
                }
            }
            lastClose = c;
            // Valued after the bar's trades, at the same close they were made at.
            out.net.push_back(toFen(cash + double(shares) * c));
            ++dayIndex;
        }
        // Updated last, so the rules above saw the previous bar, and on bars outside the range
        // too, so the first day of the range already has its previous values.
        ma5Prev = ma5;
        ma20Prev = ma20;
        difPrev = dif;
        deaPrev = dea;
        kPrev = k;
        dPrev = d;
    }
    // When the stock's bars end before the range does, the remaining days repeat the last value.
    while (out.net.size() < days.size())
        out.net.push_back(toFen(cash + double(shares) * lastClose));

    // The index is scaled to start at the capital: its first positive close is the base, so 4000
    // followed by 4200 gives 100000 and 105000. Days before a base exists stay at the capital.
    double base = 0;
    out.benchmark.reserve(days.size());
    for (double close : index) {
        if (base <= 0 && close > 0)
            base = close;
        out.benchmark.push_back(base > 0 ? toFen(kCapital * close / base) : kCapital);
    }
    double peak = 0, mean = 0, var = 0;
    for (std::size_t t = 0; t < out.net.size(); ++t) {
        peak = std::max(peak, out.net[t]);
        // The deepest fall from the highest value so far, in percent: 100000, 110000, 99000 gives
        // 10.
        out.maxDrawdown = std::max(out.maxDrawdown, (peak - out.net[t]) / peak * 100);
        if (t > 0)
            mean += out.net[t] / out.net[t - 1] - 1;
    }
    // n daily values make n - 1 returns; the sample variance below therefore divides by n - 2.
    mean /= double(out.net.size() - 1);
    for (std::size_t t = 1; t < out.net.size(); ++t)
        var += std::pow(out.net[t] / out.net[t - 1] - 1 - mean, 2);
    const double sd = std::sqrt(var / double(out.net.size() - 2));
    // Annualised with 252 trading days a year. A run that never traded has no deviation and gets
    // 0.
    out.sharpe = sd > 0 ? mean / sd * std::sqrt(252.0) : 0;
    out.totalReturn = (out.net.back() / kCapital - 1) * 100;
    return out;
}

// --- The server ----------------------------------------------------------------------------------

struct Fixture {
    std::unique_ptr<DevServer> server;
    QByteArray body;
    QByteArray token;
    QDate today;
    std::vector<BarArrays> arrays;
    // `days` and `index` are parallel, and all stocks share them.
    std::vector<qint64> days;
    std::vector<double> index;
    QString mismatch; // empty when the two runs agree on every trade
    int trades = 0;
    qsizetype answerBytes = 0;
};

// Sends the stored body through the server's handler as a signed request and returns the answer.
// Only the timestamp and the signature made from it are new on each call.
HttpResponse serve(Fixture& f)
{
    const DevServer::Options& o = f.server->options();
    HttpRequest req;
    req.method = "POST";
    req.target = "/strategy/test";
    req.path = QStringLiteral("/strategy/test");
    // Taken from the server's own clock, in seconds. The same bytes go into the header and into
    // the signature, so the two cannot disagree.
    const QByteArray timestamp = QByteArray::number(f.server->nowMs() / 1000);
    req.headers = {{"Content-Type", "application/json"},
                   {"Authorization", "Bearer " + f.token},
                   {"Accept-Encoding", "br"},
                   {"X-Client-Timestamp", timestamp},
                   {"X-Client-Signature", DevServer::expectedSignature(o.signingKey, o.acceptedFingerprints.first(), timestamp,
                                                                       req.target, f.token)}};
    req.body = f.body;
    HttpResponse answer;
    // The callback writes into a local variable, so the handler has to answer before it returns.
    f.server->http().handler()(req, [&answer](HttpResponse r) { answer = std::move(r); });
    return answer;
}

// Runs plainRun() for each stock and describes the first difference found; an empty string means
// agreement. Numbers are compared without a tolerance, so both sides have to round in the same
// way.
QString compare(const Fixture& f, const Json& rows)
{
    if (!rows.is_array() || rows.size() != std::size_t(kCodes.size()))
        return QStringLiteral("rows: %1").arg(rows.size());
    for (std::size_t s = 0; s < rows.size(); ++s) {
        const PlainRun plain = plainRun(f.arrays[s], f.days, f.index);
        const Json& trades = rows[s]["data"];
        if (trades.size() != plain.trades.size())
            return QStringLiteral("%1: %2 trades against %3").arg(kCodes[int(s)]).arg(trades.size()).arg(plain.trades.size());
        for (std::size_t t = 0; t < trades.size(); ++t) {
            const QString type = QString::fromStdString(trades[t]["type"].get<std::string>());
            // "TP" and "SL" are tested before the first letter is used, since "SL" would otherwise
            // read as an ordinary sale.
            const char mine = type == QLatin1String("TP") ? 'T' : type == QLatin1String("SL") ? 'L' : type.at(0).toLatin1();
            // The first ten characters are the ISO date; a time after it is ignored.
            const QDate day = QDate::fromString(QString::fromStdString(trades[t]["created"].get<std::string>()).left(10), Qt::ISODate);
            if (mine != plain.trades[t].type || day.toJulianDay() != plain.trades[t].day
                || trades[t]["quantity"].get<qint64>() != plain.trades[t].quantity || trades[t]["price"].get<double>() != plain.trades[t].price)
                return QStringLiteral("%1: trade %2 differs (%3 %4)").arg(kCodes[int(s)]).arg(t).arg(type, day.toString(Qt::ISODate));
        }
        if (rows[s]["netValues"] != Json(plain.net))
            return QStringLiteral("%1: net values differ").arg(kCodes[int(s)]);
        if (rows[s]["benchmarkValues"] != Json(plain.benchmark))
            return QStringLiteral("%1: benchmark values differ").arg(kCodes[int(s)]);
    }
    return {};
}

Fixture& fixture()
{
    // Built once, on the first call from a benchmark, and shared by all of them; the agreement of
    // the two runs is therefore checked once, outside any timed section.
    static Fixture f = [] {
        Fixture out;
        DevServer::Options o = DevServer::defaultOptions();
        o.logRequests = false;
        out.server = std::make_unique<DevServer>(o);
        // The server's clock decides the day, so the range ends where the server's own data does.
        out.today = QDateTime::fromMSecsSinceEpoch(out.server->nowMs()).date();
        const qint64 user = out.server->users().ensureDemo().id;
        out.token = out.server->users().issueToken(user).toLatin1();
        const Json record = out.server->strategies().create(
            user, Json{{"name", "基准策略"}, {"buyExpr", kBuy}, {"sellExpr", kSell}, {"takeProfitExpr", kTakeProfit}, {"stopLossesExpr", kStopLoss}});
        const QDate start = out.today.addYears(-kYears);
        Json codes = Json::array();
        for (const QString& c : kCodes)
            codes.push_back(c.toStdString());
        out.body = dumpJson(Json{{"sids", {jsonInteger(record, "sid", 0)}},
                                 {"start", start.toString(Qt::ISODate).toStdString()},
                                 {"end", out.today.toString(Qt::ISODate).toStdString()},
                                 {"code", codes.front()},
                                 {"codes", codes},
                                 {"initialCapital", kCapital},
                                 {"buyFee", kBuyFee},
                                 {"sellFee", kSellFee}});

        // The floor's inputs: the same bars as arrays, the range's trading days and the index.
        for (const QString& c : kCodes) {
            const auto s = devKline().series(c, out.today);
            BarArrays a;
            for (qsizetype i = 0; i < s->bars.size(); ++i) {
                const DevDailyBar& bar = s->bars[i];
                a.day.push_back(bar.date.toJulianDay());
                a.close.push_back(bar.close);
                a.high.push_back(bar.high);
                a.low.push_back(bar.low);
                // The first bar has no bar before it and brings its own previous close.
                a.prevClose.push_back(i > 0 ? s->bars[i - 1].close : bar.prevClose);
            }
            a.limitPercent = devLimitPercent(s->code, s->name, s->kind);
            // Three decimals make atLimit() compare in thousandths.
            a.decimals = s->kind == DevSecurityKind::Etf ? 3 : 2;
            out.arrays.push_back(std::move(a));
        }
        const auto index = devKline().series(QStringLiteral("000300.SH"), out.today);
        qsizetype at = 0;
        double close = 0;
        for (QDate d = start; d <= out.today; d = d.addDays(1)) {
            if (!devKline().isTradingDay(d))
                continue;
            // Takes the latest index close up to day d, so a day without an index bar carries the
            // previous one forward. Bars before the start are passed as well, which gives the
            // first day a close even if it has no bar. `at` only moves forward, so this is one
            // pass.
            while (at < index->bars.size() && index->bars[at].date <= d)
                close = index->bars[at++].close;
            out.days.push_back(d.toJulianDay());
            out.index.push_back(close);
        }

        // Besides the answer to check, this leaves the server warm before the first measurement.
        const HttpResponse answer = serve(out);
        const std::optional<Json> envelope = parseJson(answer.body);
        out.answerBytes = answer.body.size();
        // Only a code of 0 counts as success; a missing code reads as -1 and is reported as a
        // refusal.
        if (!envelope || jsonInteger(*envelope, "code", -1) != 0)
            out.mismatch = QStringLiteral("the server refused: ") + QString::fromUtf8(answer.body.left(200));
        else
            out.mismatch = compare(out, envelope->at("data"));
        if (envelope && envelope->contains("data"))
            for (const Json& r : envelope->at("data"))
                out.trades += int(r["data"].size());
        return out;
    }();
    return f;
}

// Set by the two benchmarks and printed by main() after they ran; 0 means that the benchmark was
// filtered out or skipped.
double g_warmMs = 0, g_coldMs = 0;

void BM_StrategyTestAgainstFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    // A ratio between two runs that did different work would mean nothing, so none is measured.
    if (!f.mismatch.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("the server and the plain run differ: ") + f.mismatch));
        return;
    }
    auto ours = [&] {
        HttpResponse r = serve(f);
        benchmark::DoNotOptimize(r.body);
    };
    auto floor = [&] {
        for (const BarArrays& a : f.arrays) {
            PlainRun r = plainRun(a, f.days, f.index);
            benchmark::DoNotOptimize(r);
        }
    };
    const std::string extra = QStringLiteral("%1 trades agree; %2 KB answer").arg(f.trades).arg(f.answerBytes / 1024).toStdString();
    bench::compareWithFloor(state, {.path = "strategy/test, 10 stocks x 3 years (warm)", .floorName = "plain single-pass run over bar arrays", .goal = 0.5, .extra = extra},
                            3, ours, floor);
    // Reads the last figure in the list, so it must directly follow the comparison above.
    g_warmMs = bench::floorFigures().back().oursMs;
}
BENCHMARK(BM_StrategyTestAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The first request after the server started: the bars generated and their columns computed.
void BM_StrategyTestCold(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<double> ms;
    for (auto _ : state) {
        // Every turn has to clear the cache, because the request fills it again. The clock starts
        // afterwards, so the clearing is not counted.
        devKline().clearCache();
        const auto start = std::chrono::steady_clock::now();
        HttpResponse r = serve(f);
        benchmark::DoNotOptimize(r.body);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took / 1000);
        ms.push_back(took);
    }
    g_coldMs = bench::medianOf(ms);
    // Ten stocks over three years are 30 stock-years: 600 ms would be 20 ms each.
    state.counters["ms_per_stock_year"] = g_coldMs / (kCodes.size() * kYears);
}
BENCHMARK(BM_StrategyTestCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// What the answer costs on the way out, beside the server's work: Brotli at the server's quality.
void BM_AnswerBrotli(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray body = serve(f).body;
    for (auto _ : state) {
        // `size` is the buffer's capacity on the way in and the compressed length on the way out,
        // so it is set anew on each turn.
        std::size_t size = BrotliEncoderMaxCompressedSize(std::size_t(body.size()));
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, std::size_t(body.size()),
                              reinterpret_cast<const uint8_t*>(body.constData()), &size, reinterpret_cast<uint8_t*>(out.data()));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_AnswerBrotli)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the first benchmark runs, since that builds the fixture and its server.
    QCoreApplication app(argc, argv); // the bar generator's calendar and universe
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printFloorTable();
    const double stockYears = double(kCodes.size() * kYears);
    // One of the two is enough to print the line; the other then shows as 0.00.
    if (g_warmMs > 0 || g_coldMs > 0)
        std::printf("server work per stock-year: %.2f ms warm, %.2f ms cold (goal: at most 30 ms)\n", g_warmMs / stockYears,
                    g_coldMs / stockYears);
    return 0;
}
