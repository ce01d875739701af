// Search as you type over the full stock universe: from a key press in the stock search dialog
// to its painted result list (the 100 ms debounce wait itself not counted). Uses the shared
// A-share listing beside the checkout when present, generated names otherwise.
#include "sample_universe.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_library_updater.h"
#include "stocks/stock_pinyin_batch.h"
#include "stocks/ui/stock_search_dialog.h"
#include "stocks/ui/stock_search_result_list.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

using namespace tavo;

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<StockLibraryUpdater> updater;
    std::unique_ptr<QMainWindow> window;
    StockSearchDialog* dialog = nullptr;

    Fixture()
    {
        Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(dir.path()));
        StockDataService::instance().replaceAllStocks(computeStockPinyinBatch(bench::sampleUniverse(6000)));
        // The library is filled: the updater only asks for the version, which fails here.
        updater = std::make_unique<StockLibraryUpdater>(
            [](const ApiGetRequest&, QObject*, ApiGetSuccess, ApiGetFailure onError) { ApiError e;
                e.code = -104;
                onError(e); });
        window = std::make_unique<QMainWindow>();
        window->resize(900, 700);
        window->show();
        dialog = new StockSearchDialog(window.get(), updater.get());
        dialog->present();
        bool ready = false;
        updater->ensureUpToDate(nullptr, [&ready](const DbStatus&) { ready = true; });
        while (!ready)
            QCoreApplication::processEvents();
    }
};

// One keystroke: the key reaches the field, the search runs (as when the debounce fires) and the
// result list is painted.
void keystroke(Fixture& f, const QString& text)
{
    QLineEdit* field = f.dialog->field();
    field->clear();
    f.dialog->onQueryChanged(QString(), true);
    field->setText(text.left(text.size() - 1));
    const QChar last = text.back();
    const int key = last.unicode() < 128 ? last.toUpper().unicode() : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(last));
    QCoreApplication::sendEvent(field, &press);
    f.dialog->onQueryChanged(field->text(), true);
    f.dialog->resultList()->repaint();
}

// Made on first use, released in main while the application object still exists (its widgets
// and the database must not outlive it).
std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

void BM_KeystrokeToPaintedList(benchmark::State& state, const char* query)
{
    auto& slot = fixtureSlot();
    if (!slot)
        slot = std::make_unique<Fixture>();
    Fixture& fixture = *slot;
    const QString q = QString::fromUtf8(query);
    keystroke(fixture, q);
    if (fixture.dialog->results().isEmpty() || fixture.dialog->field()->text() != q) {
        state.SkipWithError("the keystroke did not search");
        return;
    }
    for (auto _ : state)
        keystroke(fixture, q);
    state.counters["results"] = double(fixture.dialog->results().size());
}
BENCHMARK_CAPTURE(BM_KeystrokeToPaintedList, code_600, "600")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeToPaintedList, name_yinhang, "银行")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeToPaintedList, initials_zgyh, "zgyh")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeToPaintedList, pinyin_chongqing, "chongqing")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtureSlot().reset();
    return 0;
}
