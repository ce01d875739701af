// The K-line chart's paths against their floors, 1000 × 600 with 240 visible bars (candles, five
// moving averages, volume with J, MACD with DIF and DEA, gap zones, signal tags, needles):
// - a full repaint (composite and pane legends from scratch) against the same picture drawn with
//   plain QPainter calls, and against the same bars in Qt Charts (240 dated candles, the averages,
//   and the volume and MACD panes as charts of their own);
// - a crosshair move (the cached composite, legends and crosshair) against a blit of the
//   composite, two dashed lines and the same texts drawn with drawText;
// - drag frames of the real view at 5000 and 1 000 000 loaded bars (pointer move, build, paint)
//   against a full repaint of the same layout by the same view, frame by frame.
// Every comparison is interleaved; the closing table holds the medians and their ratios.
#include "chart_fixtures.h"
#include "charts/crosshair_tooltip.h"
#include "charts/moving_average_line.h"
#include "charts/ui/chart_drawing.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/kline_composite_painter.h"
#include "charts/ui/kline_layer_painter.h"
#include "charts/ui/marker_layer.h"
#include "config/signal_tags.h"
#include "bench_env.h"
#include "floor_ratio.h"
#include "picture_diff.h"
#include "text/formatters.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#ifdef TAVO_HAVE_QTCHARTS
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QValueAxis>
#endif

using namespace tavo;
using namespace tavo::bench;

namespace {

// Each layout begins at loaded - kVisible, so a fixture needs at least 240 loaded bars or its
// first index would be negative.
constexpr int kVisible = 240;
// The layouts, the canvases, the cached pixmap, the Qt Charts scene rectangle and the drag view
// share this size. Pictures can therefore be compared pixel by pixel and the cached pixmap can be
// drawn at (0, 0) without scaling.
const QSizeF kSize(1000, 600);
constexpr int kReps = 15;

// The mask sets five bits (1 + 2 + 4 + 16 + 128 = 151), and the floors test the same mask, so a
// change here alters both sides. The brick and the two Zx options stay off because the floors have
// no drawing code for them; switching one on would give ours extra work.
ChartStyle benchStyle()
{
    ChartSettings st;
    st.maMask = 1 | 2 | 4 | 16 | 128;
    st.showBrick = false;
    st.showZxShort = st.showZxLong = false;
    return makeChartStyle(false, false, false, st);
}

// The candles are declared before the layout on purpose: members are initialised in declaration
// order, and the layout is built from the candles.
struct Fixture {
    // The visible window is the end of the series: with 5000 loaded bars it starts at index 4760
    // and covers the last 240.
    explicit Fixture(int loaded)
        : candles(fixtures::sampleCandles(loaded)),
          layout(fixtures::layoutOf(candles, loaded - kVisible, kVisible, kSize, benchStyle()))
    {
    }
    CandleList candles;
    ChartLayout layout;
};

// Builds the series and layout for a bar count on first use and keeps them for the rest of the
// process, so the million-bar series is made once for the benchmarks that share it. Callers fetch
// their fixture before the timed loop, which keeps that cost out of the figures. The static map
// has no lock; call this from one thread.
const Fixture& fixture(int loaded)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    // A count not seen before gets a null pointer inserted here, which the check below fills.
    // Since the map holds pointers, references handed out earlier stay valid as more counts are
    // added.
    auto& f = made[loaded];
    if (!f)
        f = std::make_unique<Fixture>(loaded);
    return *f;
}

QImage canvas()
{
    QImage img(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be filled before anything is blended over
    // it or compared.
    img.fill(Qt::white);
    return img;
}

QString dateLabelOf(const CandleData& c)
{
    // The candle time is in milliseconds since the epoch and is shown in local time, as the floor
    // does for its own date labels.
    return QDateTime::fromMSecsSinceEpoch(c.time).toString(QStringLiteral("yyMMdd"));
}

// Returns a new painter for each call, so nothing held in a painter object carries over from one
// repaint to the next. Prices get two decimals, matching the formatPrice call in the floor's grid.
KlineCompositePainter composite(const ChartLayout& l)
{
    return KlineCompositePainter(nullptr, l, dateLabelOf, [](double v) { return formatPrice(v, 2); }, {}, {}, {},
        MarkerLayer::factory());
}

void paintOurs(QImage& img, const ChartLayout& l)
{
    // The image is reused between repetitions, so it is cleared first; otherwise the translucent
    // parts would build up over the previous picture.
    img.fill(Qt::white);
    QPainter p(&img);
    KlineCompositePainter c = composite(l);
    c.paint(p);
    // The overlay goes over the finished composite. With the pointer flag off, no position and no
    // crosshair painter, it leaves the pane legends, which the floor draws with legendRow.
    KlineOverlayPainter(l, false, std::nullopt, nullptr).paint(p);
}

// ---- The bare floor: the same picture in plain QPainter calls, no layers, caches or snapping
// helpers; bars on whole pixels (what plain code gets crisp bars with), antialiasing for the rest.

QColor alpha(QRgb c, double a) { return colorWithAlpha(c, a); }

// Rounds each edge to a pixel boundary. QRect built from two points includes its bottom right
// pixel, hence the - 1: edges 10.4 and 13.6 round to 10 and 14, giving pixels 10 to 13, a width of
// 4. Rectangles that share an edge value round it alike and meet without a gap or an overlap.
QRect wholePixels(double left, double top, double right, double bottom)
{
    const int l = int(std::lround(left)), t = int(std::lround(top));
    return QRect(QPoint(l, t), QPoint(std::max(l, int(std::lround(right))) - 1, std::max(t, int(std::lround(bottom))) - 1))
        .normalized();
}

// Sets the font and pen on every call and does not restore them, so code that draws shapes after a
// text has to set its own pen again.
void bareText(QPainter& p, const QFont& f, QRgb color, const QRectF& box, int flags, const QString& text)
{
    p.setFont(f);
    p.setPen(QColor::fromRgba(color));
    p.drawText(box, flags, text);
}

void bareGrid(QPainter& p, const ChartLayout& l, QRgb grid, const QFont& font, QRgb textColor, double y, const QString& label)
{
    p.setPen(QPen(QColor::fromRgba(grid), 0.2));
    // Half a pixel is added to the whole part so the line runs through the middle of a pixel row:
    // y = 100.7 gives 100.5. The label below stays centred on the unrounded y, in the strip to the
    // right of the plot, so this has to run before the plot clip is set.
    p.drawLine(QPointF(0, std::floor(y) + 0.5), QPointF(l.plotWidth, std::floor(y) + 0.5));
    bareText(p, font, textColor, QRectF(l.plotWidth + 4, y - 10, 60, 20), Qt::AlignLeft | Qt::AlignVCenter, label);
}

void bareLine(QPainter& p, const QPolygonF& pts, QRgb color)
{
    QPen pen(QColor::fromRgba(color), 1);
    // A cosmetic pen keeps its width of one pixel under any painter transform. A series without
    // usable points arrives as an empty polygon and draws nothing.
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pts);
}

