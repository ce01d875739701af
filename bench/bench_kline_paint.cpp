// One repaint of a 1000 × 600 K-line chart with 240 visible bars (candles, five moving averages,
// volume and MACD panes): (a) our painters from scratch, (b) the crosshair moving (cached
// composite plus overlay), (c) the same data through Qt Charts, (d) a floor of bare QPainter
// calls drawing the same rectangles and polylines. (a) also at 1 000 and 1 000 000 loaded bars:
// the cost must not grow with the series.
#include "chart_fixtures.h"
#include "charts/crosshair_tooltip.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/kline_composite_painter.h"
#include "charts/ui/marker_layer.h"
#include "text/formatters.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPixmap>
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
