/*
 * Paints the chart's sub-panes: volume bars with the oscillator lines, MACD and bricks, each with
 * a grid and a legend row. Values pass through oscillatorToY, macdToY or brickToY, which share
 * paneY, so the grid, bars and lines of a pane agree on one scale. paintCandle draws a single bar,
 * paintFinish lays the lines over the visible range, and the legend item functions feed
 * paintLegendRow through paintLegend. Bars and lines take x from the centre of the first visible
 * bar, while grid and legend measure from the left edge of the plot.
 */
#include "charts/ui/chart_drawing.h"
#include "charts/ui/kline_layer_painter.h"
#include "text/formatters.h"
#include "text/localization.h"

#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

constexpr QRgb kJColor = 0xFFE91E63;
constexpr QRgb kRsiColor = 0xFF9C27B0;
constexpr QRgb kZlColor = 0xFF00BCD4;
constexpr QRgb kDifColor = 0xFF2196F3;
constexpr QRgb kDeaColor = 0xFFFF9800;
constexpr QRgb kSignalColor = 0xFFFF8F00;
constexpr QRgb kNeutralColor = 0xFF9E9E9E;
constexpr double kLegendRow = 20;

// Maps a value to a y, with larger values higher up. The legend row at the top and freeBottom
// pixels at the bottom stay free. With top 100, height 120, freeBottom 0, min 0 and span 100, the
// value 100 lands on 120, 25 on 195 and 0 on 220. Values outside the range are not clamped.
double paneY(double top, double height, double freeBottom, double v, double min, double span)
{
    // A flat range would divide by zero and a NaN would reach the painter as a coordinate, so both
    // fall back to the pane's top.
    if (height <= 0 || !(span != 0) || !std::isfinite(span) || !std::isfinite(v))
        return top;
    return top + kLegendRow + (height - kLegendRow - freeBottom) * (1 - (v - min) / span);
}

// Three grid lines (low, middle, high) with their values over the price axis. Each value stays
// inside its pane; in a pane too short for three, the high and the low come first and a value
// that would overlap one already written is left out.
void paintGrid(QPainter& p, const ChartLayout& l, const double (&values)[3], double (*toY)(const ChartLayout&, double),
               double paneTop, double paneHeight)
{
    const PixelGrid grid(p);
    const ChartTextStyle& style = l.style->axisLabelStyle;
    double ys[3];
    for (int k = 0; k < 3; ++k) {
        ys[k] = grid.lineY(toY(l, values[k]), 1);
        drawGridLine(p, ys[k], l.plotWidth, l.style->gridColor);
    }
    // A patch of the plot repainted during a drag does not reach the labels over the axis.
    if (!reachesClip(p, l.axisColumn()))
        return;
    AxisLabelPlacer placer(paneTop, paneTop + paneHeight);
    for (const int k : {2, 0, 1}) {
        const auto text = layoutText(formatFixed(values[k], 2), style);
        if (const auto top = placer.place(ys[k], text->height()))
            text->draw(p, QPointF(l.plotWidth + 4, *top));
    }
}

// Draws one series, limited to the candles the clip touches; last is inclusive, hence the + 1.
// Points sit at i * barWidth, so the painter's origin has to be the centre of the first visible
// bar. The accessor returns a finished y, not a raw value.
template <class ValueOf>
void drawPanePolyline(QPainter& p, const ChartLayout& l, QRgb color, ValueOf yOf)
{
    const int n = l.visibleCount();
    if (n == 0)
        return;
    const auto [first, last] = candlesInClip(p, n, l.barWidth);
    QVarLengthArray<QPointF, 512> pts;
    pts.reserve(last - first + 1);
    for (int i = first; i <= last; ++i)
        pts.append(QPointF(i * l.barWidth, yOf(*(*l.visibleCandles)[size_t(i)])));
    if (pts.isEmpty())
        return;
    p.setPen(seriesPen(p, QColor::fromRgba(color)));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pts.constData(), int(pts.size()));
}

