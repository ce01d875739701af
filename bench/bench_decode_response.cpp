// Decoding a large compressed answer (a K-line series of 5000 bars, about 2 MB of JSON, Brotli),
// beside its floor (libbrotli into a buffer of the right size, then a simdjson parse, a new buffer
// and parser for each answer), measured in the same run: the K-line answer of app/day/his as the
// loader reads it (bytes to the bars and candles it shows), and the generic decoding into the JSON
// value the other parsers read; then the parts.
#include "base/json_reader.h"
#include "brotli_floor.h"
#include "floor_ratio.h"
#include "net/response_decoding.h"
#include "stocks/kline_bar.h"
#include "tools/devserver/dev_kline.h"

#include <QCoreApplication>
#include <QtConcurrent>
#include <bit>
#include <ctime>
#include <unordered_map>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

using namespace tavo;

namespace {
QByteArray klineAnswer(int bars)
{
    std::mt19937 rng(42);
    std::normal_distribution<double> step(0.0, 0.018);
    double close = 12.5;
    QByteArray out;
    out.reserve(bars * 420);
    out += R"({"code":0,"msg":"success","data":{"code":"600519","name":"贵州茅台","klt":"101","list":[)";
    for (int i = 0; i < bars; ++i) {
        const double open = close;
        close = std::max(1.0, close * (1.0 + step(rng)));
        const double high = std::max(open, close) * 1.01, low = std::min(open, close) * 0.99;
        const int y = 2005 + i / 250, d = i % 250;
        char bar[768];
        std::snprintf(bar, sizeof bar,
                      R"(%s{"code":"600519","name":"贵州茅台","d":"%04d-%02d-%02d","o":%.2f,"h":%.2f,"l":%.2f,"c":%.2f,"v":%d,"a":%.1f,"tr":%.3f,"amp":%.2f,"chg":%.2f,)"
                      R"("ind":{"ma5":%.3f,"ma10":%.3f,"ma20":%.3f,"ma30":%.3f,"ma60":%.3f,"vma5":%d,"vma10":%d,"dif":%.4f,"dea":%.4f,"macd":%.4f,"k":%.2f,"d":%.2f,"j":%.2f,)"
                      R"("rsi":%.2f,"zxs":%.3f,"zxl":%.3f,"brick":%.3f,"tags":%d}})",
                      i ? "," : "", y, 1 + d / 21, 1 + d % 28, open, high, low, close, int(rng() % 900000 + 1000),
                      close * 1e6, (rng() % 1000) / 100.0, (high - low) / open * 100, (close - open) / open * 100, close * 0.99, close * 0.98, close * 0.97, close * 0.96, close * 0.95,
                      int(rng() % 900000), int(rng() % 900000), step(rng), step(rng),
                      step(rng), double(rng() % 100), double(rng() % 100), double(rng() % 100), double(rng() % 100),
                      close * 1.01, close * 0.95, step(rng) * 10, int(rng() % 4096));
        out += bar;
    }
    out += "]}}";
    return out;
}

struct Fixture {
    QByteArray plain = klineAnswer(5000);
    QByteArray compressed = bench::brotliCompressed(plain);
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

// The development server's answer of app/day/his for 5000 day bars of the composite index, in
// its envelope, as the server sends it (Brotli).
struct KlineFixture {
    KlineFixture()
    {
        Json body = Json::object();
        body["code"] = 0;
        body["msg"] = "success";
        body["data"] = dev::devKline().bars(QStringLiteral("000001.SH"), QDate(2026, 12, 15), 5000, {}, {}, {}, false);
        body["success"] = true;
        plain = json::dumpBytes(body);
        compressed = bench::brotliCompressed(plain);
    }
    QByteArray plain;
    QByteArray compressed;
};

const KlineFixture& klineFixture()
{
    static const KlineFixture f;
    return f;
}

// The floor of a compressed answer, as any decoder must read it.
void decodeFloor(benchmark::State& state, const QByteArray& in, std::size_t plainSize)
{
    bench::FloorDocument doc;
    bench::parseBrotliFloor(in, plainSize, doc);
    if (!doc.ok)
        state.SkipWithError("brotli or simdjson failed");
    benchmark::DoNotOptimize(doc.root);
}

// The floor's bars: the plain loop over the document's bar objects, each key matched to its
// field, the candles made beside them (the loader's copy of a bar's fields into its candle). A
// local midnight is asked of the C library once a month, the days after it counted on.
struct FloorIndicatorField {
    std::string_view key;
    double BarIndicators::*real = nullptr;
    int BarIndicators::*integer = nullptr;
};

const std::unordered_map<std::string_view, FloorIndicatorField>& floorIndicatorFields()
{
    using B = BarIndicators;
    static const std::unordered_map<std::string_view, FloorIndicatorField> fields = [] {
        std::unordered_map<std::string_view, FloorIndicatorField> m;
        const std::pair<std::string_view, double B::*> reals[] = {
            {"inc", &B::change}, {"vi", &B::volumePercent}, {"dif", &B::dif}, {"dea", &B::dea}, {"mcd", &B::macd},
            {"r1", &B::rsi}, {"k", &B::k}, {"d", &B::d}, {"j", &B::j}, {"zl", &B::zl}, {"zxl", &B::zxLong},
            {"zxs", &B::zxShort}, {"zsp", &B::zxShortPercent}, {"zlp", &B::zxLongPercent}, {"zsa", &B::zxShortAux},
            {"zla", &B::zxLongAux}, {"yvr", &B::ydRatio}, {"jl", &B::jl}, {"zxt", &B::brick}, {"zth", &B::zth},
            {"amvp", &B::amvPercent}, {"amvp2", &B::amvPercent2}, {"m5", &B::ma5}, {"m10", &B::ma10}, {"m20", &B::ma20},
            {"m30", &B::ma30}, {"m60", &B::ma60}, {"m90", &B::ma90}, {"m120", &B::ma120}, {"m250", &B::ma250}};
        const std::pair<std::string_view, int B::*> integers[] = {
            {"zsh", &B::zxShortHit}, {"zlh", &B::zxLongHit}, {"dvc", &B::doubleVolumeCount}, {"yds", &B::yd},
            {"dzh", &B::singleNeedle}, {"tag", &B::tagMask}, {"jsd", &B::jsd}, {"vl", &B::volumeLevel},
            {"zxh", &B::brickTurn}, {"amvh", &B::amvHit}, {"fvd", &B::fvd}};
        for (const auto& [key, member] : reals)
            m.emplace(key, FloorIndicatorField{key, member, nullptr});
        for (const auto& [key, member] : integers)
            m.emplace(key, FloorIndicatorField{key, nullptr, member});
        m.emplace("dvh", FloorIndicatorField{"dvh", nullptr, nullptr});
        return m;
    }();
    return fields;
}

double floorReal(simdjson::dom::element v)
{
    switch (v.type()) {
    case simdjson::dom::element_type::INT64: return double(std::int64_t(v));
    case simdjson::dom::element_type::UINT64: return double(std::uint64_t(v));
    default: return double(v);
    }
}

std::int64_t floorInteger(simdjson::dom::element v)
{
    return v.type() == simdjson::dom::element_type::DOUBLE ? std::int64_t(std::trunc(double(v))) : std::int64_t(v);
}

QString floorText(simdjson::dom::element v)
{
    const std::string_view t(v);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

struct FloorMidnights {
    int year = 0, month = 0;
    std::int64_t firstOfMonthMs = 0;
    std::int64_t of(std::string_view d)
    {
        const auto digits = [&](int at, int n) {
            int v = 0;
            for (int i = 0; i < n; ++i)
                v = v * 10 + (d[std::size_t(at + i)] - '0');
            return v;
        };
        const int y = digits(0, 4), m = digits(5, 2), day = digits(8, 2);
        if (y != year || m != month) {
            std::tm tm{};
            tm.tm_year = y - 1900;
            tm.tm_mon = m - 1;
            tm.tm_mday = 1;
            tm.tm_isdst = -1;
            firstOfMonthMs = std::int64_t(std::mktime(&tm)) * 1000;
            year = y;
            month = m;
        }
        return firstOfMonthMs + std::int64_t(day - 1) * 86400000;
    }
};

KlineParseResult floorBars(simdjson::dom::element list)
{
    const auto& fields = floorIndicatorFields();
    KlineParseResult out;
    FloorMidnights midnights;
    const simdjson::dom::array bars(list);
    out.bars.reserve(qsizetype(bars.size()));
    out.candles.reserve(qsizetype(bars.size()));
    for (simdjson::dom::element item : bars) {
        KlineBar bar;
        std::int64_t time = 0;
        for (simdjson::dom::key_value_pair kv : simdjson::dom::object(item)) {
            const std::string_view k = kv.key;
            if (k == "c") bar.code = floorText(kv.value);
            else if (k == "n") bar.name = floorText(kv.value);
            else if (k == "d") { bar.date = floorText(kv.value); time = midnights.of(std::string_view(kv.value)); }
            else if (k == "o") bar.open = floorReal(kv.value);
            else if (k == "h") bar.high = floorReal(kv.value);
            else if (k == "l") bar.low = floorReal(kv.value);
            else if (k == "cl") bar.close = floorReal(kv.value);
            else if (k == "v") bar.volume = floorInteger(kv.value);
            else if (k == "tun") bar.turnover = floorReal(kv.value);
            else if (k == "mc") bar.marketCap = floorReal(kv.value);
            else if (k == "ts") bar.timestamp = floorInteger(kv.value);
            else if (k == "ti") {
                BarIndicators& t = bar.indicators;
                for (simdjson::dom::key_value_pair f : simdjson::dom::object(kv.value)) {
                    const auto at = fields.find(f.key);
                    if (at == fields.end() || f.value.is_null())
                        continue;
                    if (at->second.real)
                        t.*(at->second.real) = floorReal(f.value);
                    else if (at->second.integer)
                        t.*(at->second.integer) = int(floorInteger(f.value));
                    else if (const std::int64_t history = floorInteger(f.value))
                        t.doubleVolumeCount = std::popcount(std::uint64_t(history) & ((std::uint64_t(1) << 30) - 1));
                }
                if (t.singleNeedle == 1)
                    t.tagMask |= 4096; // the washout tag
            }
        }
        if (bar.timestamp && *bar.timestamp != 0)
            time = *bar.timestamp;
        out.candles.push_back(makeCandle(candleFromBar(bar, time)));
        out.bars.append(std::move(bar));
    }
    return out;
}

// The candles agree where the bars do not settle it: the time, and the fields copied from the bar.
bool sameCandles(const CandleVector& a, const CandleVector& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const CandleData& x = *a[i];
        const CandleData& y = *b[i];
        if (x.time != y.time || x.date != y.date || x.open != y.open || x.high != y.high || x.low != y.low || x.close != y.close
            || x.volume != y.volume || x.tag != y.tag || x.turnover != y.turnover || x.m5 != y.m5 || x.m250 != y.m250 || x.fvd != y.fvd)
            return false;
    }
    return true;
}

// The K-line floor: the compressed answer read by libbrotli and simdjson, its bars built plainly.
KlineParseResult klineFloor(benchmark::State& state, const QByteArray& in, std::size_t plainSize)
{
    bench::FloorDocument doc;
    bench::parseBrotliFloor(in, plainSize, doc);
    if (!doc.ok) {
        state.SkipWithError("brotli or simdjson failed");
        return {};
    }
    return floorBars(doc.root["data"].value_unsafe());
}

// The loader's path: the decoding worker's part (undo Brotli, parse, read the envelope) and the
// parse worker's (the bars and candles), the answer released at the end as the loader releases it.
KlineParseResult klinePath(benchmark::State& state, const QByteArray& in)
{
    DecodedBody d = decodeResponseData(in, QStringLiteral("br"), ApiExpect::List);
    if (!d.parsedData)
        state.SkipWithError("not read from the document");
    const json::ParsedValue data{std::move(d.parsedData), Json()};
    const auto bars = parseKlineBars(data, KlineParseOptions{});
    if (!bars)
        state.SkipWithError("bars refused");
    return bars ? std::move(*bars) : KlineParseResult{};
}

void report(benchmark::State& state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * fixture().plain.size());
    state.counters["json_bytes"] = double(fixture().plain.size());
    state.counters["br_bytes"] = double(fixture().compressed.size());
}
} // namespace

