// The sentiment panel's chart with 300 of 500 points in view (the series from the development
// server in this process, the panel in its dialog form at 1000 × 700, offscreen), beside its
// floor: a pan step (one pointer move of a drag) and a Ctrl + wheel step (a notch in, then one out),
// each until the window is painted, against the painter alone painting the same slice into an
// image.
#include "dev_session.h"
#include "floor_ratio.h"
#include "market/overview/sentiment_panel_state.h"
#include "market/overview/ui/sentiment_chart_view.h"
#include "market/overview/ui/sentiment_panel.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace tavo;

namespace {

constexpr int kVisible = 300;

struct Fixture {
    std::unique_ptr<dev::DevServer> server;
    std::unique_ptr<SentimentPanel> panel;
    SentimentChartView* chart() const { return panel->chart(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

bool setUp()
{
    Fixture& f = fixture();
    f.server = bench::demoDevServer();
    if (!f.server)
        return false;
    f.panel = std::make_unique<SentimentPanel>(true);
    f.panel->resize(1000, 700);
    f.panel->show();
    SentimentPanelState& s = f.panel->state();
    if (!bench::waitFor([&s] { return !s.loading() && s.pointCount() == 500; }, 20000))
        return false;
    QApplication::processEvents();
    return true;
}

// All 300 points of the widest view, the latest at the right edge.
void showWidest()
{
    Fixture& f = fixture();
    SentimentPanelState& s = f.panel->state();
    const double w = f.chart()->width();
    s.beginZoom(w - 50, w);
    s.updateZoom(s.visibleCount() / kVisible, w - 50, w);
    QApplication::processEvents();
}

// Ours: `step` on the real chart until the window is painted. The floor: the painter as the chart
// held it after the same step, painting into an image of the chart's size.
template <class Step>
void compareStep(benchmark::State& state, const char* path, int cycle, Step step)
{
    Fixture& f = fixture();
    showWidest();
    if (std::abs(f.panel->state().visibleCount() - kVisible) > 1e-9) {
        state.SkipWithError("the chart does not show 300 points");
        return;
    }
    // One cycle first, to take the painter of every step for the floor.
    std::vector<SentimentChartPainter> painters;
    for (int i = 0; i < cycle; ++i) {
        step(i);
        QApplication::processEvents();
        painters.push_back(f.chart()->painter());
    }
    const int paintsBefore = f.chart()->paintCount();
    int k = 0;
    auto ours = [&] {
        step(k++ % cycle);
        QApplication::processEvents();
    };
    QImage image(f.chart()->size() * f.chart()->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(f.chart()->devicePixelRatio());
    int j = 0;
    auto floor = [&] {
        QPainter p(&image);
        painters[std::size_t(j++ % cycle)].paint(p, QRectF(QPointF(0, 0), QSizeF(f.chart()->size())));
    };
    bench::compareWithFloor(state,
                            {.path = path, .floorName = "the painter alone painting the same slice into an image",
                             .goal = 1.5, .extra = {}},
                            40, ours, floor);
    state.counters["paints"] = double(f.chart()->paintCount() - paintsBefore) / std::max(1, k);
}

// A drag across a third of the plot and back, one point per pointer move.
void BM_PanStep(benchmark::State& state)
{
    Fixture& f = fixture();
    SentimentChartView* chart = f.chart();
    const double slot = f.panel->state().slotWidth(chart->width());
    const QPointF start(chart->width() / 2.0, chart->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, start, chart->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &press);
    constexpr int kHalf = 40;
    double x = start.x();
    compareStep(state, "a pan step over 300 of 500 points", 2 * kHalf, [&](int i) {
        x += i < kHalf ? slot : -slot;
        const QPointF at(x, start.y());
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
    });
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, start.y()), chart->mapToGlobal(QPointF(x, start.y())),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &release);
}
BENCHMARK(BM_PanStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// A notch in and a notch out, about a point two thirds along the plot.
void BM_WheelZoomStep(benchmark::State& state)
{
    Fixture& f = fixture();
    SentimentChartView* chart = f.chart();
    const QPointF at(50 + (chart->width() - 100) * 2.0 / 3, chart->height() / 2.0);
    compareStep(state, "a Ctrl + wheel step over 300 of 500 points", 2, [&](int i) {
        QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, i % 2 ? -120 : 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chart, &wheel);
    });
}
BENCHMARK(BM_WheelZoomStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::ScratchFacilities facilities;
    if (!setUp()) {
        std::fprintf(stderr, "bench_sentiment_chart: the panel did not load its series\n");
        return 1;
    }
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    fixture().panel.reset();
    fixture().server.reset();
    return rc;
}