// Draws a bar from its base y0 to its end y1, used for candle bodies, volume and MACD alike. The
// end may lie above or below the base.
void bareBar(QPainter& p, double x, double b, double y0, double y1, QRgb color, double a, bool hollow)
{
    // A bar shorter than one pixel is stretched to one, away from its base: y0 = 300 and y1 =
    // 299.6 end at 299. With equal values, as when open equals close, it extends downwards.
    if (std::abs(y1 - y0) < 1)
        y1 = y1 >= y0 ? y0 + 1 : y0 - 1;
    const QRect r = wholePixels(x - b / 2, std::min(y0, y1), x + b / 2, std::max(y0, y1));
    if (!hollow) {
        p.fillRect(r, alpha(color, a));
        return;
    }
    p.fillRect(r, alpha(color, 0.15 * a));
    p.setPen(QPen(alpha(color, 0.9 * a), 1.2));
    p.setBrush(Qt::NoBrush);
    // The inset of 0.6 is half the pen width of 1.2, so the outline stays inside the filled
    // rectangle and a hollow bar is no wider than a solid one.
    p.drawRect(QRectF(r).adjusted(0.6, 0.6, -0.6, -0.6));
}

// Works directly from the layout in one pass: dates and grid first, because their labels lie
// outside the plot, then under a clip the bars with their marks, the gap zones and the lines, and
// the pane legends last. Later items cover earlier ones, so the order is part of the picture. The
// two save calls need their matching restores, since each restore brings back the clip the next
// part relies on.
void paintBareFloor(QImage& img, const ChartLayout& l)
{
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const ChartStyle& s = *l.style;
    const CandleVector& v = *l.visibleCandles;
    const int n = int(v.size());
    // Bar i has its centre at c + i * w; each x position below, and the index lookup for the
    // dates, rests on this.
    const double w = l.barWidth;
    const double c = l.firstBarCenterX;
    const QFont small = chartFont(s.smallLabelStyle);
    const QFont axis = chartFont(s.axisLabelStyle);
    const QFont legend = chartFont(s.axisLabelStyle.withSize(s.axisLabelStyle.size - 1));

    // One date for each full 180 pixels, spread evenly with a margin at both ends: a plot 940 wide
    // gets 5 dates at steps of 940 / 6, about 157 pixels.
    const int labels = int(l.plotWidth / 180);
    for (int k = 1; k <= labels; ++k) {
        const double x = l.plotWidth * k / (labels + 1);
        // Inverts the centre formula to find the bar under x. With w = 4 and c = 2, x = 157 gives
        // 157 / 4 = 39.25, so bar 39, which spans 156 to 160. The check that follows drops
        // positions with no bar.
        const int i = int((x - c + w / 2) / w);
        if (i >= 0 && i < n)
            bareText(p, small, s.smallLabelStyle.color, QRectF(x - 40, l.plotHeight, 80, 16), Qt::AlignCenter,
                QDateTime::fromMSecsSinceEpoch(v[size_t(i)]->time).toString(QStringLiteral("yyMMdd")));
    }
    // Five evenly spaced price levels, both ends included: a range of 10 to 14 gives 10, 11, 12,
    // 13 and 14.
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double price = l.minPrice + (l.maxPrice - l.minPrice) * f;
        bareGrid(p, l, s.gridColor, axis, s.axisLabelStyle.color, l.priceToY(price), formatPrice(price, 2));
    }
    for (double j : {l.minJ, (l.minJ + l.maxJ) / 2, l.maxJ})
        bareGrid(p, l, s.gridColor, axis, s.axisLabelStyle.color, oscillatorToY(l, j), formatFixed(j, 2));
    // The middle level is zero rather than the midpoint of the range, because the MACD bars stand
    // on the zero line.
    for (double m : {l.minMacd, 0.0, l.maxMacd})
        bareGrid(p, l, s.gridColor, axis, s.axisLabelStyle.color, macdToY(l, m), formatFixed(m, 2));

    p.save();
    // Bars at the edges, tag curves and average lines can reach past the plot; the clip keeps them
    // off the price labels and dates already drawn.
    p.setClipRect(QRectF(0, 0, l.plotWidth, l.plotHeight));
    // Bodies take 68 % of the bar spacing and leave the rest as a gap, with a lower limit of 0.8
    // pixels when bars are packed tightly.
    const double b = std::max(0.68 * w, 0.8);
    // Heights of the previous bar's tags, keyed by tag bit, so that a tag present on two
    // neighbouring bars can be joined by a curve.
    std::map<int, double> previousTagY;
    for (int i = 0; i < n; ++i) {
        const CandleData& k = *v[size_t(i)];
        const double x = c + i * w;
        // When close equals open, the sign of inc decides: an unchanged body with inc = 0.3 counts
        // as rising, with inc = -0.3 as falling.
        const bool rising = k.close > k.open || (k.close == k.open && k.inc >= 0);
        const QRgb color = rising ? s.riseColor : s.fallColor;
        const double yo = l.priceToY(k.open), yc = l.priceToY(k.close);
        const double top = std::min(yo, yc), bottom = std::max(yo, yc);
        const double yh = l.priceToY(k.high), yl = l.priceToY(k.low);
        const double wick = std::max(0.15 * w, 1.0);
        // The wick is drawn in two pieces, above and below the body. A single line would show
        // through a hollow body, whose fill is only 15 % opaque.
        if (top > yh)
            p.fillRect(wholePixels(x - wick / 2, yh, x + wick / 2, top), alpha(color, 0.5));
        if (bottom < yl)
            p.fillRect(wholePixels(x - wick / 2, bottom, x + wick / 2, yl), alpha(color, 0.5));
        // A rising body is hollow only when wider than 3 pixels, so the outline leaves some inside
        // visible: w = 5 gives b = 3.4 and a hollow body, w = 4 gives 2.72 and a solid one.
        bareBar(p, x, b, yo, yc, color, 1, rising && b > 3);
        const QRgb vc = volumeBarColor(s, k);
        // Hollowness follows inc here, not close against open as for the candle. A bar in the
        // colour 0xFFFF8F00 stays solid even when inc is not negative.
        bareBar(p, x, b, l.volumeToY(0), l.volumeToY(k.volume), vc, s.volumeOpacity, k.inc >= 0 && vc != 0xFFFF8F00 && b > 3);
        bareBar(p, x, b, macdToY(l, 0), macdToY(l, k.mcd), k.mcd >= 0 ? s.riseColor : s.fallColor, 1, k.mcd >= 0 && b > 3);

        // Needle diamond and tag marks below the low.
        double cursor = yl;
        if (s.showSingleNeedle && k.dzh == 1) {
            // Half the diamond's diagonal, a third of the bar spacing within limits: w = 4 gives
            // 2.5, w = 30 gives 10, w = 60 gives 14.
            const double g = std::clamp(w / 3, 2.5, 14.0);
            const QPointF m(x, yl + 0.8 * w + g);
            const QPointF pts[4] = {m + QPointF(0, -g), m + QPointF(g, 0), m + QPointF(0, g), m + QPointF(-g, 0)};
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(0xFFF44336, 0.8));
            p.drawPolygon(pts, 4);
            // The upper tip sits 0.8 * w below the low, so the lower one is 2 * g further down.
            // Moving the cursor there makes the tags stack under the diamond instead of over it.
            cursor = yl + 0.8 * w + 2 * g;
        }
        // Stays empty for a bar without tags. After the swap at the end of the loop the next bar
        // then finds no predecessor and starts its tags with dashes.
        std::map<int, double> tagY;
        if (k.tag != 0) {
            cursor += 0.8 * w;
            const QList<int>& bits = k.tagBits();
            for (int j = 0; j < bits.size(); ++j) {
                if (s.isTagHidden(bits[j]))
                    continue;
                // With w = 4 and no diamond, the first tag lies 3.2 + 1.5 = 4.7 pixels below the
                // low and the second at 10.7. Hidden tags are skipped before this step and take up
                // no room.
                cursor += j == 0 ? 1.5 : 6;
                tagY[bits[j]] = cursor;
                const QRgb tc = signalTagColor(bits[j]).rgba();
                const auto prev = previousTagY.find(bits[j]);
                if (i > 0 && prev != previousTagY.end()) {
                    QPainterPath curve(QPointF(x - w, prev->second));
                    // Both control points lie halfway between the bars, each at the height of its
                    // own end. The curve is therefore level where it meets a bar, and the segments
                    // of a run join without a kink.
                    curve.cubicTo(QPointF(x - w / 2, prev->second), QPointF(x - w / 2, cursor), QPointF(x, cursor));
                    p.setBrush(Qt::NoBrush);
                    // The wide, faint stroke goes first so that the thin line of the same path
                    // lies on top of it.
                    QPen glow(alpha(tc, 0.1), 3.5);
                    glow.setCapStyle(Qt::RoundCap);
                    p.setPen(glow);
                    p.drawPath(curve);
                    QPen line(alpha(tc, 0.85), 1.2);
                    line.setCapStyle(Qt::RoundCap);
                    p.setPen(line);
                    p.drawPath(curve);
                    p.setPen(Qt::NoPen);
                    p.setBrush(alpha(tc, 0.4));
                    p.drawEllipse(QPointF(x, cursor), 3, 3);
                    p.setBrush(Qt::white);
                    p.drawEllipse(QPointF(x, cursor), 1, 1);
                } else {
                    // A tag the previous bar did not have gets a short dash, 0.6 of the bar
                    // spacing long, instead of a curve.
                    QPen dash(alpha(tc, 0.8), 3);
                    dash.setCapStyle(Qt::RoundCap);
                    p.setPen(dash);
                    p.drawLine(QPointF(x - 0.3 * w, cursor), QPointF(x + 0.3 * w, cursor));
                }
            }
        }
        // Hands this bar's heights to the next one. Bars without tags must pass through here too,
        // or a later curve would start from a bar further back than x - w.
        previousTagY.swap(tagY);
    }

    // Gap zones: boxes from the middle candle, labels where they do not collide.
    p.save();
    // This replaces the plot clip instead of narrowing it, hence the save before it: the J, DIF
    // and DEA lines drawn later lie in the lower panes and need the wider clip back.
    p.setClipRect(QRectF(0, l.mainTop, l.plotWidth, l.mainHeight));
    // Label boxes already drawn. Zones are handled in list order, so an earlier zone keeps its
    // label and a later one that collides with it loses its own.
    QList<QRectF> placed;
    const QFont zoneFont = chartFont(ChartTextStyle{9, 0, 600, -0.2});
    const QFontMetricsF zm(zoneFont);
    auto free = [&placed](const QRectF& r) {
        for (const QRectF& q : placed)
            if (r.intersects(q.adjusted(-0.5, -0.5, 0.5, 0.5)))
                return false;
        return true;
    };
    for (const FvgZone& z : *l.fvgZones) {
        if (z.mitigatedAt && !s.showHistoryFvg)
            continue;
        // k2 counts from the start of the whole series, the drawing positions from the first
        // visible bar: with firstIndex 4760, a k2 of 4770 is bar 10 of the window. A candle left
        // of the window gives a negative x, and its box may still reach into view.
        const double x0 = c + (z.k2 - l.firstIndex) * w;
        if (x0 > l.plotWidth)
            continue;
        double left = x0 + b / 2;
        // A cheap test before any text is measured: a zone is skipped if even a box of 140 pixels,
        // or three bars if that is wider, would end more than two bars left of the plot.
        if (left + std::max(140.0, 3 * w) < -2 * w)
            continue;
        const QRgb color = z.mitigatedAt ? 0xFF94A3B8 : (z.isSupport ? 0xFF0EA5E9 : 0xFF8B5CF6);
        // Ranks count from 1 and map to the circled digits that begin at U+2460, so rank 1 adds ①
        // and rank 3 adds ③; a zone without a rank gets none.
        const QString t1 = QStringLiteral("FVG") + (z.rank ? QString(QChar(0x2460 + *z.rank - 1)) : QString())
            + QLatin1Char(' ') + formatFixed(z.top, l.decimals);
        const QString t2 = formatFixed(z.bottom, l.decimals);
        const bool labelled = !z.mitigatedAt && w >= 1.8;
        const double a = labelled ? std::max(std::max(zm.horizontalAdvance(t1), zm.horizontalAdvance(t2)) + 12, 3 * w)
                                  : std::max(48.0, 3 * w);
        const double right = std::min(left + a, l.plotWidth);
        // A box that would run past the right edge is moved left to keep its width: in a plot 940
        // wide, left = 900 with a width of 100 becomes 840 to 940. It stops at 0 if there is not
        // enough room.
        if (left + a > l.plotWidth)
            left = std::max(0.0, right - a);
        double yTop = std::min(l.priceToY(z.top), l.priceToY(z.bottom));
        double yBottom = std::max(l.priceToY(z.top), l.priceToY(z.bottom));
        // Keeps a very narrow price gap visible as a strip 2.5 pixels high.
        if (yBottom - yTop < 2.5)
            yBottom = yTop + 2.5;
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(color, z.mitigatedAt ? 0.12 : 0.14));
        p.drawRoundedRect(QRectF(QPointF(left, yTop), QPointF(right, yBottom)), 2, 2);
        if (!labelled)
            continue;
        const QRgb ink = qRgba(qRed(color), qGreen(color), qBlue(color), 245);
        const QRectF box1(left + 2.5, yTop + 1, zm.horizontalAdvance(t1) + 7, zm.height() + 3);
        if (free(box1)) {
            placed << box1;
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(color, 0.16));
            p.drawRoundedRect(box1, 3, 3);
            bareText(p, zoneFont, ink, box1, Qt::AlignCenter, t1);
        }
        // When both limits format to the same text, the first label already ends with it (FVG
        // 12.50 and 12.50), and a second label would only repeat it.
        if (t1.endsWith(t2))
            continue;
        // Mirrors the first box in the opposite corner: 2.5 pixels in from the right edge and 1 up
        // from the bottom. In a low, narrow zone the two boxes meet, and the check below then
        // drops this one.
        const QRectF box2(right - zm.horizontalAdvance(t2) - 9.5, yBottom - zm.height() - 4, zm.horizontalAdvance(t2) + 7,
            zm.height() + 3);
        if (free(box2)) {
            placed << box2;
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(color, 0.16));
            p.drawRoundedRect(box2, 3, 3);
            bareText(p, zoneFont, ink, box2, Qt::AlignCenter, t2);
        }
    }
    p.restore();

    // Averages, J, DIF and DEA.
    for (const MovingAverageLine& line : movingAverageLines()) {
        if (!(s.maMask & line.maskBit))
            continue;
        // Bars without a positive average add no point, so a line starts where its average does; a
        // gap in the middle would be bridged by a straight segment.
        QPolygonF pts;
        for (int i = 0; i < n; ++i)
            if (const double m = v[size_t(i)]->movingAverage(line.period).value_or(0); m > 0)
                pts << QPointF(c + i * w, l.priceToY(m));
        bareLine(p, pts, line.color(s.isDark));
    }
    QPolygonF jl, dif, dea;
    for (int i = 0; i < n; ++i) {
        // J goes through the oscillator scale, which shares the pane with the volume bars, while
        // DIF and DEA use the same MACD scale as the bars so that their heights can be compared.
        jl << QPointF(c + i * w, oscillatorToY(l, v[size_t(i)]->j));
        dif << QPointF(c + i * w, macdToY(l, v[size_t(i)]->dif));
        dea << QPointF(c + i * w, macdToY(l, v[size_t(i)]->dea));
    }
    bareLine(p, jl, 0xFFE91E63);
    bareLine(p, dif, 0xFF2196F3);
    bareLine(p, dea, 0xFFFF9800);
    p.restore();

    // Pane legends.
    auto legendRow = [&](double top, double gap, const QList<ChartLegendItem>& items) {
        const QFontMetricsF fm(legend);
        double x = 28;
        for (const ChartLegendItem& it : items) {
            bareText(p, legend, it.color, QRectF(x, top + 3, 400, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, it.text);
            // Each item starts after the measured width of the one before plus the gap: from x =
            // 28, a text 60 wide with a gap of 12 puts the next at 100.
            x += fm.horizontalAdvance(it.text) + gap;
        }
    };
    legendRow(l.volumeTop, 12, volumeLegendItems(l));
    legendRow(l.macdTop, 8, macdLegendItems(l));
}

