// The backtest results' equity curve on a run of 10 stocks over 3 years, taken from the
// development server in this process (its strategy/test on a socket, through the app's own
// backtest state): 12 curves, the merged one and the benchmark among them. Two figures against
// their floors:
// - a full paint of the plot (the curves made anew, as after new data, a resize or a theme
//   change) against plain QPainter calls that stroke the same 12 series with the same pens (all
//   their points, round joins and caps), with the same grid, area and labels; the run prints how
//   many pixels the two pictures differ in;
// - a pointer move over the plot (a mouse move sent to the real widget and its synchronous
//   repaint) against a blit of the same plot image with the same highlight line, dots and card
//   texts drawn over it.
#include "backtest/backtest_merge.h"
#include "backtest/backtest_view_state.h"
#include "backtest/ui/backtest_results_area.h"
#include "bench_env.h"
#include "charts/ui/chart_drawing.h"
#include "charts/ui/equity_curve_chart.h"
#include "dev_session.h"
#include "floor_ratio.h"
#include "picture_diff.h"
#include "store/local_database.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_strategies.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace tavo;

namespace {

// Both the codes sent to the backtest and the ones whose curves are switched on. The count is tied
// to the check in setUp: 10 stocks plus the merged curve and the benchmark make 12, so a longer or
// shorter list needs that number and the error text in main changed too.
const QStringList kCodes = {"600519", "000001", "000002", "600036", "300750", "601318", "000858", "002594", "600030", "601888"};
constexpr int kYears = 3;
const QSize kChartSize(900, 240); // the workbench's curve box

// Everything the benchmarks share. setUp fills it, the benchmarks read it, and main takes it down
// in the order window, state, server. The window is the Qt parent of the chart and deletes it, so
// the plain chart pointer is dead once the window is reset.
struct Fixture {
    std::unique_ptr<dev::DevServer> server;
    std::unique_ptr<BacktestViewState> state;
    std::unique_ptr<QWidget> window;
    EquityCurveChart* chart = nullptr;
    int points = 0;
    int curves = 0;
};

// Built on the first call and kept until after main has returned. By then the QApplication is
// gone, so main empties it by hand after the benchmarks instead of leaving widgets to the static
// destructor.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Runs one backtest to its end and puts the result in a shown chart. False means there is nothing
// fit to measure: no server, a run not finished within 60 seconds, missing series or a curve count
// other than 12.
bool setUp()
{
    Fixture& f = fixture();
    StrategyRecord strategy;
    // The callback stores the strategy on the new server and hands it out through the captured
    // variable, which goes into the view parameters below. A sid above 0 is the sign that the
    // record was created.
    f.server = bench::demoDevServer([&strategy](dev::DevServer& server, qint64 demo) {
        const Json record = server.strategies().create(demo, Json{{"name", "基准策略"},
                                                                  {"buyExpr", "(prev1_MA5 < prev1_MA20 && MA5 > MA20) || (prev1_DIFF < prev1_DEA && DIFF > DEA && J < 80)"},
                                                                  {"sellExpr", "prev1_K > prev1_D && K < D && RSI1 > 60"},
                                                                  {"takeProfitExpr", "RuntimeProfitRatio >= 15"},
                                                                  {"stopLossesExpr", "RuntimeProfitRatio <= -8"}});
        strategy = StrategyRecord::fromMap(record);
        return strategy.sid > 0;
    });
    if (!f.server)
        return false;
    BacktestViewParams p;
    p.strategy = strategy;
    p.onStrategyChanged = [](const StrategyRecord&) {};
    f.state = std::make_unique<BacktestViewState>(BacktestLayout::Workbench, std::move(p));
    f.state->start();
    // The period ends on the server's day, not the machine's, so it agrees with the clock the
    // server works by. For a server day of 10 May 2024 it runs from 10 May 2021, 9:00, to 10 May
    // 2024, 9:00.
    const QDate today = QDateTime::fromMSecsSinceEpoch(f.server->nowMs()).date();
    f.state->setPeriod(QDateTime(today.addYears(-kYears), QTime(9, 0)), QDateTime(today, QTime(9, 0)));
    f.state->setStockCodes(kCodes);
    f.state->runBacktest();
    if (!bench::waitFor([&] { return !f.state->running() && !f.state->barsLoading(); }, 60000))
        return false;
    EquityCurveInput in = backtestEquityInput(*f.state, false);
    in.selectedCodes = kCodes; // every stock's curve shown
    if (in.stockSeries.size() != kCodes.size() || in.portfolioValues.size() < 700)
        return false;
    // Read before the input is moved into the chart; after the move the vector can no longer be
    // relied on.
    f.points = int(in.portfolioValues.size());
    f.window = std::make_unique<QWidget>();
    // 932 x 272, which leaves a margin of 16 pixels on each side of the 900 x 240 chart.
    f.window->resize(kChartSize + QSize(32, 32));
    f.chart = new EquityCurveChart(EquityCurveChart::Layout::Workbench, f.window.get());
    f.chart->setGeometry(QRect(QPoint(16, 16), kChartSize));
    f.chart->setInput(std::move(in), {});
    // The stock series do not include the merged curve and the benchmark, hence the 2: 10 + 2 =
    // 12.
    f.curves = int(f.chart->displayed().stockSeries->size()) + 2;
    f.window->show();
    // The condition never holds, so this waits out its full 200 ms.
    bench::waitFor([] { return false; }, 200); // exposed and painted
    return f.curves == 12;
}

// The plain picture: every point of every curve stroked at once with round pens.
void paintPlainCurves(QPainter& p, const EquityCurvePainter& e, const QRectF& rect)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    // Only the size of the rectangle is used and drawing starts at the origin, so the caller must
    // pass one whose corner is at 0,0.
    const double w = rect.width(), h = rect.height();
    const auto [lo, hi] = e.valueRange();
    // The lowest value lands at h - pad and the highest at pad: with h = 240 the pad is 28.8, so
    // the curves lie between 211.2 and 28.8. When all values are equal the span becomes 1, which
    // avoids a division by zero and puts them on the lower edge.
    const double span = hi > lo ? hi - lo : 1, pad = 0.12 * h, plotH = h - 2 * pad;
    const std::vector<double>& main = *e.mainSeries;
    // The first point sits at 0 and the last at w: 751 points on 900 pixels are 1.2 apart. A
    // single point would divide by zero, so it takes w instead.
    const double step = main.size() > 1 ? w / double(main.size() - 1) : w;
    const auto polyline = [&](const std::vector<double>& values) {
        QPolygonF out;
        out.reserve(qsizetype(values.size()));
        for (std::size_t j = 0; j < values.size(); ++j)
            out << QPointF(double(j) * step, (h - pad) - (values[j] - lo) / span * plotH);
        return out;
    };
    const auto stroke = [&p](const QPolygonF& line, const QColor& color, double width) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
    };
    // Five lines split the plot height into four equal parts. They come first so that the curves
    // lie over them; the labels at the end use the same heights.
    p.setPen(QPen(colorWithAlpha(e.isDark ? 0xFFFFFFFF : 0xFF000000, 0.05), 0.8));
    for (int k = 0; k <= 4; ++k)
        p.drawLine(QPointF(0, pad + plotH / 4 * k), QPointF(w, pad + plotH / 4 * k));
    for (const auto& [code, values] : *e.stockSeries)
        stroke(polyline(*values), colorWithAlpha(e.seriesColors.value(code, kEquityUnknownColor), 0.7), 1.2);
    const QPolygonF mainLine = polyline(main);
    // The outline starts in the lower left corner, follows the main curve and drops to the lower
    // right one, so the fill reaches the bottom of the plot and not just the lowest grid line.
    QPainterPath area;
    area.moveTo(0, h);
    for (const QPointF& pt : mainLine)
        area.lineTo(pt);
    area.lineTo(w, h);
    area.closeSubpath();
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, colorWithAlpha(e.accentColor, 0.15));
    fill.setColorAt(1, colorWithAlpha(e.accentColor, 0.0));
    p.fillPath(area, fill);
    stroke(mainLine, QColor::fromRgba(e.accentColor), 2.2);
    stroke(polyline(*e.benchmarkSeries), QColor::fromRgba(equityBenchmarkColor(e.isDark)), 1.6);
    const ChartTextStyle style{8, e.isDark ? 0xFFA0AEC0 : 0xFF718096, 400, 0};
    p.setFont(chartFont(style));
    const QFontMetricsF fm(p.font());
    const QStringList labels = e.gridLabels();
    for (int k = 0; k <= 4; ++k) {
        const QSizeF size(fm.horizontalAdvance(labels.at(k)), fm.height());
        // The text ends 4 pixels from the right edge and 2 pixels above its grid line. The plate
        // behind it is a little larger and drawn after the curves, so the label stays readable
        // where they pass.
        const QRectF box(QPointF(w - 4 - size.width(), pad + plotH / 4 * k - 2 - size.height()), size);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(e.surfaceColor));
        p.drawRoundedRect(box.adjusted(-3, -1, 3, 1), 3, 3);
        p.setPen(QColor::fromRgba(style.color));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, labels.at(k));
    }
}