// The shared bar rule: at least 1 px tall, corners clamp(b/4, 0.5, 2).
QRectF barRect(double x, double b, double y0, double y1)
{
    // The bar grows away from its base y0: 50 to 49.6 becomes 50 to 49. Equal ends extend down to
    // 51, so a zero value still shows.
    if (std::abs(y1 - y0) < 1)
        y1 = y1 >= y0 ? y0 + 1 : y0 - 1;
    return QRectF(QPointF(x - b / 2, std::min(y0, y1)), QPointF(x + b / 2, std::max(y0, y1)));
}

// All items are laid out first, so that each can be centred on the tallest one. An axis label size
// of 12 gives 11 here, and an unset size gives 9.
void paintLegendRow(QPainter& p, const ChartLayout& l, double top, double gap, const QList<ChartLegendItem>& items)
{
    const ChartTextStyle& base = l.style->axisLabelStyle;
    const ChartTextStyle style = base.withSize((base.size > 0 ? base.size : 10) - 1);
    QList<std::shared_ptr<const LaidOutText>> laid;
    double tallest = 0;
    for (const ChartLegendItem& it : items) {
        laid << layoutOverlayText(it.text, style);
        tallest = std::max(tallest, laid.back()->height());
    }
    double x = 28;
    for (int k = 0; k < items.size(); ++k) {
        const auto& t = laid[k];
        // A fully transparent item is not drawn but still advances x, so the items after it keep
        // their place. brickColor returns such a colour when zxh is 0.
        if (qAlpha(items[k].color) > 0)
            t->draw(p, QPointF(x, top + 3 + (tallest - t->height()) / 2), items[k].color);
        x += t->width() + gap;
    }
}

// A candle index under the crosshair, or -1.
int crosshairIndex(const ChartLayout& l)
{
    if (!l.crosshairActive || !l.pointer)
        return -1;
    const double x = l.pointer->x();
    if (x < 0 || x >= l.plotWidth)
        return -1;
    // With few candles the plot has empty room on the right, so the index is checked against the
    // count as well.
    const int i = l.indexAtX(x);
    return (i >= 0 && i < l.visibleCount()) ? i : -1;
}

QString shortestDecimal(double v)
{
    // 2.0, 1.25: the shortest text that reads back as the value, with at least one decimal.
    QString t = QString::number(v, 'g', 17);
    // Digits are added until the text parses back to the same double, so 1.25 stops at three.
    // Seventeen digits are enough for any finite double. A NaN equals nothing and keeps the
    // initial text.
    for (int prec = 1; prec <= 17; ++prec) {
        const QString c = QString::number(v, 'g', prec);
        if (c.toDouble() == v) {
            t = c;
            break;
        }
    }
    if (std::isfinite(v) && !t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')))
        t += QStringLiteral(".0");
    return t;
}

} // namespace

double oscillatorToY(const ChartLayout& l, double v)
{
    // Without a pane of their own the oscillator values share the volume pane, still on the J
    // scale. OscillatorGridLayer picks its pane by the same heights, so the two must change
    // together.
    double top = l.oscillatorTop, h = l.oscillatorHeight;
    if (!(l.oscillatorHeight > 0) && l.volumeHeight > 0) {
        top = l.volumeTop;
        h = l.volumeHeight;
    }
    // A height of 15 would leave paneY minus 5 px to spread the values over and turn the curve
    // upside down.
    if (h <= kLegendRow)
        return top;
    return paneY(top, h, 0, v, l.minJ, l.jSpan);
}

double macdToY(const ChartLayout& l, double v)
{
    if (!l.style->showMacd)
        return l.macdTop;
    return paneY(l.macdTop, l.macdHeight, 0, v, l.minMacd, l.macdSpan);
}

double brickToY(const ChartLayout& l, double v)
{
    if (!l.style->showBrick)
        return l.brickTop;
    // The lowest value ends 10 px above the pane's bottom, which leaves some room for a count
    // written under a brick.
    return paneY(l.brickTop, l.brickHeight, 10, v, l.minBrick, l.brickSpan);
}

// Picks the candle the legends describe: the one under the crosshair, else the focused one, else
// the newest, else the last visible. The index is -1 unless the crosshair made the choice, and
// brickLegendItems relies on that. The pointer is borrowed from the layout and must not outlive
// it.
const CandleData* legendCandle(const ChartLayout& l, int* visibleIndex)
{
    const int i = crosshairIndex(l);
    if (visibleIndex)
        *visibleIndex = i;
    if (i >= 0)
        return l.visibleAt(i);
    if (l.focusCandle)
        return l.focusCandle.get();
    if (l.lastCandle)
        return l.lastCandle.get();
    return l.visibleCount() > 0 ? l.visibleCandles->back().get() : nullptr;
}

