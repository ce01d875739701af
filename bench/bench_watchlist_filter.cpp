// One keystroke in the watchlist page's filter field over a 3000-row watchlist: the page's rows
// model filtered by its keyword test (matchesListKeyword: code, name, the traditional name and
// the name's pinyin, the keyword prepared once per keystroke) beside a plain scan of the same rows
// (code and name lower-cased, the name's pinyin and initials, all taken once) that must show the
// same rows.
#include "floor_ratio.h"
#include "plain_keyword_rows.h"
#include "sample_universe.h"

#include "text/name_pinyin.h"
#include "watchlist/ui/watchlist_rows.h"
#include "widgets/selectable_filter_model.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>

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
            plain.push_back(bench::plainKeywordRow(w.code, w.name));
    }
    WatchItemListModel model;
    std::vector<bench::PlainKeywordRow> plain;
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
    // The rows the floor keeps for a keyword.
    auto floorRows = [&](const QString& q) {
        const QString lower = q.toLower();
        std::vector<int> rows;
        for (std::size_t i = 0; i < f.plain.size(); ++i)
            if (bench::plainKeywordMatch(f.plain[i], lower))
                rows.push_back(int(i));
        return rows;
    };
    for (const QString& q : prefixes) {
        f.filter.setQuery(q);
        std::vector<int> shownRows;
        for (int r = 0; r < f.filter.rowCount(); ++r)
            shownRows.push_back(f.filter.sourceRow(r));
        std::sort(shownRows.begin(), shownRows.end());
        if (shownRows != floorRows(q)) {
            state.SkipWithError("the floor keeps other rows than the page");
            return;
        }
    }
    f.filter.setQuery(QString());
    auto floor = [&] {
        for (const QString& q : prefixes)
            benchmark::DoNotOptimize(floorRows(q));
    };
    bench::compareWithFloor(state,
                            {.path = path, .floorName = "plain scan of code, name, pinyin and initials (the same rows)", .goal = 2.5,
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
