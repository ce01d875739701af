/*
 * Paints the crosshair over a finished chart, using the geometry in ChartLayout. paint() finds the
 * candle under the pointer, draws the lines and volume marks without antialiasing, then the
 * labels, tooltip and date badge with it, and last reports the candle to the host. The lines
 * follow the candle's centre and close, not the pointer itself. Boxes are filled before their text
 * is drawn, so the order within each label matters.
 */
#include "charts/ui/crosshair_painter.h"

#include "charts/ui/chart_drawing.h"
#include "text/formatters.h"

#include <QPainter>
#include <cmath>

namespace tavo {

namespace {

// The colours are ARGB with the alpha in the top byte, so they have to go through
// QColor::fromRgba(); the plain QColor(QRgb) constructor drops the alpha.
constexpr QRgb kLineColor = 0xAAFF6B6B;
constexpr QRgb kMarkColor = 0x66FF6B6B;
constexpr QRgb kMarkLabelColor = 0x99FF6B6B;
constexpr QRgb kBoxColor = 0xDD2D3748;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The boxes on the axes stand over the tick and date labels, which would show through the
// translucent box colour: there it is opaque. The tooltip over the candles keeps it translucent.
enum class Box { OverAxis, OverPlot };

void fillBox(QPainter& p, const QRectF& r, Box box)
{
    // The OR sets the alpha byte to full and leaves the colour alone: 0xDD2D3748 becomes
    // 0xFF2D3748.
    fillRoundedBox(p, r, 4, QColor::fromRgba(box == Box::OverAxis ? (kBoxColor | 0xFF000000u) : kBoxColor));
}

// A box on the price axis reaches at least to the axis' right edge, so a tick label it lies on
// cannot stick out beside it (a label of a four-digit price is wider than the box's text).
QRectF priceAxisBox(const ChartLayout& l, double top, double width, double height)
{
    // The box starts 2 px inside the plot, so its least width is the axis width plus those 2 px.
    const double left = l.plotWidth - 2;
    return QRectF(left, top, std::max(width, l.plotWidth + ChartLayout::kPriceAxisWidth - left), height);
}

// Labels the highest or lowest visible price with the distance of the close from it. With a close
// of 95, a high of 100 gives -5.0% and a low of 90 gives +5.6%. A value of zero is skipped because
// it is the divisor.
void paintExtremeLabel(QPainter& p, const ChartLayout& l, double close, double value, double y, QRgb color, bool above)
{
    if (value == 0 || std::isnan(value))
        return;
    const double pct = (close - value) / value * 100;
    const QString text = (pct >= 0 ? QStringLiteral("+") : QString()) + formatFixed(pct, 1) + QStringLiteral("%\n")
        + l.priceText(value);
    const auto t = layoutOverlayText(text, l.style->axisLabelStyle.withSize(10).withColor(color));
    const double h = t->height();
    // Centres the text on its price but keeps it inside the plot. A high at y = 3 with text 24 px
    // tall would start at -9 and is moved to 0; a low at y = 295 in a 300 px plot starts at 276
    // instead of 283.
    const double top = above ? std::max(0.0, y - h / 2) : std::min(l.plotHeight - h, y - h / 2);
    const double x0 = l.plotWidth + 2;
    fillBox(p, priceAxisBox(l, top - 2, std::min(t->width() + 8, 46.0), h + 4), Box::OverAxis);
    t->draw(p, QPointF(x0, top));
}

} // namespace

// In a 600 px plot a 120 px box goes to x = 476 for a pointer at 200 and to x = 4 for a pointer at
// 400, so it stays in the half away from the pointer.
double CrosshairPainter::tooltipLeft(const ChartLayout& l, double pointerX, double boxWidth)
{
    return pointerX < l.plotWidth / 2 ? l.plotWidth - boxWidth - 4 : 4;
}

void CrosshairPainter::paint(QPainter& p, const ChartLayout& l) const
{
    // With the crosshair off the host is told so by a null candle and index -1. A pointer over the
    // price axis, or where there is no candle, draws nothing and sends no report.
    if (!l.crosshairActive || !l.pointer) {
        report(nullptr, -1);
        return;
    }
    const double x = l.pointer->x();
    if (x >= l.plotWidth)
        return;
    const int i = l.indexAtX(x);
    if (i < 0 || i >= l.visibleCount())
        return;
    const CandlePtr& candle = (*l.visibleCandles)[size_t(i)];
    const CandleData& c = *candle;
    // The centre of the candle's slot: with bars 8 px wide and the first centre at 4, candle 5
    // lies at 44 wherever in its slot the pointer is.
    const double cx = i * l.barWidth + l.firstBarCenterX;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const PixelGrid grid(p);
    const QPen line(QColor::fromRgba(kLineColor), 1);
    const double lx = grid.lineX(cx);
    drawDashedLine(p, QPointF(lx, 0), QPointF(lx, l.plotHeight), line);
    const double yClose = grid.lineY(l.priceToY(c.close));
    drawDashedLine(p, QPointF(0, yClose), QPointF(l.plotWidth, yClose), line);
    if (l.volumeHeight > 0) {
        const double yv = grid.lineY(l.volumeToY(c.volume));
        drawDashedLine(p, QPointF(0, yv), QPointF(l.plotWidth, yv), line);
        const QPen mark(QColor::fromRgba(kMarkColor), 1);
        const ChartTextStyle markStyle = l.style->axisLabelStyle.withSize(9).withWeight(700).withColor(kMarkLabelColor);
        // The marks count the candle under the crosshair as the first, hence n + 1 in the label:
        // from candle 40, the marks 10, 20 and 30 stand on candles 31, 21 and 11. Those that fall
        // before the first visible candle or outside the plot are skipped.
        for (int n : {9, 19, 29}) {
            const int j = i - n;
            if (j < 0 || j >= l.visibleCount())
                continue;
            const double xj = j * l.barWidth + l.firstBarCenterX;
            if (xj < 0 || xj > l.plotWidth)
                continue;
            const double mx = grid.lineX(xj);
            drawDashedLine(p, QPointF(mx, l.volumeTop), QPointF(mx, l.volumeTop + l.volumeHeight), mark, 3, 3);
            const auto t = layoutOverlayText(QString::number(n + 1), markStyle);
            t->draw(p, QPointF(xj - t->width() / 2, l.volumeTop + 2));
        }
    }
    p.restore();

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    paintCrosshairLabels(p, l, c);
    paintCrosshairDateBadge(p, l, c, cx);
    p.restore();
    report(candle, l.globalIndexAtX(x));
}

void CrosshairPainter::paintCrosshairLabels(QPainter& p, const ChartLayout& l, const CandleData& c) const
{
    const ChartStyle& s = *l.style;
    const double x0 = l.plotWidth + 2;
    const double close = c.close;
    const double y = l.priceToY(close);
    // The price labels are a guarded group: a failure leaves them out and the tooltip still shows.
    try {
        // Optionals, so that an empty candle list gives no extremes instead of a false zero.
        std::optional<double> highest, lowest;
        for (const CandlePtr& v : *l.visibleCandles) {
            highest = highest ? std::max(*highest, v->high) : v->high;
            lowest = lowest ? std::min(*lowest, v->low) : v->low;
        }
        // A close that is itself the extreme gets no extra label, which would lie on the close's
        // own price label.
        if (highest && *highest != close)
            paintExtremeLabel(p, l, close, *highest, l.priceToY(*highest), s.riseColor, true);
        if (lowest && *lowest != close)
            paintExtremeLabel(p, l, close, *lowest, l.priceToY(*lowest), s.fallColor, false);

        const double last = l.visibleCandles->empty() ? close : l.visibleCandles->back()->close;
        // The move from this candle's close to the last visible one: 50 to 55 shows +10.00%. A
        // close of zero or less shows 0 and avoids the division.
        const double d = close > 0 ? (last - close) / close * 100 : 0;
        const auto price = layoutOverlayText(l.priceText(close), s.axisLabelStyle.withColor(kWhite));
        const auto change = layoutOverlayText((d >= 0 ? QStringLiteral("+") : QString()) + formatFixed(d, 2) + QStringLiteral("%"),
            s.axisLabelStyle.withSize(s.axisLabelStyle.size - 1).withColor(d >= 0 ? s.riseColor : s.fallColor));
        const double tw = std::max(price->width(), change->width());
        const double h = price->height() + change->height();
        fillBox(p, priceAxisBox(l, y - h / 2 - 2, tw + 8, h + 4), Box::OverAxis);
        price->draw(p, QPointF(x0 + (tw - price->width()) / 2, y - h / 2));
        change->draw(p, QPointF(x0 + (tw - change->width()) / 2, y - h / 2 + price->height()));
    } catch (...) {
    }

    const TooltipEntries entries = m_entriesOf ? m_entriesOf(c) : TooltipEntries{};
    if (entries.isEmpty())
        return;
    double kw = 0, vw = 0, kh = 0, vh = 0;
    QList<std::shared_ptr<const LaidOutText>> keys, values;
    for (const auto& e : entries) {
        keys << layoutOverlayText(e.first, s.tooltipTextStyle);
        values << layoutOverlayText(e.second, s.tooltipTextStyle);
        kw = std::max(kw, keys.back()->width());
        vw = std::max(vw, values.back()->width());
        kh += keys.back()->height();
        vh += values.back()->height();
    }
    // The 12 px are 4 before the keys, 4 between the columns and 4 after the values. With kw = 40
    // and vw = 60 the box is 112 wide, and the right-aligned values end at left + 108.
    const double boxW = kw + vw + 12;
    // One pixel between rows and 2 px above and below them: five rows of 14 px give 70 + 4 + 4 =
    // 78.
    const double boxH = std::max(kh, vh) + (entries.size() - 1) + 4;
    const double left = tooltipLeft(l, l.pointer ? l.pointer->x() : 0, boxW);
    const double top = 50;
    fillBox(p, QRectF(left, top, boxW, boxH), Box::OverPlot);
    double rowTop = top + 2;
    for (int k = 0; k < entries.size(); ++k) {
        const double rowH = std::max(keys[k]->height(), values[k]->height());
        keys[k]->draw(p, QPointF(left + 4, rowTop + (rowH - keys[k]->height()) / 2));
        values[k]->draw(p, QPointF(left + kw + 8 + vw - values[k]->width(), rowTop + (rowH - values[k]->height()) / 2));
        rowTop += rowH + 1;
    }
}

void CrosshairPainter::paintCrosshairDateBadge(QPainter& p, const ChartLayout& l, const CandleData& c, double x) const
{
    const auto t = layoutOverlayText(crosshairDateBadgeText(c.time), l.style->axisLabelStyle.withSize(11).withColor(kWhite));
    const double w = t->width() + 12;
    const double h = t->height() + 2;
    // Centred on the candle, then pushed back into the plot: an 80 px badge at x = 590 in a 600 px
    // plot starts at 520, not 550. If the badge is wider than the plot, the outer max() wins and
    // it starts at 0.
    const double left = std::max(0.0, std::min(x - w / 2, l.plotWidth - w));
    fillBox(p, QRectF(left, l.plotHeight, w, h), Box::OverAxis);
    t->draw(p, QPointF(left + 6, l.plotHeight + 1));
}

} // namespace tavo