// Both pictures start from the same surface colour, so the pixel comparison counts only what was
// drawn on top.
QImage canvas(const QSize& size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(ThemeTokens::current().surface);
    return img;
}

// Paints each side once untimed to check that the curves were really remade, save both pictures
// and count the differing pixels, then hands the same two lambdas over for timing.
void BM_FullPaint(benchmark::State& state)
{
    Fixture& f = fixture();
    QWidget* plot = f.chart->plot();
    const EquityCurvePainter painter = f.chart->painter();
    QImage ours = canvas(plot->size()), floor = canvas(plot->size());
    const QRectF box(plot->rect());
    // Ours: the plot as a new frame after a change draws it, its curves made anew.
    auto paintOurs = [&] {
        // Without a new fill the translucent strokes would pile up from one pass to the next. The
        // floor does the same, so the cost is on both sides.
        ours.fill(ThemeTokens::current().surface);
        f.chart->refresh();
        // The empty flags leave out the window background and child widgets, which render would
        // draw by default; the background comes from the fill above.
        plot->render(&ours, {}, {}, QWidget::RenderFlags());
    };
    auto paintFloor = [&] {
        floor.fill(ThemeTokens::current().surface);
        QPainter p(&floor);
        paintPlainCurves(p, painter, box);
    };
    const int made = f.chart->curveImagesMade();
    paintOurs();
    paintFloor();
    // The count must rise by exactly one, for example from 1 to 2. If it stayed the same, the
    // timing would measure a kept image instead of a full paint.
    if (f.chart->curveImagesMade() != made + 1) {
        state.SkipWithError("the plot did not make its curves again");
        return;
    }
    ours.save(bench::benchPicture(QStringLiteral("equity_curve_ours.png")));
    floor.save(bench::benchPicture(QStringLiteral("equity_curve_floor.png")));
    const int differing = bench::differingPixels(ours, floor);
    char extra[160];
    std::snprintf(extra, sizeof extra, "%d curves of %d points, %dx%d; the pictures differ in %d pixels (%.2f %%)", f.curves, f.points,
                  plot->width(), plot->height(), differing, 100.0 * differing / (double(ours.width()) * ours.height()));
    bench::compareWithFloor(state,
                            {.path = "equity curve: full paint", .floorName = "the same 12 series stroked whole with the same pens",
                             .goal = 0.5, .extra = extra},
                            3, paintOurs, paintFloor);
}
// Manual time means the library reports the times handed to it, not its own clock around the loop,
// and the fixed 15 iterations replace its automatic choice.
BENCHMARK(BM_FullPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The floor of a pointer move: the kept plot image, the highlight line and dots, and the card
// with the same texts drawn plainly.
void paintMoveFloor(QPainter& p, const QPixmap& curves, const EquityCurveChart& chart, const EquityCurvePainter& e, int index,
                    double h)
{
    p.drawPixmap(0, 0, curves);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The same mapping as in paintPlainCurves, which keeps the dots on the curves; a change to the
    // padding there belongs here too.
    const auto [lo, hi] = e.valueRange();
    const double span = hi > lo ? hi - lo : 1, pad = 0.12 * h, plotH = h - 2 * pad;
    const auto y = [&](double v) { return (h - pad) - (v - lo) / span * plotH; };
    // Index 375 of 751 points on 900 pixels gives 450. It needs at least two points, which the
    // minimum of 700 in setUp guarantees.
    const double x = double(index) * chart.plot()->width() / double(e.mainSeries->size() - 1);
    p.setPen(QPen(colorWithAlpha(e.accentColor, 0.2), 0.8));
    p.drawLine(QPointF(x, 0), QPointF(x, h));
    p.setPen(Qt::NoPen);
    for (const auto& [code, values] : *e.stockSeries) {
        p.setBrush(QColor::fromRgba(e.seriesColors.value(code)));
        p.drawEllipse(QPointF(x, y((*values)[std::size_t(index)])), 2.5, 2.5);
    }
    p.setBrush(QColor::fromRgba(equityBenchmarkColor(e.isDark)));
    p.drawEllipse(QPointF(x, y((*e.benchmarkSeries)[std::size_t(index)])), 3, 3);
    p.setBrush(QColor::fromRgba(e.accentColor));
    p.drawEllipse(QPointF(x, y((*e.mainSeries)[std::size_t(index)])), 3, 3);

    const std::optional<EquityTooltip> tip = equityTooltip(chart.input(), chart.displayed(), true, index, e.accentColor);
    if (!tip)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    const QRectF card(equityTooltipLeft(x), 0, EquityCurveChart::kTooltipWidth, 60 + 18.0 * double(tip->stocks.size()));
    p.setPen(QPen(borderColor(t.dark), 1));
    p.setBrush(t.surface);
    p.drawRoundedRect(card, 10, 10);
    const QFont label = t.bodyFont(11, 400), value = t.numberFont(11, 600);
    double row = card.top() + 10;
    p.setFont(t.bodyFont(10, 700));
    p.setPen(t.textMuted);
    p.drawText(QRectF(card.left() + 10, row, 150, 16), Qt::AlignLeft | Qt::AlignVCenter, tip->date);
    row += 23;
    // The strategy comes first, then the benchmark if there is one, then the stocks, each in a row
    // 18 pixels high with its label on the left and its value on the right.
    QList<EquityTooltipRow> rows{tip->strategy};
    if (tip->benchmark)
        rows << *tip->benchmark;
    rows << tip->stocks;
    for (const EquityTooltipRow& r : rows) {
        p.setFont(label);
        p.setPen(t.text);
        p.drawText(QRectF(card.left() + 20, row, 140, 18), Qt::AlignLeft | Qt::AlignVCenter, r.label);
        p.setFont(value);
        p.setPen(QColor::fromRgba(r.valueColor));
        p.drawText(QRectF(card.left() + 10, row, 150, 18), Qt::AlignRight | Qt::AlignVCenter, r.value);
        row += 18;
    }
}

void BM_PointerMove(benchmark::State& state)
{
    Fixture& f = fixture();
    QWidget* plot = f.chart->plot();
    // Gets the curve image made before the count is read below, so a first paint is not taken for
    // a remake during the moves.
    plot->repaint();
    const EquityCurvePainter painter = f.chart->painter();
    QPixmap curves(plot->size());
    // A new pixmap has undefined contents, so it must be cleared before the curves are drawn into
    // it.
    curves.fill(Qt::transparent);
    {
        QPainter p(&curves);
        painter.paintCurves(p, QRectF(plot->rect()));
    }
    QImage floor = canvas(plot->size());
    const double step = double(plot->width()) / double(f.points - 1);
    // Each move lands on the next step, sweeping the plot back and forth.
    int oursAt = 5, floorAt = 5, oursDir = 1, floorDir = 1;
    // Turns round at both ends, so the index stays within the series: with 751 points it runs from
    // 5 up to 746 and back. Each side has its own position and direction and so walks the same
    // path.
    const auto next = [&](int& at, int& dir) {
        at += dir;
        if (at >= f.points - 5 || at <= 5)
            dir = -dir;
    };
    const int made = f.chart->curveImagesMade();
    auto ours = [&] {
        const QPointF pos(oursAt * step + 0.5, 80);
        QMouseEvent move(QEvent::MouseMove, pos, plot->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move before it returns, and repaint draws at once where update
        // would only queue a paint, so the whole cost falls inside the timed call.
        QCoreApplication::sendEvent(plot, &move);
        plot->repaint();
        next(oursAt, oursDir);
    };
    auto plain = [&] {
        QPainter p(&floor);
        paintMoveFloor(p, curves, *f.chart, painter, floorAt, plot->height());
        next(floorAt, floorDir);
    };
    bench::compareWithFloor(state,
                            {.path = "equity curve: pointer move", .floorName = "blit of the plot image, the same line, dots and texts",
                             .goal = 1.5, .extra = {}},
                            20, ours, plain);
    // back() is the figure compareWithFloor has just added, so this must follow it directly. A
    // changed count means some moves also paid for new curves, and the note in the report says so.
    if (f.chart->curveImagesMade() != made)
        bench::floorFigures().back().extra = "the curves were made again during the moves";
    else
        bench::floorFigures().back().extra = "curves made again: none";
}
BENCHMARK(BM_PointerMove)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this must come before it.
    // A value already set wins, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed before it when main returns.
    const bench::ScratchFacilities facilities;
    AppTheme::instance().install();
    if (!setUp()) {
        std::fprintf(stderr, "bench_equity_curve: the run did not bring 12 curves of 10 stocks over %d years\n", kYears);
        return 1;
    }
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    Fixture& f = fixture();
    // Users go before what they use: the window with its chart, then the state, disposed before it
    // is deleted, then the server it talked to. All of it happens while the QApplication is still
    // alive.
    f.window.reset();
    f.state->dispose();
    f.state.reset();
    f.server.reset();
    LocalDatabase::closeForTests();
    return rc;
}
