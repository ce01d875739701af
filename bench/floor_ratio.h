#pragma once
// Each figure of a benchmark beside its floor, both measured in the same run and interleaved
// (ours, then the floor, then the other way round), as medians; the ratio is ours / floor.
// Every program prints the table of its comparisons after its runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace tavo::bench {

struct FloorFigure {
    std::string path;
    std::string floorName;
    double oursMs = 0;
    double floorMs = 0;
    double goal = 0; // the ratio to stay under
    std::string extra;
};

inline std::vector<FloorFigure>& floorFigures()
{
    static std::vector<FloorFigure> figures;
    return figures;
}

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Records one comparison and sets the benchmark's counters; times are in milliseconds.
inline void reportFloor(benchmark::State& state, FloorFigure figure, const std::vector<double>& ours,
                        const std::vector<double>& floor)
{
    figure.oursMs = medianOf(ours);
    figure.floorMs = medianOf(floor);
    state.counters["ours_ms"] = figure.oursMs;
    state.counters["floor_ms"] = figure.floorMs;
    state.counters["ratio"] = figure.floorMs > 0 ? figure.oursMs / figure.floorMs : 0;
    state.counters["goal"] = figure.goal;
    floorFigures().push_back(std::move(figure));
}

// Times `reps` calls of ours and of the floor in every iteration, alternating which goes first;
// the iteration time is ours.
template <class Ours, class Floor>
void compareWithFloor(benchmark::State& state, FloorFigure figure, int reps, Ours&& ours, Floor&& floor)
{
    using Clock = std::chrono::steady_clock;
    auto timeOf = [reps](auto& f) {
        const auto start = Clock::now();
        for (int i = 0; i < reps; ++i)
            f();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / reps;
    };
    std::vector<double> oursMs, floorMs;
    bool floorFirst = false;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (floorFirst) {
            b = timeOf(floor);
            a = timeOf(ours);
        } else {
            a = timeOf(ours);
            b = timeOf(floor);
        }
        floorFirst = !floorFirst;
        state.SetIterationTime(a / 1000.0);
        oursMs.push_back(a);
        floorMs.push_back(b);
    }
    reportFloor(state, std::move(figure), oursMs, floorMs);
}

inline std::string formatMs(double ms)
{
    char buf[32];
    if (ms < 1)
        std::snprintf(buf, sizeof buf, "%.1f us", ms * 1000);
    else
        std::snprintf(buf, sizeof buf, "%.2f ms", ms);
    return buf;
}

// The closing table: path, ours, floor, ratio and whether it meets its goal.
inline void printFloorTable()
{
    if (floorFigures().empty())
        return;
    std::printf("\n%-44s %12s %12s %8s %8s  %s\n", "path", "ours", "floor", "ratio", "goal", "floor is");
    int failed = 0;
    for (const FloorFigure& f : floorFigures()) {
        const double ratio = f.floorMs > 0 ? f.oursMs / f.floorMs : 0;
        const bool ok = ratio <= f.goal;
        failed += ok ? 0 : 1;
        std::printf("%-44s %12s %12s %7.2fx %7.2fx  %s%s%s\n", f.path.c_str(), formatMs(f.oursMs).c_str(),
                    formatMs(f.floorMs).c_str(), ratio, f.goal, f.floorName.c_str(), f.extra.empty() ? "" : "; ",
                    f.extra.c_str());
        if (!ok)
            std::printf("%44s   ^ above its goal\n", "");
    }
    std::printf("%d of %zu within their goals\n", int(floorFigures().size()) - failed, floorFigures().size());
}

// The main of a benchmark program that needs no application object.
inline int runBenchmarksWithFloors(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFloorTable();
    return 0;
}

} // namespace tavo::bench
