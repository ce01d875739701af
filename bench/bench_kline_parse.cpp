// Parsing a 5000-bar answer of app/day/his (about 2 MB of JSON) into bars and candles, beside a
// plain JSON parse of the same bytes and the copy a worker gets, so the cost of each shows as a ratio.
#include "base/json_reader.h"
#include "stocks/kline_bar.h"
#include "tools/devserver/dev_kline.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tavo;

namespace {

struct Fixture {
    Fixture()
    {
        // The composite index has over twenty years of generated day bars.
        Json list = dev::devKline().bars(QStringLiteral("000001.SH"), QDate(2026, 12, 15), 5000, {}, {}, {}, false);
        bytes = json::dumpBytes(list);
        tree = *json::parse(bytes);
    }
    QByteArray bytes;
    Json tree;
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

void BM_PlainJsonParse(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        auto v = json::parse(f.bytes);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * f.bytes.size());
    state.counters["bars"] = double(f.tree.size());
}

void BM_ParseKlineBars(benchmark::State& state)
{
    const Fixture& f = fixture();
    const KlineParseOptions options;
    for (auto _ : state) {
        auto r = parseKlineBars(f.tree, options);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * f.bytes.size());
}

// What handing the list to a worker would cost the UI thread as a copy (the loader moves it instead).
void BM_CopyTreeForWorker(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        Json copy = f.tree;
        benchmark::DoNotOptimize(copy);
    }
}

} // namespace

BENCHMARK(BM_PlainJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseKlineBars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTreeForWorker)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
