// A screening answer of 5000 hits: ScreeningResult::fromJson beside a plain parse of the same
// bytes, and one keystroke of a result list's keyword search (matchesListKeyword over every
// row: code, name, traditional name, pinyin) beside a plain contains scan of the same rows.
#include "floor_ratio.h"
#include "sample_universe.h"

#include "base/json_reader.h"
#include "screening/screening_result.h"
#include "text/list_keyword.h"
#include "text/name_pinyin.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

using namespace tavo;

namespace {

constexpr int kHits = 5000;

struct Fixture {
    Fixture()
    {
        const QList<StockCode> rows = bench::sampleUniverse(kHits);
        std::mt19937 rng(7);
        const auto real = [&rng](double lo, double hi) {
            return std::round((lo + double(rng() % 10000) / 10000.0 * (hi - lo)) * 100.0) / 100.0;
        };
        Json list = Json::array();
        for (int i = 0; i < kHits; ++i) {
            const StockCode& s = rows[i];
            Json hit = Json::object();
            hit["code"] = s.code.toStdString();
            hit["name"] = s.name.toStdString();
            hit["industry"] = s.industry.value_or(QStringLiteral("其他")).toStdString();
            hit["mcap"] = real(20, 3000);
            hit["j"] = real(-15, 110);
            hit["hflsCount"] = int(rng() % 6);
            hit["dvc"] = int(rng() % 8);
            hit["score"] = int(rng() % 100);
            hit["tags"] = int(rng() % 8192);
            hit["weekTags"] = int(rng() % 8192);
            hit["monthTags"] = int(rng() % 8192);
            hit["inc"] = real(-10, 10);
            hit["latestInc"] = real(-10, 10);
            list.push_back(std::move(hit));
        }
        const Json data{{"date", "2025-12-12"}, {"list", std::move(list)}, {"total", kHits}, {"originalTotal", kHits + 17}};
        bytes = json::dumpBytes(data);
        tree = *json::parse(bytes);
        result = *ScreeningResult::fromJson(tree);
        for (const ScreeningHit& h : result.list) {
            const NamePinyin p = pinyinOfName(h.name);
            plain.push_back({h.code.toLower(), h.name.toLower(), p.full, p.initials});
        }
    }
    QByteArray bytes;
    Json tree;
    ScreeningResult result;
    struct Row {
        QString code, name, pinyin, initials;
    };
    std::vector<Row> plain;
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

void BM_FromJsonAgainstParse(benchmark::State& state)
{
    const Fixture& f = fixture();
    auto ours = [&] {
        auto r = ScreeningResult::fromJson(f.tree);
        if (!r || r->list.size() != kHits)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(r);
    };
    auto floor = [&] {
        auto v = json::parse(f.bytes);
        benchmark::DoNotOptimize(v);
    };
    bench::compareWithFloor(state, {.path = "ScreeningResult::fromJson (5000 hits)", .floorName = "json::parse of the same bytes",
                                    .goal = 2.0, .extra = std::to_string(f.bytes.size() / 1024) + " KiB"},
                            3, ours, floor);
}
BENCHMARK(BM_FromJsonAgainstParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The whole read a page pays after the answer arrives as text: the parse and the records.
void BM_BytesToHitsAgainstParse(benchmark::State& state)
{
    const Fixture& f = fixture();
    auto ours = [&] {
        auto v = json::parse(f.bytes);
        auto r = ScreeningResult::fromJson(*v);
        benchmark::DoNotOptimize(r);
    };
    auto floor = [&] {
        auto v = json::parse(f.bytes);
        benchmark::DoNotOptimize(v);
    };
    bench::compareWithFloor(state, {.path = "bytes to 5000 hits (parse + fromJson)", .floorName = "json::parse of the same bytes",
                                    .goal = 2.0, .extra = {}},
                            3, ours, floor);
}
BENCHMARK(BM_BytesToHitsAgainstParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_KeywordKeystroke(benchmark::State& state, const char* keyword, const char* path)
{
    const Fixture& f = fixture();
    const QString text = QString::fromUtf8(keyword);
    int found = 0;
    auto ours = [&] {
        const ListKeyword k(text);
        int n = 0;
        for (const ScreeningHit& h : f.result.list)
            n += k.matches(h.code, h.name) ? 1 : 0;
        found = n;
        benchmark::DoNotOptimize(n);
    };
    const QString lower = text.toLower();
    auto floor = [&] {
        int n = 0;
        for (const Fixture::Row& r : f.plain)
            n += (r.code.contains(lower) || r.name.contains(lower) || r.initials.contains(lower) || r.pinyin.contains(lower))
                     ? 1
                     : 0;
        benchmark::DoNotOptimize(n);
    };
    bench::compareWithFloor(state, {.path = path, .floorName = "plain contains scan of the same rows", .goal = 3.0, .extra = {}},
                            10, ours, floor);
    state.counters["matches"] = found;
}
BENCHMARK_CAPTURE(BM_KeywordKeystroke, code_60, "60", "list keystroke \"60\" (5000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_KeywordKeystroke, name_yinhang, "银行", "list keystroke \"银行\" (5000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_KeywordKeystroke, initials_zgyh, "zgyh", "list keystroke \"zgyh\" (5000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    fixture(); // the answer, and the pinyin cache as a list holds it after its first keystroke
    std::printf("hits: %d, answer %lld bytes, pinyin cache %d names\n", kHits, static_cast<long long>(fixture().bytes.size()),
                NamePinyinCache::size());
    return bench::runBenchmarksWithFloors(argc, argv);
}
