#include "charts/moving_average_line.h"
#include "charts/ui/chart_drawing.h"
#include "charts/ui/kline_layer_painter.h"

#include <QPainter>
#include <QVarLengthArray>

namespace tavo {

namespace {

// One line through the visible candles plus one bar beyond each edge, broken where the value
// does not count (`valid`).
template <class ValueOf, class Valid>
void strokeSeries(QPainter& p, const ChartLayout& l, const QPen& pen, ValueOf value, Valid valid)
{
    const double w = l.barWidth;
    const int n = l.visibleCount();
    QVarLengthArray<QPointF, 512> piece;
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto flush = [&] {
        if (piece.size() >= 2)
            p.drawPolyline(piece.constData(), int(piece.size()));
        piece.clear();
    };
    // Only the stretch that can show through the clip (a frame repainting a strip of the plot).
    const auto [first, last] = candlesInClip(p, n, w);
    if (l.candleBeforeFirst && first == 0) {
        const double v = value(*l.candleBeforeFirst);
        if (valid(v))
            piece.append(QPointF(-w, l.priceToY(v)));
    }
    bool brokenAtLast = true;
    for (int i = first; i <= last; ++i) {
        const double v = value(*(*l.visibleCandles)[size_t(i)]);
        if (!valid(v)) {
            flush();
            brokenAtLast = true;
            continue;
        }
        piece.append(QPointF(i * w, l.priceToY(v)));
        brokenAtLast = false;
    }
    if (l.candleAfterEnd && !brokenAtLast && last == n - 1) {
        const double v = value(*l.candleAfterEnd);
        if (valid(v))
            piece.append(QPointF(n * w, l.priceToY(v)));
    }
    flush();
}

} // namespace

void MainPaneLayer::paintCandle(QPainter& p, const ChartLayout& l, int i)
{
    const CandleData* c = l.visibleAt(i);
    if (!c)
        return;
    const ChartStyle& s = *l.style;
    const double w = l.barWidth;
    const double b = std::max(0.68 * w, 0.8);
    // A hairline at every zoom: a width that grew with the bars made translucent blocks of the
    // wicks of a close-up.
    const double wick = 1.0;
    const double x = i * w;
    const bool rising = c->close > c->open || (c->close == c->open && c->inc >= 0);
    const QRgb color = rising ? s.riseColor : s.fallColor;

    const double yOpen = l.priceToY(c->open);
    double yClose = l.priceToY(c->close);
    if (std::abs(yClose - yOpen) < 1)
        yClose = yClose >= yOpen ? yOpen + 1 : yOpen - 1;
    const double top = std::min(yOpen, yClose);
    const double bottom = std::max(yOpen, yClose);

    const PixelGrid grid(p);
    const double yHigh = l.priceToY(c->high);
    const double yLow = l.priceToY(c->low);
    // Wicks as device-pixel-aligned rectangles: as sharp as a hairline and far cheaper to fill
    // than a stroked line.
    const QColor wickColor = colorWithAlpha(color, 0.5);
    if (top > yHigh)
        fillPixelRect(p, grid.snap(QRectF(x - wick / 2, yHigh, wick, top - yHigh)), wickColor);
    if (bottom < yLow)
        fillPixelRect(p, grid.snap(QRectF(x - wick / 2, bottom, wick, yLow - bottom)), wickColor);
    const double radius = std::clamp(b / 4, 0.5, 2.0);
    drawBar(p, QRectF(x - b / 2, top, b, bottom - top), color, radius, rising && b > 3, BarCorners::All);
}

void MainPaneLayer::paintFinish(QPainter& p, const ChartLayout& l)
{
    if (l.visibleCount() == 0)
        return;
    const ChartStyle& s = *l.style;
    p.save();
    p.setClipRect(QRectF(-l.firstBarCenterX, 0, l.plotWidth, l.mainTop + l.mainHeight), Qt::IntersectClip);
    auto nonZero = [](double v) { return v != 0 && std::isfinite(v); };
    if (s.showZxShort)
        strokeSeries(p, l, seriesPen(p, s.trendLinePaints[0].color()), [](const CandleData& c) { return c.zxs; }, nonZero);
    if (s.showZxLong)
        strokeSeries(p, l, seriesPen(p, s.trendLinePaints[1].color()), [](const CandleData& c) { return c.zxl; }, nonZero);
    if (s.maMask != 0) {
        for (const MovingAverageLine& line : movingAverageLines()) {
            if (!(s.maMask & line.maskBit))
                continue;
            const QPen pen = seriesPen(p, QColor::fromRgba(line.color(s.isDark)));
            const int period = line.period;
            strokeSeries(p, l, pen, [period](const CandleData& c) { return c.movingAverage(period).value_or(0); },
                [](double v) { return v > 0; });
        }
    }
    p.restore();
}

} // namespace tavo
