// The my-strategies panel with 500 strategies, offscreen, beside floors measured in the same run:
// the answer of strategy/list taken into the panel (records read, each row's summary and display
// texts, the list filtered and the panel's state shown) against reading the same records alone,
// and a filter keystroke against a plain scan of the names. A real load from the development
// server (HTTP, decoding, the same steps) and the frame after a keystroke are figures without a
// floor. The server runs in this process on a free port.
#include "dev_session.h"
#include "floor_ratio.h"
#include "store/local_database.h"
#include "strategy/model/strategy_record.h"
#include "strategy/my_strategies_panel_state.h"
#include "strategy/ui/my_strategies_panel.h"
#include "widgets/ui/selectable_list.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tavo;

namespace {

constexpr int kStrategies = 500;

struct Fixture {
    std::unique_ptr<dev::DevServer> server;
    Json answer = Json::array(); // strategy/list's data as the client receives it
    std::unique_ptr<MyStrategiesPanel> panel;
    QStringList names;            // the floor of the filter: the names as a plain list
    QImage frame;

    QWidget* viewport() const { return panel->list()->rowsView()->viewport(); }
    bool waitLoaded() const
    {
        QElapsedTimer t;
        t.start();
        while (panel->state()->loading() && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return !panel->state()->loading();
    }
    void paint() { viewport()->render(&frame); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

QList<StrategyRecord> readRecords(const Json& answer)
{
    QList<StrategyRecord> out;
    out.reserve(qsizetype(answer.size()));
    for (const Json& e : answer)
        out.append(StrategyRecord::fromMap(e));
    return out;
}

bool setUp()
{
    Fixture& f = fixture();
    f.server = bench::demoDevServer([&f](dev::DevServer& server, qint64 demo) {
        if (!server.strategies().seed(demo, QStringLiteral("many")))
            return false;
        for (const Json& r : server.strategies().list(demo, true))
            f.answer.push_back(r);
        return true;
    });
    if (!f.server)
        return false;

    f.panel = std::make_unique<MyStrategiesPanel>(MyStrategiesPanelConfig{});
    f.panel->resize(300, 900);
    f.panel->show();
    if (!f.waitLoaded() || f.panel->state()->strategies().size() != kStrategies)
        return false;
    for (const StrategyRecord& r : readRecords(f.answer))
        f.names << r.name;
    f.frame = QImage(f.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    return true;
}

void BM_LoadIntoPanel(benchmark::State& state)
{
    Fixture& f = fixture();
    MyStrategiesPanelState* s = f.panel->state();
    f.panel->list()->filterField()->clear();
    auto ours = [&] {
        s->finishLoad(s->requestSeq(), readRecords(f.answer));
        benchmark::DoNotOptimize(f.panel->list()->rowCount());
    };
    auto floor = [&] {
        const QList<StrategyRecord> records = readRecords(f.answer);
        benchmark::DoNotOptimize(records.size());
    };
    bench::compareWithFloor(state,
                            {.path = "500 strategies into the panel", .floorName = "StrategyRecord::fromMap of the same answer",
                             .goal = 2.0, .extra = {}},
                            5, ours, floor);
    state.counters["rows"] = f.panel->list()->rowCount();
}
BENCHMARK(BM_LoadIntoPanel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Filtering every row again for one key typed or erased, as the list's field runs it.
void BM_FilterKeystroke(benchmark::State& state, const char* query)
{
    Fixture& f = fixture();
    QLineEdit* field = f.panel->list()->filterField();
    const QString q = QString::fromUtf8(query);
    field->setText(q);
    int shown = 0;
    bool longer = false;
    auto ours = [&] {
        if (longer)
            field->backspace();
        else
            field->insert(QStringLiteral("1"));
        longer = !longer;
        shown = f.panel->list()->rowCount();
        benchmark::DoNotOptimize(shown);
    };
    bool plainLonger = false;
    auto floor = [&] {
        const QString now = plainLonger ? q : q + QStringLiteral("1");
        plainLonger = !plainLonger;
        int found = 0;
        for (const QString& name : f.names)
            found += name.contains(now, Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    };
    bench::compareWithFloor(state,
                            {.path = std::string("filter keystroke over 500, \"") + query + "\"",
                             .floorName = "a plain scan of the names", .goal = 3.0, .extra = {}},
                            20, ours, floor);
    state.counters["rows_shown"] = shown;
    field->clear();
}
BENCHMARK_CAPTURE(BM_FilterKeystroke, ma, "ma")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_FilterKeystroke, chinese, "均线")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

// The frame the list paints after a keystroke (only the rows in view).
void BM_FrameAfterKeystroke(benchmark::State& state)
{
    Fixture& f = fixture();
    QLineEdit* field = f.panel->list()->filterField();
    field->setText(QStringLiteral("策略"));
    bool longer = false;
    for (auto _ : state) {
        if (longer)
            field->backspace();
        else
            field->insert(QStringLiteral("0"));
        longer = !longer;
        f.paint();
    }
    field->clear();
}
BENCHMARK(BM_FrameAfterKeystroke)->Unit(benchmark::kMicrosecond);

// A whole load from the server: request, answer decoded in a worker, the same steps into the panel.
void BM_RealLoad(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.panel->state()->loadStrategies();
        if (!f.waitLoaded())
            state.SkipWithError("the load did not end");
    }
}
BENCHMARK(BM_RealLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::ScratchFacilities facilities;
    if (!setUp()) {
        std::fprintf(stderr, "bench_my_strategies_panel: the panel did not load %d strategies\n", kStrategies);
        return 1;
    }
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    fixture().panel.reset();
    fixture().server.reset();
    LocalDatabase::closeForTests();
    return rc;
}
