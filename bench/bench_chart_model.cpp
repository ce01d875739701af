// Fair-value-gap selection over a long series (run once per new data) and the shared text-layout
// cache's hit path (run many times per frame).
#include "chart_fixtures.h"
#include "charts/fvg_detector.h"
#include "charts/ui/chart_drawing.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace tavo;

namespace {

// Feeds selectFvgZones one prebuilt candle series again and again, and asks layoutText for texts
// it has already laid out, so that neither loop times the making of its input.
void BM_SelectFvgZones(benchmark::State& state)
{
    const CandleList candles = fixtures::sampleCandles(int(state.range(0)));
    size_t zones = 0;
    for (auto _ : state) {
        const FvgZoneVector z = FvgDetector::selectFvgZones(*candles, false);
        zones = z.size();
        benchmark::DoNotOptimize(z.data());
    }
    state.counters["zones"] = double(zones);
}
BENCHMARK(BM_SelectFvgZones)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_TextLayoutCacheHit(benchmark::State& state)
{
    const ChartTextStyle style{12, 0xFF212121};
    QStringList texts;
    for (int i = 0; i < 64; ++i)
        texts << QStringLiteral("%1.%2").arg(10 + i).arg(i % 100, 2, 10, QLatin1Char('0'));
    // Without this pass the first 64 timed calls would include laying the texts out.
    for (const QString& t : texts)
        layoutText(t, style);
    int i = 0;
    for (auto _ : state) {
        // 64 is a power of two, so & 63 wraps the index: 64 gives 0 again.
        auto laid = layoutText(texts[i++ & 63], style);
        benchmark::DoNotOptimize(laid.get());
    }
}
BENCHMARK(BM_TextLayoutCacheHit);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QGuiApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