// The signal colour needs both a rise and a vi of at least 90; a falling candle with vi 95 keeps
// the fall colour.
QRgb volumeBarColor(const ChartStyle& s, const CandleData& c)
{
    if (c.inc < 0)
        return s.fallColor;
    if (c.inc > 0)
        return c.vi >= 90 ? kSignalColor : s.riseColor;
    return kNeutralColor;
}

void VolumePaneLayer::paintCandle(QPainter& p, const ChartLayout& l, int i)
{
    const CandleData* c = l.visibleAt(i);
    if (!c || !(l.volumeHeight > 0))
        return;
    const ChartStyle& s = *l.style;
    // A slot of 10 px gives a 6.8 px bar with 1.7 px corners; a slot of 1 px gives the minimum of
    // 0.8 px with corners of 0.5.
    const double b = std::max(0.68 * l.barWidth, 0.8);
    const QRgb color = volumeBarColor(s, *c);
    // Bars of 3 px or less are filled, as an outline would leave hardly any inside. An inc of 0
    // counts as not falling, so neutral bars can be hollow too.
    const bool hollow = c->inc >= 0 && color != kSignalColor && b > 3;
    const QRectF r = barRect(i * l.barWidth, b, l.volumeToY(0), l.volumeToY(c->volume));
    drawBar(p, r, color, std::clamp(b / 4, 0.5, 2.0), hollow, BarCorners::Top, s.volumeOpacity);
}

void VolumePaneLayer::paintFinish(QPainter& p, const ChartLayout& l)
{
    if (l.visibleCount() == 0)
        return;
    const ChartStyle& s = *l.style;
    // These lines follow the oscillator scale and land in its pane or over the volume bars, as
    // oscillatorToY decides. A volume height of 0 therefore does not stop them.
    drawPanePolyline(p, l, kJColor, [&l](const CandleData& c) { return oscillatorToY(l, c.j); });
    if (s.showRsi)
        drawPanePolyline(p, l, kRsiColor, [&l](const CandleData& c) { return oscillatorToY(l, c.r1); });
    if (s.showShortWashout)
        drawPanePolyline(p, l, kZlColor, [&l](const CandleData& c) { return oscillatorToY(l, c.zl); });
}

QList<ChartLegendItem> volumeLegendItems(const ChartLayout& l)
{
    QList<ChartLegendItem> items;
    const CandleData* c = legendCandle(l);
    if (!(l.volumeHeight > 0) || l.visibleCount() == 0 || !c)
        return items;
    const ChartStyle& s = *l.style;
    // Volume is shown in units of ten thousand: 1234567 reads 123.46.
    items << ChartLegendItem{localizeText(QStringLiteral("成交量")) + QStringLiteral(": ") + formatFixed(c->volume / 10000, 2)
                                 + localizeText(QStringLiteral("万")),
        volumeBarColor(s, *c)};
    items << ChartLegendItem{QStringLiteral("J: ") + formatFixed(c->j, 2), kJColor};
    if (s.showRsi)
        items << ChartLegendItem{QStringLiteral("RSI: ") + formatFixed(c->r1, 2), kRsiColor};
    // The bracket holds zl minus j: 35 and 20 give "35.00 (15.00)".
    if (s.showShortWashout)
        items << ChartLegendItem{QStringLiteral("ZL: ") + formatFixed(c->zl, 2) + QStringLiteral(" (")
                                     + formatFixed(c->zl - c->j, 2) + QStringLiteral(")"),
            kZlColor};
    return items;
}

void VolumePaneLayer::paintLegend(QPainter& p, const ChartLayout& l) const
{
    const auto items = volumeLegendItems(l);
    if (!items.isEmpty())
        paintLegendRow(p, l, l.volumeTop, 12, items);
}

