// Decoding a large compressed answer (a K-line series of 5000 bars, about 2 MB of JSON, Brotli),
// beside its floor (libbrotli into a buffer of the right size, then a simdjson parse, a new buffer
// and parser for each answer), measured in the same run: the K-line answer of app/day/his as the
// loader reads it (bytes to the bars and candles it shows), and the generic decoding into the JSON
// value the other parsers read; then the parts.
#include "base/json_reader.h"
#include "floor_ratio.h"
#include "net/response_decoding.h"
#include "stocks/kline_bar.h"
#include "tools/devserver/dev_kline.h"

#include <QCoreApplication>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <cmath>
#include <memory>
#include <random>
#include <simdjson.h>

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

QByteArray brotli(const QByteArray& data)
{
    size_t size = BrotliEncoderMaxCompressedSize(size_t(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, size_t(data.size()),
                          reinterpret_cast<const uint8_t*>(data.constData()), &size, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(qsizetype(size));
    return out;
}

struct Fixture {
    QByteArray plain = klineAnswer(5000);
    QByteArray compressed = brotli(plain);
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
        compressed = brotli(plain);
    }
    QByteArray plain;
    QByteArray compressed;
};

const KlineFixture& klineFixture()
{
    static const KlineFixture f;
    return f;
}

// The floor of a compressed answer: what any program must do to read it at all. A new buffer
// and parser for every answer, as any decoder needs them.
void decodeFloor(benchmark::State& state, const QByteArray& in, std::size_t plainSize)
{
    std::unique_ptr<char[]> buffer(new char[plainSize + simdjson::SIMDJSON_PADDING]);
    std::size_t size = plainSize;
    if (BrotliDecoderDecompress(std::size_t(in.size()), reinterpret_cast<const uint8_t*>(in.constData()), &size,
                                reinterpret_cast<uint8_t*>(buffer.get())) != BROTLI_DECODER_RESULT_SUCCESS)
        state.SkipWithError("brotli failed");
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(buffer.get(), size, false).get(root) != simdjson::SUCCESS)
        state.SkipWithError("simdjson failed");
    benchmark::DoNotOptimize(root);
}

// The loader's path: the decoding worker's part (undo Brotli, parse, read the envelope) and the
// parse worker's (the bars and candles), the answer released at the end as the loader releases it.
std::size_t klinePath(benchmark::State& state, const QByteArray& in)
{
    DecodedBody d = decodeResponseData(in, QStringLiteral("br"), ApiExpect::List);
    if (!d.parsedData)
        state.SkipWithError("not read from the document");
    const json::ParsedValue data{std::move(d.parsedData), Json()};
    const auto bars = parseKlineBars(data, KlineParseOptions{});
    if (!bars)
        state.SkipWithError("bars refused");
    return bars ? std::size_t(bars->bars.size()) : 0;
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
    std::size_t bars = 0;
    auto ours = [&] { bars = klinePath(state, f.compressed); };
    auto floor = [&] { decodeFloor(state, f.compressed, std::size_t(f.plain.size())); };
    bench::compareWithFloor(state, {.path = "K-line answer to bars (5000 bars, 3.6 MB JSON)", .floorName = "libbrotli + simdjson parse", .goal = 2.0, .extra = {}}, 1,
                            ours, floor);
    state.counters["json_bytes"] = double(f.plain.size());
    state.counters["br_bytes"] = double(f.compressed.size());
    state.counters["bars"] = double(bars);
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
