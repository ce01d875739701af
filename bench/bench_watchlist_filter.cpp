// One keystroke in the watchlist page's filter field over a 3000-row watchlist: the page's rows
// model filtered by its keyword test (matchesListKeyword: code, name, the traditional name and
// the name's pinyin, the keyword prepared once per keystroke) beside a plain substring filter of
// the same rows (code and name, case-insensitive).
#include "floor_ratio.h"
#include "sample_universe.h"

#include "text/name_pinyin.h"
#include "watchlist/ui/watchlist_rows.h"
#include "widgets/selectable_filter_model.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tavo;

namespace {

constexpr int kRows = 3000;

struct Fixture {
    Fixture()
    {
        const QList<StockCode> universe = bench::sampleUniverse(kRows);
        QList<WatchItem> items;
        for (int i = 0; i < kRows; ++i) {
            WatchItem w;
            w.code = universe[i].code;
            w.name = universe[i].name;
            w.industry = universe[i].industry.value_or(QString());
            w.created = QStringLiteral("2025-03-07");
            w.mcap = 100 + i;
            items.append(w);
        }
        model.setItems(items);
        filter.setSourceModel(&model);
        auto rowFilter = std::make_shared<WatchlistRowFilter>();
        filter.setFilter([this, rowFilter](const QModelIndex& source, const QString& query) {
            const WatchItem* item = model.item(source.row());
            return item && (*rowFilter)(*item, query);
        });
        // The pinyin cache as a list holds it after its first keystroke.
        for (const WatchItem& w : items)
            pinyinOfName(w.name);
    }
    WatchItemListModel model;
    SelectableFilterModel filter;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Each keystroke of a word as typed, from an empty field.
void BM_Keystroke(benchmark::State& state, const char* word, const char* path)
{
    Fixture& f = fixture();
    const QString typed = QString::fromUtf8(word);
    QStringList prefixes;
    for (int i = 1; i <= typed.size(); ++i)
        prefixes << typed.left(i);
    int shown = 0;
    auto ours = [&] {
        for (const QString& q : prefixes) {
            f.filter.setQuery(q);
            shown = f.filter.rowCount();
        }
        f.filter.setQuery(QString());
    };
    const QList<WatchItem>& items = f.model.items();
    auto floor = [&] {
        for (const QString& q : prefixes) {
            int n = 0;
            for (const WatchItem& w : items)
                n += (w.code.contains(q, Qt::CaseInsensitive) || w.name.contains(q, Qt::CaseInsensitive)) ? 1 : 0;
            benchmark::DoNotOptimize(n);
        }
    };
    bench::compareWithFloor(state,
                            {.path = path, .floorName = "plain substring filter of code and name", .goal = 3.0,
                             .extra = std::to_string(prefixes.size()) + " keystrokes"},
                            5, ours, floor);
    state.counters["shown"] = shown;
}

BENCHMARK_CAPTURE(BM_Keystroke, code_600, "600", "watchlist filter \"600\" (3000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_Keystroke, name_yinhang, "银行", "watchlist filter \"银行\" (3000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_Keystroke, initials_payh, "payh", "watchlist filter \"payh\" (3000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    fixture();
    return bench::runBenchmarksWithFloors(argc, argv);
}
