/*
 * Turns the displayed equity series into pixels in two passes that share one vertical scale.
 * valueRange scans the strategy, the benchmark and the visible stocks, frameOf makes a value-to-y
 * mapping of the result, and both passes take their x step from the strategy's point count, so the
 * highlight's dots fall on the curves drawn before. paintCurves has to come first, either within
 * paint or as a kept picture whose inputs sameCurves has compared. Without a strategy curve
 * neither pass draws anything.
 */
#include "charts/ui/equity_curve_painter.h"

#include "charts/ui/chart_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

namespace tavo {

namespace {

// Share of the height left free above and below the value range: at h = 200 that is 24 at each
// end, with 152 between for the curves.
constexpr double kPaddingShare = 0.12;

// Value to y, with the range worked out once per paint.
struct Frame {
    double lo;
    double scale;
    double pad;
    double plotH;
    double h;
    // Screen y grows downwards, so lo lands on h - pad and the top of the range on pad. With h =
    // 100 and a range of 0 to 50, pad is 12 and plotH 76, so the value 25 gives 88 - 0.5 * 76 =
    // 50.
    double y(double v) const { return (h - pad) - (v - lo) / scale * plotH; }
};

Frame frameOf(QPair<double, double> range, double h)
{
    const double span = range.second - range.first;
    const double pad = kPaddingShare * h;
    // A flat range has a span of 0, which y would divide by; with a scale of 1 its single value
    // lands on h - pad, the lowest grid line.
    return {range.first, span > 0 ? span : 1, pad, h - 2 * pad, h};
}

// x depends on the index alone, so a series with fewer points than the strategy's ends early
// instead of being stretched to the full width.
QPolygonF equityPolyline(const std::vector<double>& values, double step, const Frame& f)
{
    QPolygonF poly;
    poly.reserve(qsizetype(values.size()));
    for (std::size_t j = 0; j < values.size(); ++j)
        poly << QPointF(double(j) * step, f.y(values[j]));
    return poly;
}

// One device pixel, in the painter's units.
double pixelWidth(const QPainter& p)
{
    const QPaintDevice* dev = p.device();
    const double dpr = dev && dev->devicePixelRatioF() > 0 ? dev->devicePixelRatioF() : 1.0;
    // The length of the transformed x unit vector, which gives the horizontal scale under a
    // rotation too. At a pixel ratio of 2 and no scaling the result is 0.5.
    const double scale = std::hypot(p.worldTransform().m11(), p.worldTransform().m12());
    return 1.0 / (dpr * (scale > 0 ? scale : 1.0));
}

} // namespace

// surfaceColor is not among the arguments, so the result keeps its white default until the caller
// sets it.
EquityCurvePainter EquityCurvePainter::from(const EquityDisplayed& shown, std::optional<int> hoverIndex, bool isDark, bool showPercent,
                                            QRgb accent)
{
    EquityCurvePainter p;
    p.mainSeries = shown.mainSeries;
    p.benchmarkSeries = shown.benchmarkSeries;
    p.stockSeries = shown.stockSeries;
    p.visibleCodes = shown.visibleCodes;
    p.hoverIndex = hoverIndex;
    p.isDark = isDark;
    p.showPercent = showPercent;
    p.accentColor = accent;
    p.seriesColors = shown.seriesColors;
    return p;
}

// hoverIndex is left out on purpose of the comparison, since only paintHighlight reads it.
// stockSeries and visibleCodes are shared pointers and compare by identity: a new list with equal
// content counts as a different picture.
bool EquityCurvePainter::sameCurves(const EquityCurvePainter& o) const
{
    return mainSeries == o.mainSeries && benchmarkSeries == o.benchmarkSeries && stockSeries == o.stockSeries
        && visibleCodes == o.visibleCodes && isDark == o.isDark && showPercent == o.showPercent && accentColor == o.accentColor
        && seriesColors == o.seriesColors && surfaceColor == o.surfaceColor;
}

bool EquityCurvePainter::shouldRepaint(const EquityCurvePainter& o) const
{
    return mainSeries != o.mainSeries || benchmarkSeries != o.benchmarkSeries || stockSeries != o.stockSeries
        || visibleCodes != o.visibleCodes || hoverIndex != o.hoverIndex || isDark != o.isDark || showPercent != o.showPercent
        || surfaceColor != o.surfaceColor;
}

// Linear search that returns the first entry with this code. The pointer leads into stockSeries
// and lives no longer than that list; the values it leads to may themselves be null, so callers
// test both levels.
const EquityValues* EquityCurvePainter::curveOf(const QString& code) const
{
    if (!stockSeries)
        return nullptr;
    for (const auto& [c, values] : *stockSeries)
        if (c == code)
            return &values;
    return nullptr;
}

QPair<double, double> EquityCurvePainter::valueRange() const
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    const auto take = [&](const EquityValues& values) {
        if (!values)
            return;
        for (double v : *values) {
            // One NaN or infinite value would spoil the scale of every curve, so such values do
            // not take part in the range.
            if (!std::isfinite(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    take(mainSeries);
    take(benchmarkSeries);
    if (visibleCodes)
        for (const QString& c : *visibleCodes)
            if (const EquityValues* v = curveOf(c))
                take(*v);
    // Both bounds still at their starting infinities mean that no finite value was found.
    if (hi == -std::numeric_limits<double>::infinity() || lo == std::numeric_limits<double>::infinity())
        return {0, 100};
    return {lo, hi};
}

double EquityCurvePainter::yOf(double value, double h) const
{
    // Scans all displayed values on each call; the paint passes build one Frame instead and reuse
    // it for every point.
    return frameOf(valueRange(), h).y(value);
}

QStringList EquityCurvePainter::gridLabels() const
{
    const auto [lo, hi] = valueRange();
    const double span = hi - lo;
    QStringList out;
    // Label k belongs to the grid line at pad + plotH / 4 * k. A range of 0 to 100 gives 100, 75,
    // 50, 25 and 0.
    for (int k = 0; k <= 4; ++k)
        out << equityAxisLabel(hi - span / 4 * k, showPercent);
    return out;
}

void EquityCurvePainter::paint(QPainter& p, const QRectF& rect) const
{
    paintCurves(p, rect);
    paintHighlight(p, rect);
}

void EquityCurvePainter::paintCurves(QPainter& p, const QRectF& rect) const
{
    if (!mainSeries || mainSeries->empty())
        return;
    // The translation, antialiasing, pens and brushes set below end with the matching restore, so
    // the caller's painter comes back unchanged.
    p.save();
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = rect.width();
    const double h = rect.height();
    const Frame f = frameOf(valueRange(), h);
    const double pad = f.pad;
    const double plotH = f.plotH;
    const std::vector<double>& main = *mainSeries;
    // The strategy's point count sets the step for all the curves, which keeps equal indices of
    // different series at the same x.
    const double step = equityStepWidth(w, int(main.size()));
    // A curve keeps what the device's pixels can show of it.
    const double column = kEquityColumnWidth * pixelWidth(p);
    // The full polyline is built first and then thinned to columns, whose width follows the
    // device's pixels rather than the number of points.
    const auto curve = [&](const std::vector<double>& values) { return reduceToColumns(equityPolyline(values, step, f), column); };

    // Grid.
    const QColor gridColor = colorWithAlpha(isDark ? 0xFFFFFFFF : 0xFF000000, 0.05);
    p.setPen(QPen(gridColor, 0.8));
    for (int k = 0; k <= 4; ++k) {
        const double y = pad + plotH / 4 * k;
        p.drawLine(QPointF(0, y), QPointF(w, y));
    }

    // Per-stock curves.
    if (visibleCodes)
        for (const QString& code : *visibleCodes) {
            const EquityValues* values = curveOf(code);
            if (!values || !*values || (*values)->empty())
                continue;
            drawLongPolyline(p, curve(**values), colorWithAlpha(seriesColors.value(code, kEquityUnknownColor), 0.7), 1.2);
        }

    // Strategy area and curve.
    const QPolygonF mainLine = curve(main);
    QPainterPath area;
    // The outline runs from the bottom left corner along the thinned curve to the bottom right
    // corner, so the gradient fills everything under the line. Using mainLine for both keeps the
    // area's edge on the stroke.
    area.moveTo(0, h);
    for (const QPointF& pt : mainLine)
        area.lineTo(pt);
    area.lineTo(w, h);
    area.closeSubpath();
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, colorWithAlpha(accentColor, 0.15));
    fill.setColorAt(1, colorWithAlpha(accentColor, 0.0));
    p.fillPath(area, fill);
    drawLongPolyline(p, mainLine, QColor::fromRgba(accentColor), 2.2);

    // Benchmark.
    if (benchmarkSeries && !benchmarkSeries->empty())
        drawLongPolyline(p, curve(*benchmarkSeries), QColor::fromRgba(equityBenchmarkColor(isDark)), 1.6);

    // The grid's values, over the curves on a backdrop of the surface.
    const QStringList labels = gridLabels();
    const ChartTextStyle labelStyle{8, isDark ? 0xFFA0AEC0 : 0xFF718096, 400, 0};
    // The backdrops are filled without an outline; the pen left by the grid would otherwise frame
    // each of them.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(surfaceColor));
    for (int k = 0; k <= 4; ++k) {
        const double y = pad + plotH / 4 * k;
        const auto text = layoutText(labels.at(k), labelStyle);
        // Right-aligned 4 units inside the edge, with the text's bottom 2 units above its grid
        // line. At w = 300, a text 20 wide starts at x = 276 and its backdrop spans 273 to 299.
        const QPointF at(w - 4 - text->width(), y - 2 - text->height());
        p.drawRoundedRect(QRectF(at, QSizeF(text->width(), text->height())).adjusted(-3, -1, 3, 1), 3, 3);
        text->draw(p, at);
    }
    p.restore();
}

void EquityCurvePainter::paintHighlight(QPainter& p, const QRectF& rect) const
{
    // The negative test has to precede the cast to size_t, which would turn -1 into a huge index.
    // An index past the strategy's end, as after a change to a shorter series, draws nothing.
    if (!mainSeries || mainSeries->empty() || !hoverIndex || *hoverIndex < 0 || std::size_t(*hoverIndex) >= mainSeries->size())
        return;
    p.save();
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing, true);
    const double h = rect.height();
    // The same range and height as in paintCurves give the same mapping; any difference here would
    // lift the dots off their curves.
    const Frame f = frameOf(valueRange(), h);
    const std::vector<double>& main = *mainSeries;
    const double step = equityStepWidth(rect.width(), int(main.size()));
    const std::size_t i = std::size_t(*hoverIndex);
    const double x = double(i) * step;
    p.setPen(QPen(colorWithAlpha(accentColor, 0.2), 0.8));
    p.drawLine(QPointF(x, 0), QPointF(x, h));
    if (visibleCodes)
        for (const QString& code : *visibleCodes) {
            const EquityValues* values = curveOf(code);
            // A stock's series can be shorter than the strategy's, in which case it has no dot at
            // this step.
            if (values && *values && (*values)->size() > i)
                drawDot(p, QPointF(x, f.y((**values)[i])), 2.5, QColor::fromRgba(seriesColors.value(code, kEquityUnknownColor)));
        }
    if (benchmarkSeries && i < benchmarkSeries->size())
        drawDot(p, QPointF(x, f.y((*benchmarkSeries)[i])), 3, QColor::fromRgba(isDark ? 0xFF90A4AE : 0xFF607D8B));
    const QPointF at(x, f.y(main[i]));
    // The wide translucent dot goes down first as a halo, and the strategy's dots come last so
    // that no other dot covers them.
    drawDot(p, at, 6, colorWithAlpha(accentColor, 0.35));
    drawDot(p, at, 3, QColor::fromRgba(accentColor));
    p.restore();
}

} // namespace tavo
