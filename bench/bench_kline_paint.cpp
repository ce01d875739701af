// One repaint of a 1000 × 600 K-line chart with 240 visible bars (candles, five moving averages,
// volume and MACD panes): (a) our painters from scratch, (b) the crosshair moving (cached
// composite plus overlay), (c) the same data through Qt Charts, (d) a floor of bare QPainter
// calls drawing the same rectangles and polylines. (a) also at 1 000 and 1 000 000 loaded bars:
// the cost must not grow with the series.
#include "chart_fixtures.h"
#include "charts/crosshair_tooltip.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/kline_composite_painter.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/marker_layer.h"
#include "text/formatters.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <benchmark/benchmark.h>

#ifdef TAVO_HAVE_QTCHARTS
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QValueAxis>
#endif

using namespace tavo;

namespace {

constexpr int kVisible = 240;
const QSizeF kSize(1000, 600);

ChartStyle benchStyle()
{
    ChartSettings st;
    st.maMask = 1 | 2 | 4 | 16 | 128;
    st.showBrick = false;
    st.showZxShort = st.showZxLong = false;
    return makeChartStyle(false, false, false, st);
}

struct Fixture {
    explicit Fixture(int loaded)
        : candles(fixtures::sampleCandles(loaded)),
          layout(fixtures::layoutOf(candles, loaded - kVisible, kVisible, kSize, benchStyle()))
    {
    }
    CandleList candles;
    ChartLayout layout;
};

const Fixture& fixture(int loaded)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto& f = made[loaded];
    if (!f)
        f = std::make_unique<Fixture>(loaded);
    return *f;
}

QImage canvas()
{
    QImage img(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

KlineCompositePainter composite(const ChartLayout& l)
{
    return KlineCompositePainter(nullptr, l,
        [](const CandleData& c) { return QDateTime::fromMSecsSinceEpoch(c.time).toString(QStringLiteral("yyMMdd")); },
        [](double v) { return formatPrice(v, 2); }, {}, {}, {}, MarkerLayer::factory());
}

void BM_OurPainterFromScratch(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    QImage img = canvas();
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        KlineCompositePainter c = composite(f.layout);
        c.paint(p);
        KlineOverlayPainter(f.layout, false, std::nullopt, nullptr).paint(p);
    }
}
BENCHMARK(BM_OurPainterFromScratch)->Arg(1000)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_OurPainterCrosshairMoving(benchmark::State& state)
{
    const Fixture& f = fixture(5000);
    QPixmap cached(kSize.toSize());
    cached.fill(Qt::white);
    {
        QPainter p(&cached);
        KlineCompositePainter c = composite(f.layout);
        c.paint(p);
    }
    auto cross = std::make_shared<const CrosshairPainter>(
        [](const CandleData& c) { return crosshairTooltipEntries(c, {}); }, CrosshairPainter::Report{});
    QImage img = canvas();
    double x = 10;
    for (auto _ : state) {
        QPainter p(&img);
        p.drawPixmap(0, 0, cached);
        KlineOverlayPainter(f.layout, true, QPointF(x, 200), cross).paint(p);
        x = x > 900 ? 10 : x + 3.7;
    }
}
BENCHMARK(BM_OurPainterCrosshairMoving)->Unit(benchmark::kMicrosecond);

#ifdef TAVO_HAVE_QTCHARTS
void BM_QtChartsCandlestick(benchmark::State& state)
{
    const Fixture& f = fixture(5000);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* candles = new QCandlestickSeries;
    const CandleVector& v = *f.layout.visibleCandles;
    for (size_t i = 0; i < v.size(); ++i)
        candles->append(new QCandlestickSet(v[i]->open, v[i]->high, v[i]->low, v[i]->close, double(i)));
    chart->addSeries(candles);
    for (int period : {5, 10, 20, 60, 250}) {
        auto* line = new QLineSeries;
        for (size_t i = 0; i < v.size(); ++i)
            if (const double m = v[i]->movingAverage(period).value_or(0); m > 0)
                line->append(double(i), m);
        chart->addSeries(line);
    }
    chart->createDefaultAxes();
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), kSize));
    QImage img = canvas();
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        scene.render(&p, QRectF(QPointF(0, 0), kSize), QRectF(QPointF(0, 0), kSize));
    }
}
BENCHMARK(BM_QtChartsCandlestick)->Unit(benchmark::kMicrosecond);
#endif

void BM_BareQPainterFloor(benchmark::State& state)
{
    const Fixture& f = fixture(5000);
    const ChartLayout& l = f.layout;
    const CandleVector& v = *l.visibleCandles;
    QImage img = canvas();
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = l.barWidth;
        for (size_t i = 0; i < v.size(); ++i) {
            const CandleData& c = *v[i];
            const double x = l.firstBarCenterX + double(i) * w;
            p.setPen(Qt::black);
            p.drawLine(QPointF(x, l.priceToY(c.high)), QPointF(x, l.priceToY(c.low)));
            p.fillRect(QRectF(x - w * 0.34, l.priceToY(std::max(c.open, c.close)), w * 0.68,
                           std::max(1.0, std::abs(l.priceToY(c.open) - l.priceToY(c.close)))),
                Qt::red);
            p.fillRect(QRectF(x - w * 0.34, l.volumeToY(c.volume), w * 0.68, l.volumeToY(0) - l.volumeToY(c.volume)),
                Qt::green);
            p.fillRect(QRectF(x - w * 0.34, l.macdTop + l.macdHeight / 2, w * 0.68, -c.mcd * 40), Qt::blue);
        }
        for (int period : {5, 10, 20, 60, 250}) {
            QVector<QPointF> pts;
            pts.reserve(int(v.size()));
            for (size_t i = 0; i < v.size(); ++i)
                pts.append(QPointF(l.firstBarCenterX + double(i) * w, l.priceToY(v[i]->movingAverage(period).value_or(0))));
            p.drawPolyline(pts.constData(), int(pts.size()));
        }
    }
}
BENCHMARK(BM_BareQPainterFloor)->Unit(benchmark::kMicrosecond);

// A left-button drag across 5000 loaded bars, frame by frame: each frame is one pointer move and
// one synchronous repaint of the real view (build, composite when the viewport moved, overlay).
void BM_DragFrame(benchmark::State& state)
{
    KlineChartInnerView::Inputs in;
    in.candles = fixtures::sampleCandles(5000);
    in.klineCount = 240;
    ChartStyle st = benchStyle();
    in.style = std::make_shared<const ChartStyle>(st);
    in.chartKey = QStringLiteral("600519_day");
    KlineChartInnerView view(in);
    view.resize(kSize.toSize());
    view.show();
    QCoreApplication::processEvents();
    std::vector<double> frames;
    QPoint at(100, 200);
    int dir = 1;
    auto move = [&view](QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
    };
    QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    for (auto _ : state) {
        at.rx() += 6 * dir;
        if (at.x() > 900 || at.x() < 100)
            dir = -dir;
        const auto t0 = std::chrono::steady_clock::now();
        move(at, Qt::LeftButton);
        view.repaint();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p95_ms"] = frames[frames.size() * 95 / 100];
        state.counters["worst_ms"] = frames.back();
    }
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