void OscillatorGridLayer::paintBackground(QPainter& p, const ChartLayout& l) const
{
    if (!(l.oscillatorHeight > 0) && !(l.volumeHeight > 0))
        return;
    const double values[3] = {l.minJ, (l.minJ + l.maxJ) / 2, l.maxJ};
    const bool own = l.oscillatorHeight > 0;
    paintGrid(p, l, values, &oscillatorToY, own ? l.oscillatorTop : l.volumeTop, own ? l.oscillatorHeight : l.volumeHeight);
}

void MacdPaneLayer::paintBackground(QPainter& p, const ChartLayout& l) const
{
    if (!l.style->showMacd || !(l.macdHeight > 0))
        return;
    // The middle line is zero, not the midpoint, so it coincides with the base the bars grow from.
    const double values[3] = {l.minMacd, 0, l.maxMacd};
    paintGrid(p, l, values, &macdToY, l.macdTop, l.macdHeight);
}

void MacdPaneLayer::paintCandle(QPainter& p, const ChartLayout& l, int i)
{
    const ChartStyle& s = *l.style;
    const CandleData* c = l.visibleAt(i);
    if (!c || !s.showMacd || !(l.macdHeight > 0))
        return;
    double b = std::max(0.68 * l.barWidth, 0.8);
    // In this style a bar keeps its full width only where dif reaches or crosses zero; the others
    // shrink to an eighth, 6.8 px to 0.85 px. A dif going from -0.02 to 0 counts and the next step
    // from 0 to 0.02 does not, so stopping on zero marks one bar, not two.
    if (s.macdZxStyle) {
        const CandleData* prev = l.visibleAt(i - 1);
        const bool crosses = prev && ((prev->dif < 0 && c->dif >= 0) || (prev->dif > 0 && c->dif <= 0));
        if (!crosses)
            b /= 8;
    }
    const bool up = c->mcd >= 0;
    const QRectF r = barRect(i * l.barWidth, b, macdToY(l, 0), macdToY(l, c->mcd));
    drawBar(p, r, up ? s.riseColor : s.fallColor, std::clamp(b / 4, 0.5, 2.0), up && b > 3,
        up ? BarCorners::Top : BarCorners::Bottom);
}

void MacdPaneLayer::paintFinish(QPainter& p, const ChartLayout& l)
{
    if (!l.style->showMacd || l.visibleCount() == 0 || !(l.macdHeight > 0))
        return;
    drawPanePolyline(p, l, kDifColor, [&l](const CandleData& c) { return macdToY(l, c.dif); });
    drawPanePolyline(p, l, kDeaColor, [&l](const CandleData& c) { return macdToY(l, c.dea); });
}

QList<ChartLegendItem> macdLegendItems(const ChartLayout& l)
{
    const ChartStyle& s = *l.style;
    const CandleData* c = legendCandle(l);
    if (!s.showMacd || !(l.macdHeight > 0) || l.visibleCount() == 0 || !c)
        return {};
    const QRgb main = c->mcd >= 0 ? s.riseColor : s.fallColor;
    // Shows the gap between dif and dea as a share of dea: 0.30 against 0.20 gives 50.00%. A
    // negative dea flips the sign, and a dea of 0 prints a dash instead of dividing by zero.
    const QString ratio = c->dea == 0 ? QStringLiteral("-")
                                      : formatFixed((c->dif - c->dea) / c->dea * 100, 2) + QStringLiteral("%");
    return {{QStringLiteral("MACD: ") + formatFixed(c->mcd, 3), main},
        {QStringLiteral("DIF: ") + formatFixed(c->dif, 3), kDifColor},
        {QStringLiteral("DEA: ") + formatFixed(c->dea, 3), kDeaColor}, {ratio, main}};
}

void MacdPaneLayer::paintLegend(QPainter& p, const ChartLayout& l) const
{
    const auto items = macdLegendItems(l);
    if (!items.isEmpty())
        paintLegendRow(p, l, l.macdTop, 8, items);
}

void BrickPaneLayer::paintBackground(QPainter& p, const ChartLayout& l) const
{
    if (!l.style->showBrick || !(l.brickHeight > 0))
        return;
    const double values[3] = {l.minBrick, (l.minBrick + l.maxBrick) / 2, l.maxBrick};
    paintGrid(p, l, values, &brickToY, l.brickTop, l.brickHeight);
}