static void BM_DecodeResponseBytes(benchmark::State& state)
{
    const QByteArray& in = fixture().compressed;
    const QString encoding = QStringLiteral("br");
    for (auto _ : state) {
        DecodedBody d = decodeResponseBytes(in, encoding);
        if (!d.ok())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(d);
    }
    report(state);
}
BENCHMARK(BM_DecodeResponseBytes)->Unit(benchmark::kMillisecond);

// The same through a worker thread, with the copies in and out, as the client runs it.
static void BM_DecodeInWorker(benchmark::State& state)
{
    const QByteArray& in = fixture().compressed;
    const QString encoding = QStringLiteral("br");
    for (auto _ : state) {
        DecodedBody d = QtConcurrent::run([in, encoding]() { return decodeResponseBytes(in, encoding); }).takeResult();
        benchmark::DoNotOptimize(d);
    }
    report(state);
}
BENCHMARK(BM_DecodeInWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// The K-line answer as the loader reads it, bytes to bars, against the floor on the same bytes.
static void BM_KlineAnswerAgainstFloor(benchmark::State& state)
{
    const KlineFixture& f = klineFixture();
    const std::size_t plainSize = std::size_t(f.plain.size());
    const KlineParseResult expected = klinePath(state, f.compressed);
    const KlineParseResult plain = klineFloor(state, f.compressed, plainSize);
    if (expected.bars.isEmpty() || !(plain.bars == expected.bars) || !sameCandles(plain.candles, expected.candles)) {
        state.SkipWithError("the floor's bars or candles differ from the loader's");
        return;
    }
    auto ours = [&] { benchmark::DoNotOptimize(klinePath(state, f.compressed)); };
    auto floor = [&] { benchmark::DoNotOptimize(klineFloor(state, f.compressed, plainSize)); };
    bench::compareWithFloor(state, {.path = "K-line answer to bars (5000 bars, 3.6 MB JSON)",
                                    .floorName = "libbrotli + simdjson + the bars and candles read plainly", .goal = 1.2,
                                    .extra = "the same bars and candles"},
                            1, ours, floor);
    state.counters["json_bytes"] = double(f.plain.size());
    state.counters["br_bytes"] = double(f.compressed.size());
    state.counters["bars"] = double(expected.bars.size());
}
BENCHMARK(BM_KlineAnswerAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Any answer into the JSON value the parsers read, against the floor on the same bytes.
static void BM_DecodeAgainstFloor(benchmark::State& state)
{
    const QByteArray& in = fixture().compressed;
    const std::size_t plainSize = std::size_t(fixture().plain.size());
    const QString encoding = QStringLiteral("br");
    auto ours = [&] {
        DecodedBody d = decodeResponseBytes(in, encoding);
        if (!d.ok())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(d);
    };
    auto floor = [&] { decodeFloor(state, in, plainSize); };
    bench::compareWithFloor(state, {.path = "decode a 2 MB brotli JSON answer (5000 bars)", .floorName = "libbrotli + simdjson parse", .goal = 2.0, .extra = {}}, 1,
                            ours, floor);
    state.counters["json_bytes"] = double(fixture().plain.size());
}
BENCHMARK(BM_DecodeAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The K-line path's parts: the decoding worker's, and the bars from the document or from the
// JSON value (the way an answer goes when the document does not settle it).
static void BM_KlineDecodeToDocument(benchmark::State& state)
{
    const QByteArray& in = klineFixture().compressed;
    for (auto _ : state) {
        DecodedBody d = decodeResponseData(in, QStringLiteral("br"), ApiExpect::List);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_KlineDecodeToDocument)->Unit(benchmark::kMillisecond);

static void BM_KlineBarsFromDocument(benchmark::State& state)
{
    DecodedBody d = decodeResponseData(klineFixture().compressed, QStringLiteral("br"), ApiExpect::List);
    const json::ParsedValue data{std::move(d.parsedData), Json()};
    for (auto _ : state) {
        auto bars = parseKlineBars(data, KlineParseOptions{});
        benchmark::DoNotOptimize(bars);
    }
}
BENCHMARK(BM_KlineBarsFromDocument)->Unit(benchmark::kMillisecond);

static void BM_KlineBarsFromJsonValue(benchmark::State& state)
{
    const Json body = *json::parse(klineFixture().plain);
    for (auto _ : state) {
        auto bars = parseKlineBars(body["data"], KlineParseOptions{});
        benchmark::DoNotOptimize(bars);
    }
}
BENCHMARK(BM_KlineBarsFromJsonValue)->Unit(benchmark::kMillisecond);

static void BM_BrotliOnly(benchmark::State& state)
{
    const QByteArray& in = fixture().compressed;
    for (auto _ : state) {
        auto out = brotliDecompress(in, nullptr);
        benchmark::DoNotOptimize(out);
    }
    report(state);
}
BENCHMARK(BM_BrotliOnly)->Unit(benchmark::kMillisecond);

// libbrotli alone, into a new buffer of the right size: what our Brotli step is compared with.
static void BM_BrotliOneShot(benchmark::State& state)
{
    const QByteArray& in = fixture().compressed;
    const std::size_t plainSize = std::size_t(fixture().plain.size());
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer(new char[plainSize]);
        std::size_t size = plainSize;
        BrotliDecoderDecompress(std::size_t(in.size()), reinterpret_cast<const uint8_t*>(in.constData()), &size,
                                reinterpret_cast<uint8_t*>(buffer.get()));
        benchmark::DoNotOptimize(buffer);
    }
    report(state);
}
BENCHMARK(BM_BrotliOneShot)->Unit(benchmark::kMillisecond);

static void BM_JsonParseOnly(benchmark::State& state)
{
    const QByteArray& in = fixture().plain;
    for (auto _ : state) {
        Json v = Json::parse(in.constBegin(), in.constEnd());
        benchmark::DoNotOptimize(v);
    }
    report(state);
}
BENCHMARK(BM_JsonParseOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the bar generator's calendar and universe
    return bench::runBenchmarksWithFloors(argc, argv);
}
