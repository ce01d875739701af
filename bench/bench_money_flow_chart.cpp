// The money-flow chart's two paths, each beside a bare floor, over 40 themes × 240 minutes in the
// wide layout (1100 × 420).
// Hover: the pointer steps along the plot and each step is painted: the chart's move handling, the
// hover index and card rows, and the repaint of the region the hover line and card left and reached
// (the cached series layer copied back, the dashed line and the card drawn over it, the window's
// flush). The floor draws the same dashed line and a card of the same rows with plain QPainter calls
// onto a copy of a cached pixmap.
// Series: the series layer drawn anew, as a change of the marked theme has the chart draw it into
// its cached image (bands, grid, axes, the 40 lines with their areas, the end labels). The floor
// draws the same 40 × 240 points as antialiased QPainter polylines into an image of the same size.
#include "bench_env.h"
#include "floor_ratio.h"
#include "widget_bench_main.h"

#include "charts/ui/series_line_painter.h"
#include "market/ui/money_flow_chart.h"
#include "text/formatters.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace tavo;

namespace {

constexpr int kThemesPerSide = 20;
constexpr int kMinutes = 240;
const QSize kChartSize(1100, 420);

FlowSeriesList sampleLines(bool inflow)
{
    auto lines = std::make_shared<std::vector<FlowSeriesLine>>();
    for (int j = 0; j < kThemesPerSide; ++j) {
        FlowSeriesLine line;
        line.key = QStringLiteral("%1%2").arg(inflow ? QStringLiteral("IN") : QStringLiteral("OUT")).arg(j);
        line.name = QStringLiteral("板块%1").arg(j);
        const double end = (inflow ? 1 : -1) * (30 - j) * 1e8;
        double walk = 0;
        for (int m = 0; m < kMinutes; ++m) {
            walk += std::sin(m * 0.37 + j) * 0.5;
            line.series.push_back(end * (m + 1) / kMinutes + walk * 2e7);
        }
        line.latestNetAmount = line.series.back();
        lines->push_back(std::move(line));
    }
    return lines;
}

QStringList sampleTimes()
{
    QStringList t;
    for (int m = 1; m <= kMinutes; ++m) {
        const QTime at = m <= 120 ? QTime(9, 30).addSecs(60 * m) : QTime(13, 0).addSecs(60 * (m - 120));
        t << at.toString(QStringLiteral("HH:mm"));
    }
    return t;
}

struct ChartFixture {
    QMainWindow window;
    MoneyFlowChart* chart = new MoneyFlowChart;
    ChartFixture()
    {
        chart->setFixedSize(kChartSize);
        chart->setData({std::make_shared<const QStringList>(sampleTimes()), sampleLines(true), sampleLines(false), std::nullopt});
        window.setCentralWidget(chart);
        window.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

ChartFixture& fixture()
{
    static ChartFixture& f = *new ChartFixture; // left to the end of the process, like the window
    return f;
}

void BM_HoverStep(benchmark::State& state)
{
    ChartFixture& f = fixture();
    MoneyFlowChart* chart = f.chart;
    const int before = chart->seriesPaintCount();
    int step = 0;
    const auto xAt = [](int i) { return 60 + (i * 37) % 900; };
    auto ours = [&] {
        const QPointF pos(xAt(step++), 200);
        QMouseEvent move(QEvent::MouseMove, pos, chart->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        QCoreApplication::processEvents(); // the hover region's repaint, and the window's flush
    };
    // The floor's cached layer: the series as the chart draws them, once.
    QPixmap layer(kChartSize);
    layer.fill(Qt::white);
    QImage canvas(kChartSize, QImage::Format_ARGB32_Premultiplied);
    const FlowSeriesList in = chart->data().inflow;
    const FlowSeriesList out = chart->data().outflow;
    const QStringList& times = *chart->data().times;
    int floorStep = 0;
    auto floor = [&] {
        const int index = (floorStep * 31) % kMinutes;
        const double x = 55 + double(index) / 239 * 935;
        ++floorStep;
        QPainter p(&canvas);
        p.drawPixmap(0, 0, layer);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen dash(QColor(0, 0, 0, 102), 1);
        dash.setDashPattern({4, 4});
        p.setPen(dash);
        p.drawLine(QPointF(x, 18), QPointF(x, 396));
        const QRectF card(x + 15, 140, 170, 190);
        p.setPen(QColor(0xCB, 0xD5, 0xE0));
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 8, 8);
        double y = card.top() + 10;
        p.setPen(Qt::black);
        p.drawText(QRectF(card.left() + 10, y, 150, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("时序点: ") + times[index]);
        y += 27;
        for (const FlowSeriesList* list : {&in, &out}) {
            p.drawText(QRectF(card.left() + 10, y, 150, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("前列"));
            y += 18;
            for (int k = 0; k < 3; ++k) {
                const FlowSeriesLine& line = (**list)[std::size_t(k)];
                p.drawText(QRectF(card.left() + 10, y, 150, 17), Qt::AlignLeft | Qt::AlignVCenter, line.name);
                p.drawText(QRectF(card.left() + 10, y, 150, 17), Qt::AlignRight | Qt::AlignVCenter,
                           formatAmount(line.series[std::size_t(index)], true));
                y += 17;
            }
            y += 6;
        }
    };
    ours();
    if (!chart->hover().index || chart->hoverCardRect().isEmpty()) {
        state.SkipWithError("the pointer did not show the hover card");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = "money-flow hover step (40 x 240)", .floorName = "dashed line and card on a cached pixmap, plain QPainter",
                             .goal = 2.0, .extra = {}},
                            20, ours, floor);
    if (chart->seriesPaintCount() != before)
        state.SkipWithError("a hover step drew the series again");
}
BENCHMARK(BM_HoverStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

void BM_SeriesRepaint(benchmark::State& state)
{
    ChartFixture& f = fixture();
    MoneyFlowChart* chart = f.chart;
    // The layer as the chart draws it when the marked theme changes, into its cached image.
    QImage layer(kChartSize, QImage::Format_ARGB32_Premultiplied);
    bool marked = false;
    auto ours = [&] {
        SeriesLinePainter painter;
        painter.times = chart->data().times;
        painter.inflowSeries = chart->data().inflow;
        painter.outflowSeries = chart->data().outflow;
        painter.highlightedKey = marked ? std::nullopt : std::optional<QString>(QStringLiteral("IN3"));
        marked = !marked;
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        painter.paint(p, QRectF(QPointF(0, 0), QSizeF(kChartSize)));
    };
    QImage canvas(kChartSize, QImage::Format_ARGB32_Premultiplied);
    const FlowSeriesList in = chart->data().inflow;
    const FlowSeriesList out = chart->data().outflow;
    auto floor = [&] {
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, true);
        for (const FlowSeriesList* list : {&in, &out})
            for (const FlowSeriesLine& line : **list) {
                QPolygonF pts;
                for (int m = 0; m < kMinutes; ++m)
                    pts << QPointF(55 + m / 239.0 * 935, 207 - line.series[std::size_t(m)] / 3.3e9 * 189);
                p.setPen(QPen(QColor(0, 120, 255), 1));
                p.drawPolyline(pts);
            }
    };
    // Through the widget once: a new mark draws the layer again, a hover does not.
    const int before = chart->seriesPaintCount();
    MoneyFlowChart::Data d = chart->data();
    d.selected = QStringLiteral("IN3");
    chart->setData(std::move(d));
    chart->repaint();
    if (chart->seriesPaintCount() == before) {
        state.SkipWithError("a new mark did not draw the series again");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = "money-flow series repaint (40 x 240)", .floorName = "antialiased QPainter polylines of the same points",
                             .goal = 3.0, .extra = {}},
                            5, ours, floor);
    // The two pictures to look at: the layer with the theme marked and without.
    for (int k = 0; k < 2; ++k) {
        ours();
        layer.save(bench::benchOutDir() + QStringLiteral("money_flow_series_%1.png").arg(QLatin1String(marked ? "marked" : "plain")));
    }
}
BENCHMARK(BM_SeriesRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
