// The backtest K-line review under the pointer, offscreen: 500 crosshair moves over the review's
// chart with its quote strip (each move's report deferred past the frame, the strip's chips
// read again and repainted) against the same chart panel with the same bars and marks and no
// strip. The bars come from a run of a demo strategy on the development server in this process;
// a move that handed the chart new inputs is counted and printed (there should be none).
#include "backtest/backtest_view_state.h"
#include "backtest/ui/backtest_kline_review.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "dev_session.h"
#include "floor_ratio.h"
#include "store/local_database.h"
#include "store/user_data.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tavo;

namespace {

constexpr int kMoves = 500;
const QSize kSize(1000, 560);

struct Fixture {
    std::unique_ptr<dev::DevServer> server;
    std::unique_ptr<BacktestViewState> state;
    std::unique_ptr<BacktestKlineReview> review;
    std::unique_ptr<KlineChartPanel> plain;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

using bench::waitFor;

void click(QWidget* view, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
}

// One pass of pointer moves over a chart view: the move, the reports it posts, the frame.
double movePass(QWidget* view, QWidget* window)
{
    QElapsedTimer t;
    t.start();
    int x = 120;
    int dir = 1;
    for (int i = 0; i < kMoves; ++i) {
        x += 3 * dir;
        if (x > 900 || x < 120)
            dir = -dir;
        const QPoint at(x, 180);
        QMouseEvent e(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
        window->repaint();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        window->repaint();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

bool setUp()
{
    Fixture& f = fixture();
    StrategyRecord strategy;
    f.server = bench::demoDevServer([&strategy](dev::DevServer& server, qint64 demo) {
        for (const Json& r : server.strategies().list(demo, true))
            if (QString::fromStdString(r.value("name", std::string())) == QStringLiteral("均线金叉"))
                strategy = StrategyRecord::fromMap(r);
        return strategy.sid > 0;
    });
    if (!f.server)
        return false;
    UserData::enabledMaMask = 1 | 2 | 4 | 8 | 16;
    UserData::showZhixingShort = true;
    UserData::showZhixingLong = true;

    BacktestViewParams p;
    p.strategy = strategy;
    p.onStrategyChanged = [](const StrategyRecord&) {};
    f.state = std::make_unique<BacktestViewState>(BacktestLayout::Editor, std::move(p));
    f.state->start();
    f.state->setPeriod(QDateTime(QDate(2023, 1, 3), QTime(9, 0)), QDateTime(QDate(2024, 3, 29), QTime(9, 0)));
    f.state->setStockCodes({QStringLiteral("600519")});
    f.state->runBacktest();
    if (!waitFor([&] { return !f.state->running() && !f.state->barsLoading() && f.state->reviewCandles()->size() > 100; }, 30000))
        return false;

    f.review = std::make_unique<BacktestKlineReview>(*f.state);
    f.review->resize(kSize);
    f.review->show();

    // The floor: the chart panel alone with what the review hands it.
    KlineChartPanel::Inputs in = f.review->chart()->inputs();
    in.onCrosshair = [](CandlePtr, int) {};
    f.plain = std::make_unique<KlineChartPanel>(in);
    f.plain->resize(kSize);
    f.plain->show();
    waitFor([] { return false; }, 300);
    click(f.review->chart()->chartView(), QPoint(400, 180));
    click(f.plain->chartView(), QPoint(400, 180));
    waitFor([] { return false; }, 100);
    return f.state->reviewMarkers().size() > 0;
}

void BM_PointerMoves(benchmark::State& state)
{
    Fixture& f = fixture();
    QWidget* oursView = f.review->chart()->chartView();
    QWidget* floorView = f.plain->chartView();
    const int buildsBefore = f.review->chartBuilds();
    const int stripBefore = f.review->strip()->updates();
    bench::compareWithFloor(
        state,
        {.path = "500 pointer moves, review with its strip", .floorName = "the same chart panel without the strip", .goal = 1.3, .extra = {}},
        1, [&] { movePass(oursView, f.review.get()); }, [&] { movePass(floorView, f.plain.get()); });
    const int rebuilds = f.review->chartBuilds() - buildsBefore;
    char extra[128];
    std::snprintf(extra, sizeof extra, "chart rebuilds during the moves: %d; strip updates: %d", rebuilds,
                  f.review->strip()->updates() - stripBefore);
    bench::floorFigures().back().extra = extra;
    state.counters["chart_rebuilds"] = rebuilds;
}
BENCHMARK(BM_PointerMoves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::ScratchFacilities facilities;
    if (!setUp()) {
        std::fprintf(stderr, "bench_backtest_review: the review did not load its bars and marks\n");
        return 1;
    }
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    Fixture& f = fixture();
    f.plain.reset();
    f.review.reset();
    f.state->dispose();
    f.state.reset();
    f.server.reset();
    LocalDatabase::closeForTests();
    return rc;
}