void BM_FullRepaint(benchmark::State& state)
{
    const Fixture& f = fixture(5000);
    QImage ours = canvas(), floor = canvas();
    // Both pictures are painted once before the comparison, for the saved files and the pixel
    // count; neither belongs to the timed work.
    paintOurs(ours, f.layout);
    paintBareFloor(floor, f.layout);
    ours.save(bench::benchPicture(QStringLiteral("kline_full_repaint_ours.png")));
    floor.save(bench::benchPicture(QStringLiteral("kline_full_repaint_floor.png")));
    char extra[96];
    // The canvas has 600 000 pixels, so 30 000 differing ones make 5.0 %. The multiplication is
    // done in double.
    const double share = 100.0 * bench::differingPixels(ours, floor) / (double(ours.width()) * ours.height());
    std::snprintf(extra, sizeof extra, "its picture differs from ours in %.1f %% of pixels", share);
    compareWithFloor(state,
        {.path = "full repaint, 240 of 5000 bars", .floorName = "the same picture in plain QPainter calls", .goal = 1.2,
            .extra = extra},
        kReps, [&] { paintOurs(ours, f.layout); }, [&] { paintBareFloor(floor, f.layout); });
}
BENCHMARK(BM_FullRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(31);

// Our full repaint must not grow with the series.
void BM_FullRepaintLoaded(benchmark::State& state)
{
    // Both arguments show 240 bars, taken from the end of 1000 or 1 000 000, so any difference
    // between the two times comes from the loaded length. The library may call this function
    // several times while choosing an iteration count; the cached fixture spares a rebuild each
    // time.
    const Fixture& f = fixture(int(state.range(0)));
    QImage img = canvas();
    for (auto _ : state)
        paintOurs(img, f.layout);
}
BENCHMARK(BM_FullRepaintLoaded)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

#ifdef TAVO_HAVE_QTCHARTS
// Qt Charts with the same bars: 240 candles over a category axis of their dates, the five
// averages, and the volume (with J) and MACD (with DIF and DEA) panes as charts of their own,
// stacked at the panes' places.
struct QtChartsPicture {
    // The scene takes ownership of each chart added to it, and the charts own their series and
    // axes, so the bare new calls below need no delete.
    QGraphicsScene scene;

    // All charts are built here, once. The comparison times only paint, so setting up Qt Charts
    // does not count against it.
    explicit QtChartsPicture(const ChartLayout& l)
    {
        const CandleVector& v = *l.visibleCandles;
        QStringList dates;
        for (const CandlePtr& c : v)
            dates << QDateTime::fromMSecsSinceEpoch(c->time).toString(QStringLiteral("yyMMdd"));
        const ChartStyle& s = *l.style;

        auto makeChart = [&](const QRectF& place) {
            auto* chart = new QChart;
            chart->legend()->hide();
            chart->setAnimationOptions(QChart::NoAnimation);
            chart->setMargins(QMargins(0, 0, 0, 0));
            chart->setBackgroundRoundness(0);
            scene.addItem(chart);
            chart->setGeometry(place);
            return chart;
        };
        // 240 date labels would overlap: the category axis places the bars and draws no labels
        // or lines (ours draws five dates, so this leaves Qt Charts less to do).
        auto categoryAxis = [&dates](QChart* chart) {
            auto* axis = new QBarCategoryAxis;
            // Category i sits at position i, which is why lineOf can use the bar index as x. The
            // axis ignores a label it already holds, so the dates must all differ; several bars on
            // one day would shift the later ones.
            axis->append(dates);
            axis->setLabelsVisible(false);
            axis->setGridLineVisible(false);
            axis->setLineVisible(false);
            chart->addAxis(axis, Qt::AlignBottom);
            return axis;
        };
        // The value axes draw their grid and labels, as ours do (five price levels, three a pane).
        auto valueAxis = [](QChart* chart, double lo, double hi, Qt::Alignment side, int ticks) {
            auto* axis = new QValueAxis;
            axis->setRange(lo, hi);
            axis->setTickCount(ticks);
            axis->setLabelFormat(QStringLiteral("%.2f"));
            chart->addAxis(axis, side);
            return axis;
        };
        auto lineOf = [&](QChart* chart, QAbstractAxis* x, QAbstractAxis* y, QRgb color, auto valueOf) {
            auto* line = new QLineSeries;
            line->setPen(QPen(QColor::fromRgba(color), 1));
            for (size_t i = 0; i < v.size(); ++i)
                if (const double m = valueOf(*v[i]); std::isfinite(m))
                    line->append(double(i), m);
            // The series has to be in the chart before its axes are attached, since Qt Charts
            // refuses an axis for a series that does not belong to the same chart.
            chart->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        };

        QChart* main = makeChart(QRectF(0, 0, l.size.width(), l.mainTop + l.mainHeight));
        auto* candles = new QCandlestickSeries;
        candles->setIncreasingColor(QColor::fromRgba(s.riseColor));
        candles->setDecreasingColor(QColor::fromRgba(s.fallColor));
        for (const CandlePtr& c : v)
            candles->append(new QCandlestickSet(c->open, c->high, c->low, c->close, double(c->time)));
        main->addSeries(candles);
        QAbstractAxis* mx = categoryAxis(main);
        QAbstractAxis* my = valueAxis(main, l.minPrice, l.maxPrice, Qt::AlignRight, 5);
        candles->attachAxis(mx);
        candles->attachAxis(my);
        for (const MovingAverageLine& ma : movingAverageLines())
            if (s.maMask & ma.maskBit)
                lineOf(main, mx, my, ma.color(s.isDark), [p = ma.period](const CandleData& c) {
                    // A missing average becomes NaN, which lineOf filters out. The remaining
                    // points keep their own bar index and stay over their bars.
                    const double m = c.movingAverage(p).value_or(0);
                    return m > 0 ? m : NAN;
                });

        QChart* volume = makeChart(QRectF(0, l.volumeTop, l.size.width(), l.volumeHeight));
        auto* bars = new QBarSeries;
        auto* set = new QBarSet(QStringLiteral("volume"));
        for (const CandlePtr& c : v)
            *set << c->volume;
        bars->append(set);
        volume->addSeries(bars);
        QAbstractAxis* vx = categoryAxis(volume);
        QAbstractAxis* vy = valueAxis(volume, 0, l.maxVolume, Qt::AlignRight, 3);
        bars->attachAxis(vx);
        bars->attachAxis(vy);
        // J gets a value axis of its own on the left, because its range has nothing to do with the
        // volume scale on the right; both share the date axis.
        lineOf(volume, vx, valueAxis(volume, l.minJ, l.maxJ, Qt::AlignLeft, 3), 0xFFE91E63,
            [](const CandleData& c) { return c.j; });

        QChart* macd = makeChart(QRectF(0, l.macdTop, l.size.width(), l.macdHeight));
        auto* hist = new QBarSeries;
        auto* mset = new QBarSet(QStringLiteral("macd"));
        for (const CandlePtr& c : v)
            *mset << c->mcd;
        hist->append(mset);
        macd->addSeries(hist);
        QAbstractAxis* cx = categoryAxis(macd);
        QAbstractAxis* cy = valueAxis(macd, l.minMacd, l.maxMacd, Qt::AlignRight, 3);
        hist->attachAxis(cx);
        hist->attachAxis(cy);
        lineOf(macd, cx, cy, 0xFF2196F3, [](const CandleData& c) { return c.dif; });
        lineOf(macd, cx, cy, 0xFFFF9800, [](const CandleData& c) { return c.dea; });
        // The charts lay out their axes and plot areas from posted layout requests.
        QCoreApplication::sendPostedEvents();
    }

    void paint(QImage& img)
    {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Source and target rectangles are equal, so the scene is drawn without scaling and each
        // chart lands where its pane lies in the layout.
        scene.render(&p, QRectF(QPointF(0, 0), kSize), QRectF(QPointF(0, 0), kSize));
    }
};

void BM_QtCharts(benchmark::State& state)
{
    const Fixture& f = fixture(5000);
    QtChartsPicture charts(f.layout);
    QImage ours = canvas(), theirs = canvas();
    // Painting once beforehand supplies the saved picture and leaves first-time work in Qt Charts
    // outside the comparison.
    charts.paint(theirs);
    theirs.save(bench::benchPicture(QStringLiteral("kline_full_repaint_qtcharts.png")));
    compareWithFloor(state,
        {.path = "full repaint vs Qt Charts", .floorName = "Qt Charts: 240 dated candles, averages, volume and MACD charts",
            .goal = 0.5,
            .extra = {}},
        kReps, [&] { paintOurs(ours, f.layout); }, [&] { charts.paint(theirs); });
}
BENCHMARK(BM_QtCharts)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(31);
#endif

// ---- Crosshair moves: ours draws the cached composite and the overlay (legends and crosshair).

void paintCrosshairFloor(QPainter& p, const QPixmap& cached, const ChartLayout& l, double x)
{
    p.drawPixmap(0, 0, cached);
    const int i = l.indexAtX(x);
    // If no visible bar lies under x, the frame ends with the blit alone.
    const CandleData* c = l.visibleAt(i);
    if (!c)
        return;
    const ChartStyle& s = *l.style;
    const double cx = i * l.barWidth + l.firstBarCenterX;
    const QPen pen(QColor::fromRgba(0xAAFF6B6B), 1);
    // The vertical line snaps to the centre of the bar under the pointer and not to x itself.
    // Taking the floor and adding 0.5 keeps a one-pixel line on a single pixel column.
    drawDashedLine(p, QPointF(std::floor(cx) + 0.5, 0), QPointF(std::floor(cx) + 0.5, l.plotHeight), pen);
    // The horizontal line follows the bar's close, not the height of the pointer.
    const double y = std::floor(l.priceToY(c->close)) + 0.5;
    drawDashedLine(p, QPointF(0, y), QPointF(l.plotWidth, y), pen);

    // The same texts, each drawn once with drawText.
    const ChartLayout withPointer = l.withPointer(QPointF(x, 200));
    const QFont axis = chartFont(s.axisLabelStyle);
    const QFont small = chartFont(s.axisLabelStyle.withSize(s.axisLabelStyle.size - 1));
    const QFont tip = chartFont(s.tooltipTextStyle);
    const QFont badge = chartFont(s.axisLabelStyle.withSize(11));
    const QFont mark = chartFont(s.axisLabelStyle.withSize(9).withWeight(700));
    const QFont extreme = chartFont(s.axisLabelStyle.withSize(10));
    // Draws from a top left corner into a box of 300 by 40, high enough for the texts below that
    // hold a line break.
    auto text = [&p](const QFont& f, QRgb color, QPointF at, const QString& t) {
        p.setFont(f);
        p.setPen(QColor::fromRgba(color));
        p.drawText(QRectF(at, QSizeF(300, 40)), Qt::AlignLeft | Qt::AlignTop, t);
    };
    double row = 52;
    for (const auto& e : crosshairTooltipEntries(*c, QStringLiteral("600519_day"))) {
        text(tip, 0xFFFFFFFF, QPointF(8, row), e.first);
        text(tip, 0xFFFFFFFF, QPointF(60, row), e.second);
        row += 15;
    }
    // The extremes are searched afresh on every move over all 240 visible bars, as part of the
    // floor's cost.
    double hi = -INFINITY, lo = INFINITY;
    for (const CandlePtr& v : *l.visibleCandles) {
        hi = std::max(hi, v->high);
        lo = std::min(lo, v->low);
    }
    const double last = l.visibleCandles->back()->close;
    // Distance of the pointed close from the highest high: 95 against 100 gives -5.0%. The minus
    // comes from the number, whereas the text for the low adds its plus by hand: 100 against 80
    // gives +25.0%.
    text(extreme, s.riseColor, QPointF(l.plotWidth + 2, 2),
        formatFixed((c->close - hi) / hi * 100, 1) + QStringLiteral("%\n") + l.priceText(hi));
    text(extreme, s.fallColor, QPointF(l.plotWidth + 2, l.plotHeight - 30),
        QStringLiteral("+") + formatFixed((c->close - lo) / lo * 100, 1) + QStringLiteral("%\n") + l.priceText(lo));
    text(axis, 0xFFFFFFFF, QPointF(l.plotWidth + 2, y - 14), l.priceText(c->close));
    // The change from the pointed bar to the last visible one: from 50 to 55 it reads 10.00%.
    text(small, s.riseColor, QPointF(l.plotWidth + 2, y), formatFixed((last - c->close) / c->close * 100, 2) + QStringLiteral("%"));
    text(badge, 0xFFFFFFFF, QPointF(cx - 60, l.plotHeight + 1), crosshairDateBadgeText(c->time));
    // All three marks are drawn on one spot; the floor has to pay for the texts, not place them
    // well.
    for (const char* m : {"10", "20", "30"})
        text(mark, 0x99FF6B6B, QPointF(cx - 40, l.volumeTop + 2), QString::fromLatin1(m));
    double lx = 28;
    for (const ChartLegendItem& it : volumeLegendItems(withPointer)) {
        text(small, it.color, QPointF(lx, l.volumeTop + 3), it.text);
        // A fixed step of 90 pixels takes the place of measuring, so this floor contains no text
        // metrics.
        lx += 90;
    }
    lx = 28;
    for (const ChartLegendItem& it : macdLegendItems(withPointer)) {
        text(small, it.color, QPointF(lx, l.macdTop + 3), it.text);
        lx += 90;
    }
}

void BM_CrosshairMove(benchmark::State& state)
{
    const Fixture& f = fixture(5000);
    // Painted once, before the comparison starts, and then drawn by both sides. What differs
    // between them is only the overlay.
    QPixmap cached(kSize.toSize());
    cached.fill(Qt::white);
    {
        QPainter p(&cached);
        KlineCompositePainter c = composite(f.layout);
        c.paint(p);
    }
    auto cross = std::make_shared<const CrosshairPainter>(
        [](const CandleData& c) { return crosshairTooltipEntries(c, QStringLiteral("600519_day")); },
        CrosshairPainter::Report{});
    QImage ours = canvas(), floor = canvas();
    // Each move lands on the next bar, sweeping the plot back and forth (as a hand does).
    double xo = 10, xf = 10, step = f.layout.barWidth;
    // Moves one position by a bar and turns round at the limits. With a step of 4, going from 938
    // to 942 passes 940, so the step becomes -4 and x goes to 934, the bar before 938. The step is
    // shared, so a turn by either position also turns the other.
    auto next = [&step](double& x) {
        x += step;
        if (x > 940 || x < 10)
            step = -step, x += 2 * step;
    };
    compareWithFloor(state,
        {.path = "crosshair move", .floorName = "blit of the composite, two dashed lines, the same texts drawn",
            .goal = 1.5,
            .extra = {}},
        kReps,
        [&] {
            QPainter p(&ours);
            p.drawPixmap(0, 0, cached);
            // The pointer height of 200 is the one the floor passes to withPointer, so the legends
            // on both sides are made for the same pointer position.
            KlineOverlayPainter(f.layout, true, QPointF(xo, 200), cross).paint(p);
            next(xo);
        },
        [&] {
            QPainter p(&floor);
            paintCrosshairFloor(p, cached, f.layout, xf);
            next(xf);
        });
}
BENCHMARK(BM_CrosshairMove)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(31);

// ---- Drag frames of the real view: a left-button drag back and forth over the plot, one
// pointer move and one synchronous repaint per frame; the floor repaints the same layout from
// scratch in the same view.

double percentile(std::vector<double> v, double q)
{
    // The vector is taken by value because it is sorted here; the caller's samples keep their
    // order. Without samples the result is 0.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Picks an actual sample by nearest rank: of 800 values, q = 0.99 gives rank 792, index 791,
    // with eight values above it, and q = 1.0 gives the largest. q must be above 0, since rank 0
    // would turn into index -1.
    return v[std::min(v.size() - 1, size_t(std::ceil(q * double(v.size())) - 1))];
}

void BM_DragFrame(benchmark::State& state)
{
    const int loaded = int(state.range(0));
    KlineChartInnerView::Inputs in;
    in.candles = fixture(loaded).candles;
    in.klineCount = kVisible;
    in.style = std::make_shared<const ChartStyle>(benchStyle());
    in.chartKey = QStringLiteral("600519_day");
    KlineChartInnerView view(in);
    view.resize(kSize.toSize());
    view.show();
    QCoreApplication::processEvents();
    // The view is shown, its pending events are handled and it is painted once, so that the first
    // timed frame does not carry the start-up work.
    view.repaint();

    std::vector<double> ours, floor;
    QPoint at(100, 200);
    int dir = 1;
    auto move = [&view](QPoint p, Qt::MouseButtons buttons) {
        // A move has no button of its own; the held left button goes into the button state, which
        // is what makes it a drag. sendEvent returns only after the view has handled the event, so
        // that work falls inside the measured time.
        QMouseEvent e(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
    };
    using Clock = std::chrono::steady_clock;
    // Frames whose composite was painted again from scratch rather than moved and patched.
    std::vector<double> fromScratch;
    auto frame = [&] {
        at.rx() += 6 * dir;
        // The pointer may pass a limit by one step and comes back on the next frame: 100, 106, up
        // to 904, then 898. The 800 frames make nearly six sweeps of the plot.
        if (at.x() > 900 || at.x() < 100)
            dir = -dir;
        // The counters are read before the clock starts. A frame counts as painted from scratch
        // when the paint count rose during it and the reuse count did not.
        const int reusesBefore = view.compositeReuseCount(), paintsBefore = view.compositePaintCount();
        const auto t0 = Clock::now();
        move(at, Qt::LeftButton);
        view.repaint();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (view.compositePaintCount() > paintsBefore && view.compositeReuseCount() == reusesBefore)
            fromScratch.push_back(ms);
        return ms;
    };
    // Drops the cached composite so the repaint has to make it again. The pointer does not move,
    // so the view draws the layout its last frame left behind.
    auto full = [&view] {
        const auto t0 = Clock::now();
        view.dropCompositeCache();
        view.repaint();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    // One press before the loop and one release after it: all the frames belong to a single drag.
    QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    bool floorFirst = false;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (floorFirst) {
            b = full();
            a = frame();
        } else {
            a = frame();
            b = full();
        }
        // The order changes on each iteration, so neither side always runs right after the other
        // and gains or loses by it.
        floorFirst = !floorFirst;
        // Our frame alone is reported to the library, in seconds: 5 ms becomes 0.005. The floor's
        // times are kept only in their own vector.
        state.SetIterationTime(a / 1000.0);
        ours.push_back(a);
        floor.push_back(b);
        // The crosshair and layout reports queue behind the frames.
        if (ours.size() % 32 == 0)
            QCoreApplication::processEvents();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &release);

    // 1000 / 60 is about 16.7 ms, the time one frame has at 60 frames a second.
    const int over = int(std::count_if(ours.begin(), ours.end(), [](double ms) { return ms > 1000.0 / 60; }));
    const double floorMedian = medianOf(floor);
    char extra[240];
    std::snprintf(extra, sizeof extra,
        "%d of %zu frames over 16.7 ms (floor %d); worst %.1f ms; p99 of the floor %.2f ms; %zu painted from scratch "
        "(median %.2f ms)",
        over, ours.size(), int(std::count_if(floor.begin(), floor.end(), [](double ms) { return ms > 1000.0 / 60; })),
        percentile(ours, 1.0), percentile(floor, 0.99), fromScratch.size(), medianOf(fromScratch));
    const std::string bars = loaded >= 1000000 ? "1 000 000" : std::to_string(loaded);
    reportFloor(state,
        {.path = "drag frame median, " + bars + " loaded", .floorName = "full repaint of the same layout", .goal = 0.5,
            .extra = extra},
        ours, floor);
    // Added by hand because this row does not set two medians side by side: it holds our 99th
    // percentile against the floor's median, so even slow frames are measured against a typical
    // full repaint.
    floorFigures().push_back({.path = "drag frame p99, " + bars + " loaded",
        .floorName = "median full repaint of the same layout",
        .oursMs = percentile(ours, 0.99),
        .floorMs = floorMedian,
        .goal = 1.0,
        .extra = {}});
    state.counters["p99_ms"] = percentile(ours, 0.99);
    state.counters["over_16ms"] = over;
}
// The fixed count gives the percentiles the same number of samples on every run. At 800, eight
// frames lie above the 99th percentile.
BENCHMARK(BM_DragFrame)->Arg(5000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(800);

} // namespace

int main(int argc, char** argv)
{
    // A platform chosen in the environment is respected; otherwise the benchmark runs without a
    // display. This must come before QApplication is constructed, because that is when Qt loads
    // its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fonts, pixmaps and widgets used by the benchmarks need a living application object, so
    // it is created before they run and outlives them.
    QApplication app(argc, argv);
    return runBenchmarksWithFloors(argc, argv);
}
