/*
 * Draws the marks that lie over the candles: highlight bands, needle diamonds, tag dots with links
 * between neighbouring bars, a badge, and trades with their holding lines and labelled boxes.
 * paintCandle() handles the marks of one bar and remembers its tag heights for the next bar.
 * paintFinish() then draws the trades from a closing plan, which is computed once per layout and
 * settles where labels and boxes find room. X coordinates count from the centre of the first
 * visible bar; the plan's extents() add that offset back. The downward steps under a candle's low
 * are repeated in paintCandle(), tagY(), candleMarksBottom() and marksBottom(), so a change to one
 * must be made in all four.
 */
#include "charts/ui/marker_layer.h"

#include "charts/chart_math.h"
#include "charts/chart_redraw_ticker.h"
#include "charts/ui/chart_drawing.h"
#include "charts/ui/shape_stamps.h"
#include "config/signal_tags.h"
#include "text/formatters.h"
#include "text/localization.h"

#include <QDate>
#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>
#include <cmath>

namespace tavo {

namespace {

constexpr QRgb kHighlight = 0xFFFF5722;
constexpr QRgb kNeedle = 0xFFF44336;

// Cubic Bézier point: t = 0 gives p0, t = 1 gives p3, and t = 0.5 weighs the points 1/8, 3/8, 3/8,
// 1/8. With the control points given to cubicTo(), the result lies on the drawn curve.
QPointF bezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t)
{
    const double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Leaves the painter without a pen and with this brush, so callers set their own before drawing
// on.
void circle(QPainter& p, QPointF c, double r, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
}

// The prepared shapes of the marks, one per kind of mark and ink.
enum class Mark : quint64 { Dot = 1, Dash, Needle };

// Packs the kind from bit 40 up, the wide flag at bit 32 and the ARGB ink in the low 32 bits, so
// the parts cannot overlap. Whatever else changes the shape, such as the diamond's or the dash's
// half size, must go into a or b, or two different shapes would share one key.
ShapeStamps::Key markKey(Mark mark, QRgb ink, bool wide, double a = 0, double b = 0)
{
    return ShapeStamps::Key{(quint64(mark) << 40) | (quint64(wide) << 32) | quint64(ink), a, b};
}

// Falls back to 1 when the painter has no device or the device reports no positive ratio.
double deviceRatioOf(const QPainter& p)
{
    const QPaintDevice* dev = p.device();
    return dev && dev->devicePixelRatioF() > 0 ? dev->devicePixelRatioF() : 1.0;
}

// Lower tip of the diamond, which starts 0.8 bar widths under the low and is 2g high. With w = 9,
// g is 3 and the tip lies 7.2 + 6 = 13.2 px under the low; with w = 6, g is raised from 2 to 2.5.
double needleBottom(const ChartLayout& l, double yLow)
{
    const double w = l.barWidth;
    const double g = std::clamp(w / 3, 2.5, 14.0);
    return yLow + 0.8 * w + 2 * g;
}

// The lowest point a candle's own marks reach: its low, the single-needle diamond and the tag
// dots under it.
double candleMarksBottom(const ChartLayout& l, const CandleData& c)
{
    const ChartStyle& s = *l.style;
    const double yLow = l.priceToY(c.low);
    const bool needle = s.showSingleNeedle && c.dzh == 1;
    if (!needle && c.tag == 0)
        return yLow;
    double cursor = needle ? needleBottom(l, yLow) : yLow;
    if (c.tag != 0) {
        cursor += 0.8 * l.barWidth;
        const QList<int>& bits = c.tagBits();
        // j is the position in tagBits() with hidden tags counted in. Hidden tags take no room,
        // yet if the first one is hidden, the next steps by 6 and not by 1.5.
        for (int j = 0; j < bits.size(); ++j)
            if (!s.isTagHidden(bits[j]))
                cursor += j == 0 ? 1.5 : 6;
    }
    // The 3 px cover the radius of the last dot. With w = 10, no needle and two visible tags, the
    // result is 8 + 1.5 + 6 + 3 = 18.5 px under the low.
    return cursor + 3;
}

// Whether the box meets one placed before (touching edges do not); the one it meets.
const QRectF* meets(const QRectF& box, const QVarLengthArray<QRectF, 32>& placed)
{
    // Boxes meet when the gap between them is under 1 px on both axes: next to a right edge at 50,
    // a left edge at 50.5 meets and one at 51 does not. The pointer returned leads into the array,
    // so use it before anything is appended.
    for (const QRectF& r : placed)
        if (box.left() < r.right() + 1 && box.right() > r.left() - 1 && box.top() < r.bottom() + 1 && box.bottom() > r.top() - 1)
            return &r;
    return nullptr;
}

} // namespace

MarkerLayer::MarkerLayer(HighlightDates highlightDates, TradeMarkerList markers, const ChartRedrawTicker* trigger)
    : m_highlightDates(std::move(highlightDates)), m_markers(std::move(markers)), m_trigger(trigger)
{
    // Null lists become empty ones, so the paint methods can dereference them unchecked. The
    // trigger may stay null and is tested where it is used.
    if (!m_highlightDates)
        m_highlightDates = std::make_shared<const QHash<QString, QString>>();
    if (!m_markers)
        m_markers = std::make_shared<const QList<TradeMarker>>();
}

// Each call of the returned function makes a separate layer, with its own tag heights, inks and
// closing plan.
KlineCompositePainter::MarkerLayerFactory MarkerLayer::factory()
{
    return [](HighlightDates dates, TradeMarkerList markers, const ChartRedrawTicker* trigger) {
        return std::unique_ptr<KlineLayerPainter>(new MarkerLayer(std::move(dates), std::move(markers), trigger));
    };
}

// Centre height of one tag's dot, found by walking down exactly as paintCandle() does; none if the
// candle lacks the tag or the tag is hidden. With w = 10, no needle and two visible tags, the
// first lies 9.5 px and the second 15.5 px under the low.
std::optional<double> MarkerLayer::tagY(const ChartLayout& l, const CandleData& c, int bit)
{
    if (c.tag == 0 || !(c.tag & bit))
        return std::nullopt;
    const ChartStyle& s = *l.style;
    const double yLow = l.priceToY(c.low);
    double cursor = (s.showSingleNeedle && c.dzh == 1) ? needleBottom(l, yLow) : yLow;
    cursor += 0.8 * l.barWidth;
    const QList<int>& bits = c.tagBits();
    for (int j = 0; j < bits.size(); ++j) {
        if (s.isTagHidden(bits[j]))
            continue;
        cursor += j == 0 ? 1.5 : 6;
        if (bits[j] == bit)
            return cursor;
    }
    return std::nullopt;
}

// Index of the visible bar for a date, or -1. Without an exact match, the last bar before the date
// is taken. The comparison is on strings, so the bars must ascend and their date texts must sort
// like the dates themselves.
int MarkerLayer::matchDate(const ChartLayout& l, const QString& date)
{
    const QString d = date.trimmed();
    if (d.isEmpty())
        return -1;
    const int n = l.visibleCount();
    for (int j = 0; j < n; ++j) {
        const CandleData& c = *(*l.visibleCandles)[size_t(j)];
        const QString& dt = c.dateText();
        if (dt == d)
            return j;
        // The date falls between this bar and the next, or after the last visible one. On a daily
        // chart a Saturday lands on Friday's bar when the next bar is Monday's.
        if (dt < d && (j == n - 1 || (*l.visibleCandles)[size_t(j + 1)]->dateText() > d)) {
            const QDate target = QDate::fromString(d.left(10), QStringLiteral("yyyy-MM-dd"));
            if (!target.isValid())
                return -1;
            const QDate bar = QDateTime::fromMSecsSinceEpoch(c.time).date();
            // The distance is limited to 10 days, so a date far beyond the last visible bar, or
            // deep inside a long gap, is not pinned to an unrelated bar.
            return std::abs(bar.daysTo(target)) <= 10 ? j : -1;
        }
    }
    // Reached when no bar is visible or the date lies before the first one.
    return -1;
}

void MarkerLayer::paintCandle(QPainter& p, const ChartLayout& l, int i)
{
    // When bars of the same layout come one after the other, the heights just stored become the
    // previous bar's. After a jump or a new layout both maps are emptied, and the link below asks
    // tagY() instead. The layout is recognised by its address.
    if (m_lastLayout == &l && i == m_lastIndex + 1) {
        m_previousTagY.swap(m_currentTagY);
        m_currentTagY.clear();
    } else {
        m_previousTagY.clear();
        m_currentTagY.clear();
        m_lastLayout = &l;
    }
    // Set before the null check, so a missing bar still counts as a step in the sequence.
    m_lastIndex = i;
    const CandleData* c = l.visibleAt(i);
    if (!c)
        return;
    const ChartStyle& s = *l.style;
    const double w = l.barWidth;
    const double x = i * w;

    // A band of 80% of the bar width around the bar's centre, from the top down to 8 px above the
    // bottom of the plot. It is painted first, so the marks of this bar lie over it.
    if (!m_highlightDates->isEmpty() && m_highlightDates->contains(c->dateText())) {
        const PixelGrid grid(p);
        fillPixelRect(p, grid.snap(QRectF(QPointF(x - 0.4 * w, 0), QPointF(x + 0.4 * w, l.plotHeight - 8))),
            colorWithAlpha(kHighlight, 0.2));
    }

    const bool needle = s.showSingleNeedle && c->dzh == 1;
    const bool badge = s.showAmvHit && c->amvh == 1;
    if (!needle && c->tag == 0 && !badge)
        return;
    const AntialiasingOn aa(p);
    const double yLow = l.priceToY(c->low);
    double cursor = yLow;
    ShapeStamps& stamps = ShapeStamps::instance();
    const double dpr = deviceRatioOf(p);
    if (needle) {
        // The quantized size serves both as the key and as the size drawn, so a prepared diamond
        // matches its key.
        const double g = ShapeStamps::quantize(std::clamp(w / 3, 2.5, 14.0), dpr);
        stamps.stamp(p, QPointF(x, yLow + 0.8 * w + g), markKey(Mark::Needle, kNeedle, false, g),
            QRectF(-g - 1, -g - 1, 2 * g + 2, 2 * g + 2), [g](QPainter& sp) {
                const QPointF pts[4] = {QPointF(0, -g), QPointF(g, 0), QPointF(0, g), QPointF(-g, 0)};
                sp.setPen(Qt::NoPen);
                sp.setBrush(colorWithAlpha(kNeedle, 0.8));
                sp.drawPolygon(pts, 4);
            });
        // Uses the unrounded size here, as tagY() and the two bottom calculations do, so the dots
        // stay at the heights those compute.
        cursor = needleBottom(l, yLow);
    }

    if (c->tag != 0) {
        cursor += 0.8 * w;
        const bool wide = l.size.width() >= 600;
        const CandleData* prev = l.visibleAt(i - 1);
        const QList<int>& bits = c->tagBits();
        for (int j = 0; j < bits.size(); ++j) {
            const int bit = bits[j];
            if (s.isTagHidden(bit))
                continue;
            cursor += j == 0 ? 1.5 : 6;
            const double y = cursor;
            // Kept for the next bar, whose link starts from this height. Hidden tags are not
            // stored.
            m_currentTagY.insert(bit, y);
            // The reference serves just this round of the loop; the next ink() call may insert
            // into the map.
            const TagInk& tagInk = ink(bit);
            const QRgb tagColor = tagInk.color;
            // A tag that the previous bar also carries is drawn as a link ending in a dot. A tag
            // that starts here, or stands on the first visible bar, gets a short dash.
            if (i > 0 && prev && (prev->tag & bit)) {
                std::optional<double> yPrev;
                // The stored height is missing when painting did not come straight from the
                // previous bar, for example when a strip starts at this one. tagY() then works it
                // out, and if that gives none, the link runs level.
                if (auto it = m_previousTagY.constFind(bit); it != m_previousTagY.constEnd())
                    yPrev = *it;
                else
                    yPrev = tagY(l, *prev, bit);
                if (!yPrev)
                    yPrev = y;
                // The link from the previous bar's dot: its glow, then its line (the geometry
                // follows the two bars' lows, so it is drawn as it comes).
                const QPointF p0(x - w, *yPrev), p1(x - w / 2, *yPrev), p2(x - w / 2, y), p3(x, y);
                QPainterPath curve(p0);
                // Both control points sit halfway between the bars, so the curve leaves and
                // arrives horizontally. With x = 30 and w = 10 it runs from x = 20 to 30 with both
                // controls at x = 25.
                curve.cubicTo(p1, p2, p3);
                p.setBrush(Qt::NoBrush);
                p.setPen(tagInk.glow);
                p.drawPath(curve);
                p.setPen(tagInk.line);
                p.drawPath(curve);
                if (s.pulseAnimationOn() && m_trigger) {
                    // The ticker's value is the position along the link: 0 at the previous bar's
                    // dot, 1 at this one, and 0.5 midway in both directions. The pulse is drawn
                    // before the dot, which therefore covers it on arrival.
                    const QPointF dot = bezier(p0, p1, p2, p3, std::clamp(m_trigger->lastValue(), 0.0, 1.0));
                    p.setPen(Qt::NoPen);
                    p.setBrush(tagInk.pulse);
                    p.drawEllipse(dot, wide ? 4 : 2.8, wide ? 4 : 2.8);
                    p.setBrush(Qt::white);
                    p.drawEllipse(dot, wide ? 1.5 : 1, wide ? 1.5 : 1);
                }
                stamps.stamp(p, QPointF(x, y), markKey(Mark::Dot, tagColor, wide), QRectF(-3.5, -3.5, 7, 7),
                    [wide, &tagInk](QPainter& sp) {
                        sp.setPen(Qt::NoPen);
                        sp.setBrush(tagInk.dot);
                        sp.drawEllipse(QPointF(0, 0), wide ? 3 : 2, wide ? 3 : 2);
                        sp.setBrush(Qt::white);
                        sp.drawEllipse(QPointF(0, 0), wide ? 1 : 0.7, wide ? 1 : 0.7);
                    });
            } else {
                // Half of a dash 60% of the bar width long. Its 3 px pen with round caps reaches
                // 1.5 px past the line, which the 2 px margin of the stamp's bounds takes in.
                const double half = ShapeStamps::quantize(0.3 * w, dpr);
                stamps.stamp(p, QPointF(x, y), markKey(Mark::Dash, tagColor, false, half),
                    QRectF(-half - 2, -2, 2 * half + 4, 4), [half, &tagInk](QPainter& sp) {
                        sp.setPen(tagInk.dash);
                        sp.drawLine(QPointF(-half, 0), QPointF(half, 0));
                    });
            }
        }
        // Steps past the tags before the badge is placed, even when all of them are hidden.
        cursor += 1.5;
    }

    if (badge) {
        // The font size is rounded to tenths, so that zooming steps through a limited set of
        // sizes: w = 13.37 gives 6.685 and then 6.7.
        const double size = std::round(std::clamp(w / 2, 5.0, 9.5) * 10) / 10;
        const auto text = layoutText(QStringLiteral("0AMV"), ChartTextStyle{size, 0xFFFFFFFF, 800, -0.2});
        const double hp = std::clamp(0.25 * w, 2.0, 4.0);
        const double vp = std::clamp(0.14 * w, 1.2, 2.2);
        const double ah = std::clamp(0.22 * w, 1.8, 3.2);
        const double aw = std::clamp(0.2 * w, 1.8, 3.0);
        const double radius = std::clamp(0.25 * w, 2.2, 4.0);
        const double bw = text->width() + 2 * hp;
        const double bh = text->height() + 2 * vp;
        // The arrow tip sits 0.48 bar widths under the last mark, but is raised where the badge
        // would leave the pane. With a pane bottom at 300, bh = 14 and ah = 3, the tip stays at
        // 281 or higher and the badge ends at 298.
        const double tip = std::min(cursor + 0.48 * w, l.mainTop + l.mainHeight - bh - ah - 2);
        const double top = tip + ah;
        // Within this block the name means the rectangle and hides the flag tested above.
        const QRectF badge(x - bw / 2, top, bw, bh);
        const QRgb halo = s.isDark ? 0xFFFBBF24 : 0xFFD97706;
        const QRgb fill = s.isDark ? 0xFFF59E0B : 0xFFD97706;
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithAlpha(halo, 0.2));
        p.drawRoundedRect(badge.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
        p.setBrush(colorWithAlpha(fill, 0.95));
        // The arrow's base lies 0.5 px inside the badge, so no gap shows between the two.
        const QPointF arrow[3] = {QPointF(x, tip), QPointF(x + aw, top + 0.5), QPointF(x - aw, top + 0.5)};
        p.drawPolygon(arrow, 3);
        p.drawRoundedRect(badge, radius, radius);
        text->draw(p, QPointF(x - text->width() / 2, top + vp));
    }
}

// Lines are painted before boxes, so the boxes lie over them. m_isDark is set here because
// paintHoldingLines() receives the plan but not the layout's style.
void MarkerLayer::paintFinish(QPainter& p, const ChartLayout& l)
{
    if (m_markers->isEmpty() || l.visibleCount() == 0)
        return;
    m_isDark = l.style->isDark;
    const ClosingPlan& plan = closingPlan(l);
    paintHoldingLines(p, plan);
    paintMarkerBoxes(p, plan);
}

// Recomputes when the layout's address differs from that of the cached plan. A layout changed in
// place would go unnoticed, so it must stay fixed while this layer uses it. The reference is good
// until the plan is made again.
const MarkerLayer::ClosingPlan& MarkerLayer::closingPlan(const ChartLayout& l)
{
    if (!m_plan || m_planLayout != &l) {
        m_plan = planClosing(l, *m_markers);
        m_planLayout = &l;
    }
    return *m_plan;
}

const MarkerLayer::TagInk& MarkerLayer::ink(int bit)
{
    // Made once per tag and layer: the marks of a paint reuse their pens and brushes.
    auto it = m_inks.find(bit);
    if (it == m_inks.end()) {
        const QRgb color = signalTagColor(bit).rgba();
        TagInk made;
        made.color = color;
        made.glow = QPen(colorWithAlpha(color, 0.1), 3.5);
        made.glow.setCapStyle(Qt::RoundCap);
        made.line = QPen(colorWithAlpha(color, 0.85), 1.2);
        made.line.setCapStyle(Qt::RoundCap);
        made.dash = QPen(colorWithAlpha(color, 0.8), 3);
        made.dash.setCapStyle(Qt::RoundCap);
        made.pulse = QBrush(colorWithAlpha(color, 0.6));
        made.dot = QBrush(colorWithAlpha(color, 0.4));
        it = m_inks.insert(bit, made);
    }
    return *it;
}

// Lowest point the dots and diamonds of the visible candles reach, and at least the bottom of the
// main pane. The badge needs no part in this, since paintCandle() keeps it inside the pane.
double MarkerLayer::marksBottom(const ChartLayout& l)
{
    double bottom = l.mainTop + l.mainHeight;
    const ChartStyle& s = *l.style;
    const double w = l.barWidth;
    for (const CandlePtr& cp : *l.visibleCandles) {
        const CandleData& c = *cp;
        const bool needle = s.showSingleNeedle && c.dzh == 1;
        if (!needle && c.tag == 0)
            continue;
        const double yLow = l.priceToY(c.low);
        double cursor = needle ? needleBottom(l, yLow) : yLow;
        if (c.tag != 0) {
            cursor += 0.8 * w;
            const QList<int>& bits = c.tagBits();
            for (int j = 0; j < bits.size(); ++j)
                if (!s.isTagHidden(bits[j]))
                    cursor += j == 0 ? 1.5 : 6;
        }
        // Dots and the pulse dot reach 4 px past their centre, round caps and glows less.
        if (std::isfinite(cursor))
            bottom = std::max(bottom, cursor + 6);
    }
    return bottom;
}

// Pairs exits with entries, both as visible bar indexes. A trade is dropped when either end has no
// matching bar or no positive price.
QList<MarkerLayer::HoldingSegment> MarkerLayer::holdingSegments(const ChartLayout& l, const QList<TradeMarker>& markers)
{
    QList<HoldingSegment> out;
    for (int k = 0; k < markers.size(); ++k) {
        const TradeMarker& m = markers[k];
        if (m.isEntry())
            continue;
        const int exit = matchDate(l, m.date);
        if (exit < 0 || m.price <= 0)
            continue;
        int entry = -1;
        double entryPrice = 0;
        // The pairing recorded in the marker comes first. If it is absent or its date has no
        // visible bar, the search below takes over.
        if (m.pairedDate && !m.pairedDate->isEmpty()) {
            entry = matchDate(l, *m.pairedDate);
            entryPrice = m.pairedPrice.value_or(0);
        }
        if (entry < 0) {
            // Looks back through the list for the nearest entry and stops there, even if that
            // entry has no visible bar. This needs the markers in order of time.
            for (int b = k - 1; b >= 0; --b) {
                if (markers[b].isEntry()) {
                    entry = matchDate(l, markers[b].date);
                    entryPrice = markers[b].price;
                    break;
                }
            }
        }
        // An exit on the same bar as its entry is kept, while one before it is dropped. The check
        // on the entry price also keeps the division below away from zero.
        if (entry < 0 || entryPrice <= 0 || exit < entry)
            continue;
        // Without a recorded rate, the return comes from the prices: in at 10 and out at 11 gives
        // 0.1.
        out.append({entry, exit, entryPrice, m.price, m.returnRate.value_or((m.price - entryPrice) / entryPrice), m.holdDays});
    }
    return out;
}

// Works out all positions without painting. Line labels claim their room first, then the boxes in
// list order, each keeping off what was placed before it. The order of the markers therefore
// decides who gets the better place.
MarkerLayer::ClosingPlan MarkerLayer::planClosing(const ChartLayout& l, const QList<TradeMarker>& markers)
{
    ClosingPlan plan;
    plan.originX = l.firstBarCenterX;
    if (markers.isEmpty() || l.visibleCount() == 0)
        return plan;
    const ChartStyle& s = *l.style;
    const double w = l.barWidth;
    const double c = l.firstBarCenterX;
    const double bottom = l.mainTop + l.mainHeight - 4;
    // Prices outside the pane are held at its edge, between 36 px from the top and 4 px above the
    // bottom.
    auto yOf = [&](double price) { return safeClamp(l.priceToY(price), 36, bottom); };
    // What is written so far (translated coordinates): later labels and boxes keep off it.
    QVarLengthArray<QRectF, 32> placed;
    for (const HoldingSegment& seg : holdingSegments(l, markers)) {
        ClosingPlan::Line line;
        const double ret = seg.returnRate;
        // Red stands for a gain and green for a loss, and a return of exactly 0 counts as a gain.
        line.color = ret >= 0 ? (s.isDark ? 0xFFF87171 : 0xFFEF4444) : (s.isDark ? 0xFF34D399 : 0xFF10B981);
        line.from = QPointF(seg.entryIndex * w, yOf(seg.entryPrice));
        line.to = QPointF(seg.exitIndex * w, yOf(seg.exitPrice));
        // A label needs bars of at least 7 px and a line at least 36 px wide: at w = 8, five bars
        // (40 px) are enough and four (32 px) are not.
        if (std::abs(line.to.x() - line.from.x()) >= 36 && w >= 7) {
            QString text = (ret >= 0 ? QStringLiteral("+") : QString()) + formatFixed(ret * 100, 1) + QStringLiteral("%");
            if (seg.holdDays && *seg.holdDays > 0)
                text += QStringLiteral(" · ") + QString::number(*seg.holdDays) + localizeText(QStringLiteral("天"));
            line.label = layoutText(text, ChartTextStyle{7.8, line.color, 700});
            // Centred on the middle of the line, with 3 px of padding at the sides and 2 px above
            // and below. paintHoldingLines() places the text by the same figures.
            const QPointF mid = (line.from + line.to) / 2;
            line.labelBox = QRectF(mid.x() - (line.label->width() + 6) / 2, mid.y() - (line.label->height() + 4) / 2,
                line.label->width() + 6, line.label->height() + 4);
            // A label that would cover another one is left out; its line still shows the trade.
            if (meets(line.labelBox, placed))
                line.label.reset();
            else
                placed.append(line.labelBox);
        }
        plan.lines.append(line);
    }
    const bool compact = w < 7;
    for (const TradeMarker& m : markers) {
        if (m.date.trimmed().isEmpty() || m.price <= 0)
            continue;
        const int idx = matchDate(l, m.date);
        // matchDate() may return -1 here, so visibleAt() has to answer null for an index out of
        // range.
        const CandleData* candle = l.visibleAt(idx);
        if (!candle)
            continue;
        ClosingPlan::Box box;
        box.x = idx * w;
        box.yPrice = yOf(m.price);
        const bool entry = m.isEntry();
        const bool gain = m.returnRate.value_or(0) >= 0;
        box.color = entry ? (s.isDark ? 0xFF0284C7 : 0xFF0369A1)
                          : (gain ? (s.isDark ? 0xFFDC2626 : 0xFFB91C1C) : (s.isDark ? 0xFF059669 : 0xFF047857));
        box.text = layoutText(markerText(m, compact, l.decimals), ChartTextStyle{8.2, 0xFFFFFFFF, 700});
        // The padding is 4.5 px at the sides and 2.4 px above and below; paintMarkerBoxes()
        // offsets the text by the same amounts.
        const double bw = box.text->width() + 9;
        const double bh = box.text->height() + 4.8;
        // These limits keep the box 2 px inside the plot. With c = 5, a plot 400 px wide and bw =
        // 60, the left edge may run from -3 to 333, and at 333 the box ends at 5 + 333 + 60 = 398.
        const double minLeft = 2 - c;
        const double maxLeft = l.plotWidth - c - bw - 2;
        // Room for the box at a left edge, on one side of the candles under its width (below
        // them for an entry, above for an exit): past any box or label already there, inside the
        // pane. None when that side is full.
        auto roomAt = [&](double left, bool under) -> std::optional<double> {
            double highest = yOf(candle->high);
            double lowest = yOf(candle->low);
            if (w > 0) {
                // The bars whose slots touch the width of the box. With w = 10, left = 23 and bw =
                // 40, these are bars 2 to 6: bar 2 covers 15 to 25, bar 6 covers 55 to 65.
                const int firstUnder = std::max(0, int(std::ceil((left - w / 2) / w)));
                const int lastUnder = std::min(l.visibleCount() - 1, int(std::floor((left + bw + w / 2) / w)));
                for (int i = firstUnder; i <= lastUnder; ++i) {
                    const CandleData* below = l.visibleAt(i);
                    if (!below)
                        continue;
                    // Highs and lows are limited to the usable height like the prices, and values
                    // that are not finite are passed over. The low includes the candle's diamond
                    // and tag dots, so a box below keeps clear of them too.
                    const double high = l.priceToY(below->high);
                    const double low = candleMarksBottom(l, *below);
                    if (std::isfinite(high))
                        highest = std::min(highest, std::max(high, 36.0));
                    if (std::isfinite(low))
                        lowest = std::max(lowest, std::min(low, bottom));
                }
            }
            // Of the 7 px gap to the candles, the arrow takes 3.2.
            double top = under ? lowest + 7 : highest - 7 - bh;
            // Each collision moves the box further from the candles until it fits or leaves the
            // pane; the count bounds the work.
            for (int tries = 0; tries < 16; ++tries) {
                if (top < 36 || top + bh > bottom)
                    return std::nullopt;
                const QRectF* hit = meets(QRectF(left, top, bw, bh), placed);
                if (!hit)
                    return top;
                // The 2 px step is more than the 1 px margin of meets(), so the box just passed
                // cannot be hit again. Under a box ending at 120, the next try starts at 122.
                top = under ? hit->bottom() + 2 : hit->top() - 2 - bh;
            }
            return std::nullopt;
        };
        // Centred on its candle first, then reaching to one side of it (the arrow still meets the
        // box); its own side before the other.
        const double lefts[3] = {safeClamp(box.x - bw / 2, minLeft, maxLeft), safeClamp(box.x - 5, minLeft, maxLeft),
                                 safeClamp(box.x + 5 - bw, minLeft, maxLeft)};
        double left = lefts[0];
        std::optional<double> top;
        bool underCandle = entry;
        // Entries try below the candle first, exits above it. All three left edges are tried on
        // one side before the other side gets its turn, and the first free place ends the search.
        for (const bool under : {entry, !entry}) {
            for (const double at : lefts)
                if ((top = roomAt(at, under))) {
                    left = at;
                    underCandle = under;
                    break;
                }
            if (top)
                break;
        }
        // No free room anywhere near (trades crowded in a short pane): the dot alone marks the
        // trade, in its colour, rather than a box written over others.
        if (!top) {
            // An empty text marks a trade shown as a dot. extents() and paintMarkerBoxes() test it
            // before reading box, tip or base, which are not set in this case.
            box.text.reset();
            plan.boxes.append(box);
            continue;
        }
        if (underCandle) {
            box.tip = *top - 3.2;
            box.base = *top;
        } else {
            box.tip = *top + bh + 3.2;
            box.base = *top + bh;
        }
        box.box = QRectF(left, *top, bw, bh);
        // Just boxes with text claim room here; dots do not keep later boxes away.
        placed.append(box.box);
        plan.boxes.append(box);
    }
    return plan;
}

// The painted area of each line, then of each box, in plan order and moved by originX. sameAs()
// relies on that order to compare them by index.
QList<QRectF> MarkerClosingPlan::extents() const
{
    QList<QRectF> out;
    for (const Line& line : lines) {
        // The line may rise or fall, hence normalized(). The 2 px margin covers half of the 3.2 px
        // pen.
        QRectF r = QRectF(line.from, line.to).normalized().adjusted(-2, -2, 2, 2);
        if (line.label)
            r |= line.labelBox.adjusted(-1, -1, 1, 1);
        out << r.translated(originX, 0);
    }
    for (const Box& b : boxes) {
        QRectF r = QRectF(QPointF(b.x - 3, b.yPrice - 3), QPointF(b.x + 3, b.yPrice + 3));
        // A labelled trade also covers its box and the stem between the price dot and the arrow
        // tip, whichever of the two is higher.
        if (b.text) {
            r |= b.box.adjusted(-1, -1, 1, 1);
            r |= QRectF(QPointF(b.x - 3, std::min(b.yPrice, b.tip) - 3), QPointF(b.x + 3, std::max(b.yPrice, b.tip) + 3));
        }
        out << r.translated(originX, 0);
    }
    return out;
}

// Whether this plan looks like the earlier one moved sideways by dx, with heights unchanged within
// a tiny tolerance. If the area moved from x = 50 to 47, dx must be -3. The counts are compared
// first, so the loops can index both plans.
bool MarkerClosingPlan::sameAs(const MarkerClosingPlan& before, double dx) const
{
    if (lines.size() != before.lines.size() || boxes.size() != before.boxes.size())
        return false;
    const QList<QRectF> a = extents();
    const QList<QRectF> b = before.extents();
    constexpr double e = 1e-6;
    for (qsizetype k = 0; k < a.size(); ++k) {
        const QRectF& x = a[k];
        const QRectF& y = b[k];
        if (std::abs(x.left() - y.left() - dx) > e || std::abs(x.right() - y.right() - dx) > e
            || std::abs(x.top() - y.top()) > e || std::abs(x.bottom() - y.bottom()) > e)
            return false;
    }
    // Equal areas do not prove equal looks: a change of theme alters the colours and moves
    // nothing.
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (lines[k].label != before.lines[k].label || lines[k].color != before.lines[k].color)
            return false;
    for (qsizetype k = 0; k < boxes.size(); ++k)
        if (boxes[k].text != before.boxes[k].text || boxes[k].color != before.boxes[k].color)
            return false;
    return true;
}

// The same areas as in extents(), but without originX, because this painter already counts from
// the first bar's centre. Lines outside the clip are skipped.
void MarkerLayer::paintHoldingLines(QPainter& p, const ClosingPlan& plan)
{
    for (const ClosingPlan::Line& line : plan.lines) {
        QRectF extent = QRectF(line.from, line.to).normalized().adjusted(-2, -2, 2, 2);
        if (line.label)
            extent |= line.labelBox.adjusted(-1, -1, 1, 1);
        if (!reachesClip(p, extent))
            continue;
        // A wide faint stroke under a thin strong one gives the line a soft edge. Both use the
        // same dash pattern, so their dashes coincide.
        QPen wide(colorWithAlpha(line.color, 0.12), 3.2);
        wide.setCapStyle(Qt::RoundCap);
        drawDashedSegment(p, line.from, line.to, wide, 5, 3.5);
        QPen thin(colorWithAlpha(line.color, 0.75), 1.1);
        thin.setCapStyle(Qt::RoundCap);
        drawDashedSegment(p, line.from, line.to, thin, 5, 3.5);
        if (!line.label)
            continue;
        p.setPen(QPen(colorWithAlpha(line.color, 0.45), 0.6));
        p.setBrush(colorWithAlpha(m_isDark ? 0xFF18181B : 0xFFFFFFFF, 0.88));
        p.drawRoundedRect(line.labelBox, 3, 3);
        line.label->draw(p, QPointF(line.labelBox.left() + 3, line.labelBox.top() + 2));
    }
}

// Narrow bars get a short form: the word for buy, or an exit's return in whole percent, such as
// "+5%" for 0.052. An exit without a rate shows the first two characters of its label. The full
// form is label, price and, for exits, the return with one decimal. The sign is added for zero and
// gains, as a negative number brings its own.
QString MarkerLayer::markerText(const TradeMarker& m, bool compact, int decimals)
{
    const bool entry = m.isEntry();
    const QString sign = m.returnRate.value_or(0) >= 0 ? QStringLiteral("+") : QString();
    if (compact) {
        if (entry)
            return localizeText(QStringLiteral("买"));
        if (!m.returnRate)
            return m.label.left(2);
        return sign + formatFixed(*m.returnRate * 100, 0) + QStringLiteral("%");
    }
    QString text = m.label + QLatin1Char(' ') + formatFixed(m.price, decimals);
    if (!entry && m.returnRate)
        text += QLatin1Char(' ') + sign + formatFixed(*m.returnRate * 100, 1) + QStringLiteral("%");
    return text;
}

// Paints dot, stem, arrow and box at the positions from planClosing() and decides nothing about
// placement.
void MarkerLayer::paintMarkerBoxes(QPainter& p, const ClosingPlan& plan)
{
    for (const ClosingPlan::Box& b : plan.boxes) {
        const double x = b.x;
        if (!b.text) {
            if (reachesClip(p, QRectF(QPointF(x - 3, b.yPrice - 3), QPointF(x + 3, b.yPrice + 3)))) {
                circle(p, QPointF(x, b.yPrice), 2.4, QColor::fromRgba(b.color));
                circle(p, QPointF(x, b.yPrice), 1, Qt::white);
            }
            continue;
        }
        // Covers the dot and the stem, which lie outside the box, so a repaint of a strip that
        // touches just them still draws the trade.
        const QRectF pin(QPointF(x - 3, std::min(b.yPrice, b.tip) - 3), QPointF(x + 3, std::max(b.yPrice, b.tip) + 3));
        if (!reachesClip(p, b.box.adjusted(-1, -1, 1, 1) | pin))
            continue;
        QPen stem(colorWithAlpha(b.color, 0.35), 0.8);
        stem.setCapStyle(Qt::RoundCap);
        drawDashedSegment(p, QPointF(x, b.yPrice), QPointF(x, b.tip), stem, 2, 2);
        circle(p, QPointF(x, b.yPrice), 2.4, QColor::fromRgba(b.color));
        circle(p, QPointF(x, b.yPrice), 1, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithAlpha(b.color, 0.95));
        const QPointF arrow[3] = {QPointF(x, b.tip), QPointF(x + 2.8, b.base), QPointF(x - 2.8, b.base)};
        p.drawPolygon(arrow, 3);
        // Adds a faint outline to the box; the brush set for the arrow stays in force and fills
        // it.
        p.setPen(QPen(colorWithAlpha(0xFFFFFFFF, 0.25), 0.6));
        p.drawRoundedRect(b.box, 3.5, 3.5);
        b.text->draw(p, QPointF(b.box.left() + 4.5, b.box.top() + 2.4));
    }
}

} // namespace tavo