namespace {

QRgb brickColor(const ChartStyle& s, const CandleData& c, const CandleData* prev)
{
    if (c.zxh == 0)
        return 0x00000000;
    QRgb color = c.zxh < 0 ? s.fallColor : s.riseColor;
    // The signal colour needs zxh to be exactly 1 and zth above two thirds of the previous one:
    // after 6, a zth of 4 is not enough and 4.5 is.
    if (s.brickTurnSignal && c.zxh == 1 && prev && c.zth > prev->zth * 2 / 3)
        color = kSignalColor;
    return color;
}

} // namespace

void BrickPaneLayer::paintCandle(QPainter& p, const ChartLayout& l, int i)
{
    const ChartStyle& s = *l.style;
    const CandleData* c = l.visibleAt(i);
    const CandleData* prev = l.visibleAt(i - 1);
    // A brick spans from the previous zxt to its own, so without a previous candle there is
    // nothing to draw.
    if (!c || !prev || !s.showBrick || !(l.brickHeight > 0) || c->zxh == 0)
        return;
    const double b = std::max(0.68 * l.barWidth, 0.8);
    const QRgb color = brickColor(s, *c, prev);
    const QRectF r = barRect(i * l.barWidth, b, brickToY(l, prev->zxt), brickToY(l, c->zxt));
    drawBar(p, r, color, std::clamp(b / 4, 0.5, 2.0), c->zxh > 0 && color != kSignalColor && b > 3, BarCorners::All);
    const int count = std::abs(c->zxh);
    // Counts such as 4, 8 and -8 are labelled. The text drops the sign; the colour and the
    // preferred side carry the direction.
    if (s.brick4x4 && count > 0 && count % 4 == 0) {
        const AntialiasingOn aa(p);
        const ChartTextStyle& base = s.axisLabelStyle;
        const auto t = layoutText(QString::number(count), base.withSize((base.size > 0 ? base.size : 12) - 2));
        const double x = i * l.barWidth - t->width() / 2;
        // Over a rising brick, under a falling one; on the other side where that would leave the
        // bricks' room (into the legend row, or past the pane's bottom), and not at all in a pane
        // too short for either.
        const double above = r.top() - 2 - t->height();
        const double below = r.bottom() + 2;
        const bool fitsAbove = above >= l.brickTop + kLegendRow;
        const bool fitsBelow = below + t->height() <= l.brickTop + l.brickHeight;
        // If the preferred side has no room, this test guarantees that the other one has. In a
        // pane starting at 300, a rising brick with its top at 325 and a 10 px text gives above =
        // 313, less than 320, so the text goes below.
        if (fitsAbove || fitsBelow)
            t->draw(p, QPointF(x, (c->zxh > 0 ? fitsAbove : !fitsBelow) ? above : below), color);
    }
}

QList<ChartLegendItem> brickLegendItems(const ChartLayout& l)
{
    const ChartStyle& s = *l.style;
    if (!s.showBrick || !(l.brickHeight > 0) || l.visibleCount() == 0)
        return {};
    int i = -1;
    const CandleData* c = legendCandle(l, &i);
    if (!c)
        return {};
    const CandleData* prev = nullptr;
    // The previous candle has to match the way legendCandle chose. Under the crosshair it is the
    // left neighbour, which for the first visible bar lies outside the slice. Otherwise it is
    // previousCandle, which the view's build() sets for the focused or newest candle.
    if (i >= 0)
        prev = i == 0 ? l.candleBeforeFirst.get() : l.visibleAt(i - 1);
    else
        prev = l.previousCandle.get();
    const QRgb color = brickColor(s, *c, prev);
    // The last item has its own colour, so it stays readable when a zxh of 0 makes the first two
    // transparent.
    return {{localizeText(QStringLiteral("砖值")) + QStringLiteral(": ") + formatFixed(c->zxt, 2), color},
        {localizeText(QStringLiteral("砖高")) + QStringLiteral(": ") + shortestDecimal(c->zth), color},
        {localizeText(QStringLiteral("砖势")) + QStringLiteral(": ") + QString::number(c->zxh), kNeutralColor}};
}

void BrickPaneLayer::paintLegend(QPainter& p, const ChartLayout& l) const
{
    const auto items = brickLegendItems(l);
    if (!items.isEmpty())
        paintLegendRow(p, l, l.brickTop, 12, items);
}

} // namespace tavo
