// One search keystroke over the full stock universe beside its floor (a plain in-memory scan of
// the same records with the same four tests), and the library update's pinyin computation and
// save. Uses the shared A-share listing beside the checkout when present, generated names otherwise.
#include "sample_universe.h"
#include "floor_ratio.h"
#include "store/local_database.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "text/search_text_normalizer.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_library_updater.h"
#include "stocks/stock_pinyin_batch.h"
#include "stocks/stock_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

using namespace tavo;

namespace {

// The floor: the records in a plain list, each tested against the query, the first 80 kept.
struct PlainRecord {
    QString code, name, pinyin, initials;
};

std::vector<PlainRecord>& plainRecords()
{
    static std::vector<PlainRecord> records;
    return records;
}

int plainScan(const QString& lower, const QString& key)
{
    int found = 0;
    for (const PlainRecord& r : plainRecords()) {
        if (r.code.startsWith(lower) || r.name.contains(lower) || r.pinyin.startsWith(key) || r.initials.contains(key)) {
            if (++found == 80)
                break;
        }
    }
    return found;
}

void BM_SearchKeystroke(benchmark::State& state, const char* query, const char* path, double goal)
{
    const QString q = QString::fromUtf8(query);
    const QString lower = q.toLower();
    int found = 0;
    auto ours = [&] {
        const auto r = StockLibraryUpdater::searchFilledLibrary(q);
        found = int(r.value().size());
        benchmark::DoNotOptimize(found);
    };
    auto floor = [&] { benchmark::DoNotOptimize(plainScan(lower, lower)); };
    bench::compareWithFloor(state, {.path = path, .floorName = "in-memory scan of the same records", .goal = goal, .extra = {}}, 20,
                            ours, floor);
    state.counters["results"] = found;
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, code_prefix_6005, "6005", "search keystroke, code prefix \"6005\"", 3.0)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_SearchKeystroke, name_fragment_yinhang, "银行", "search keystroke, name \"银行\"", 3.0)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_SearchKeystroke, pinyin_initials_zgyh, "zgyh", "search keystroke, initials \"zgyh\"", 3.0)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_SearchKeystroke, full_pinyin_chongqing, "chongqing", "search keystroke, pinyin \"chongqing\"", 3.0)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

void BM_PinyinBatch6000(benchmark::State& state)
{
    const QList<StockCode> rows = bench::sampleUniverse(6000).mid(0, 6000);
    for (auto _ : state) {
        const auto out = computeStockPinyinBatch(rows);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_PinyinBatch6000)->Unit(benchmark::kMillisecond);

// The save of a full download: delete every record and insert 6000, in one transaction.
void BM_ReplaceAll6000(benchmark::State& state)
{
    const QList<StockCode> rows = computeStockPinyinBatch(bench::sampleUniverse(6000).mid(0, 6000));
    for (auto _ : state) {
        const DbStatus s = StockDataService::instance().replaceAllStocks(rows);
        if (!s.ok())
            state.SkipWithError(s.error().toUtf8().constData());
    }
}
BENCHMARK(BM_ReplaceAll6000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(dir.path()));
    const QList<StockCode> rows = computeStockPinyinBatch(bench::sampleUniverse(6000));
    if (!StockDataService::instance().replaceAllStocks(rows).ok())
        return 1;
    std::printf("universe: %lld records\n", static_cast<long long>(StockDataService::instance().stockCount().value()));
    for (const StockCode& r : rows)
        plainRecords().push_back({r.code, r.name.toLower(), r.pinyin, r.pinyinShort});
    // The first search reads the universe into memory; keystrokes come after it.
    StockLibraryUpdater::searchFilledLibrary(QStringLiteral("0"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printFloorTable();
    LocalDatabase::closeForTests();
    return 0;
}
