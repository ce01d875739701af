/*
 * Plans where price zones and their two price labels go, then paints that plan. planFvgZones picks
 * the zones near the view through an index sorted by candle, sizes each box, and gives label room
 * to zones in list order, so earlier zones win. The resulting items use x measured from the first
 * bar's centre and stay in ascending zone order, which changesFrom relies on when it merges two
 * plans to find the areas that differ. paintPlanned can draw a plan made earlier, while
 * paintFinish plans and paints in one go.
 */
#include "charts/ui/chart_drawing.h"
#include "charts/ui/kline_layer_painter.h"
#include "text/formatters.h"

#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <tuple>

namespace tavo {

namespace {

// A missing rank gives no mark, 1 to 5 give the circled digits, and any other number is written
// out plainly.
QString rankMark(const std::optional<int>& rank)
{
    static const QString marks[] = {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
        QStringLiteral("④"), QStringLiteral("⑤")};
    if (!rank)
        return {};
    if (*rank >= 1 && *rank <= 5)
        return marks[*rank - 1];
    return QString::number(*rank);
}

bool overlapsAny(const QRectF& box, const QVarLengthArray<QRectF, 16>& placed)
{
    for (const QRectF& r : placed) {
        // Each placed box grows by half a unit, so a gap under 0.5 counts as an overlap. With a
        // placed box ending at x = 10, a new one starting at 10.4 collides and one starting at
        // 10.5 does not.
        const QRectF g = r.adjusted(-0.5, -0.5, 0.5, 0.5);
        // Touching edges do not overlap.
        if (box.left() < g.right() && box.right() > g.left() && box.top() < g.bottom() && box.bottom() > g.top())
            return true;
    }
    return false;
}

// The positions of a list's zones ordered by their middle candle, made once per list: a frame
// looks only at the zones that can reach the view (a long series holds thousands).
const std::vector<int>& zonesByCandle(const FvgZoneList& list)
{
    // One index shared by all callers, rebuilt whenever a different list comes in; the returned
    // reference then shows the new order. The weak pointer does not keep the list alive, and once
    // that list is gone lock() gives null, so a new list at the same address is not mistaken for
    // the old one. The list must not be null.
    static std::weak_ptr<const FvgZoneVector> indexed;
    static std::vector<int> order;
    if (indexed.lock() != list) {
        const FvgZoneVector& zones = *list;
        order.resize(zones.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&zones](int a, int b) { return zones[size_t(a)].k2 < zones[size_t(b)].k2; });
        indexed = list;
    }
    return order;
}

// Compares a, moved right by dx, with b. The tolerance absorbs the rounding that moving
// coordinates brings in.
bool sameRect(const QRectF& a, const QRectF& b, double dx)
{
    constexpr double e = 1e-6;
    return std::abs(a.left() + dx - b.left()) < e && std::abs(a.right() + dx - b.right()) < e
        && std::abs(a.top() - b.top()) < e && std::abs(a.bottom() - b.bottom()) < e;
}

} // namespace

FvgZonePlan planFvgZones(const ChartLayout& l, const QRectF* avoid, int avoidCount)
{
    FvgZonePlan plan;
    const ChartStyle& s = *l.style;
    if (!s.showFvg || !l.fvgZones || l.fvgZones->empty() || !(l.mainHeight > 0))
        return plan;
    const double w = l.barWidth;
    // Item x values count from the first bar's centre, so the plot spans -c to plotWidth - c.
    const double c = l.firstBarCenterX;
    plan.originX = c;
    const double half = std::max(0.68 * w, 0.8) / 2;
    const double historyWidth = std::max(3.5 * w, 18.0);
    const double plainWidth = std::max(48.0, 3 * w);
    const double reach = std::max(140.0, 3 * w);
    // Zones ending more than two bars left of the plot's edge are dropped.
    const double leftLimit = -c - 2 * w;
    ChartTextStyle labelStyle{9, 0, 600, -0.2};
    QVarLengthArray<QRectF, 16> placed;
    // The caller's rectangles count as taken from the start, so labels keep clear of them.
    for (int k = 0; k < avoidCount; ++k)
        placed.append(avoid[k]);

    const FvgZoneVector& zones = *l.fvgZones;
    // The zones whose middle candle lies where a zone can still reach the view, in list order
    // (the order decides which labels find room); the tests below still apply to each.
    QVarLengthArray<int, 64> candidates;
    // The left-hand skip tests below, solved for the distance in bars. With w = 8 and c = 4, (4 +
    // 16 + 140 + 2.72) / 8 is 20.34, so minK2 becomes firstIndex - 22 after rounding up and one
    // spare bar.
    const double reachBefore = (c + 2 * w + std::max(reach, historyWidth) + half) / w;
    const double reachAfter = (l.plotWidth - c) / w;
    // A zero or tiny bar width makes the quotients infinite or too large for an int; then every
    // zone becomes a candidate and the loop's own tests do the sorting out.
    if (w > 0 && std::isfinite(reachBefore) && std::isfinite(reachAfter) && reachBefore < 1e9 && reachAfter < 1e9) {
        const std::vector<int>& order = zonesByCandle(l.fvgZones);
        const int minK2 = l.firstIndex - int(std::ceil(reachBefore)) - 1;
        const int maxK2 = l.firstIndex + int(std::ceil(reachAfter)) + 1;
        auto k2Of = [&zones](int k) { return zones[size_t(k)].k2; };
        auto from = std::lower_bound(order.begin(), order.end(), minK2, [&](int k, int v) { return k2Of(k) < v; });
        auto to = std::upper_bound(from, order.end(), maxK2, [&](int v, int k) { return v < k2Of(k); });
        for (auto it = from; it != to; ++it)
            candidates.append(*it);
        // Back from candle order to list order, which decides who gets label room and keeps
        // plan.items ascending by zone.
        std::sort(candidates.begin(), candidates.end());
    } else {
        for (size_t k = 0; k < zones.size(); ++k)
            candidates.append(int(k));
    }
    for (const int candidate : std::as_const(candidates)) {
        const size_t k = size_t(candidate);
        const FvgZone& z = zones[k];
        const bool mitigated = z.mitigatedAt.has_value();
        if (mitigated && !s.showHistoryFvg)
            continue;
        const double x0 = (z.k2 - l.firstIndex) * w;
        if (x0 > l.plotWidth - c)
            continue;
        double left = x0 + half;
        // A cheap test with an assumed width, made before any text is laid out; the box's real
        // right edge is tested again further down.
        if (!mitigated && left + reach < leftLimit)
            continue;
        if (mitigated && left + historyWidth < leftLimit)
            continue;
        FvgZonePlan::Item item;
        item.zone = int(k);
        item.color = mitigated ? 0xFF94A3B8 : (z.isSupport ? 0xFF0EA5E9 : 0xFF8B5CF6);
        item.fillAlpha = mitigated ? 0.12 : 0.14;
        // Below 1.8 units per bar, and for mitigated zones, only the box is drawn.
        const bool labelled = !mitigated && w >= 1.8;
        labelStyle.color = qRgba(qRed(item.color), qGreen(item.color), qBlue(item.color), qRound(255 * 0.96));

        double a = mitigated ? historyWidth : plainWidth;
        if (labelled) {
            item.label1 = layoutText(
                QStringLiteral("FVG") + rankMark(z.rank) + QLatin1Char(' ') + formatFixed(z.top, l.decimals), labelStyle);
            item.label2 = layoutText(formatFixed(z.bottom, l.decimals), labelStyle);
            // The wider label plus 6 units on either side, but at least three bars: labels of 60
            // and 40 at w = 8 give max(72, 24) = 72.
            a = std::max(std::max(item.label1->width(), item.label2->width()) + 12, 3 * w);
        }
        const double right = std::min(left + a, l.plotWidth - c);
        // A box that would cross the right edge slides left to keep its width. With the edge at
        // 796, left = 760 and a = 72, it runs from 724 to 796; in a plot narrower than the box,
        // left stops at the plot's edge.
        if (left + a > l.plotWidth - c)
            left = std::max(-c, right - a);
        if (right < leftLimit)
            continue;
        double yTop = l.priceToY(z.top);
        double yBottom = l.priceToY(z.bottom);
        if (yTop > yBottom)
            std::swap(yTop, yBottom);
        // A very narrow price gap still gets a visible strip, extended downwards from its top.
        if (yBottom - yTop < 2.5)
            yBottom = yTop + 2.5;
        item.box = QRectF(QPointF(left, yTop), QPointF(right, yBottom));
        // The labels stay inside the price pane (a zone at its edge has them moved in), and a zone
        // wholly outside it has none.
        const double paneTop = ChartLayout::kMainTop;
        const double paneBottom = paneTop + l.mainHeight;
        if (labelled && (yBottom < paneTop || yTop > paneBottom)) {
            item.label1.reset();
            item.label2.reset();
        } else if (labelled) {
            const LaidOutText& label1 = *item.label1;
            const LaidOutText& label2 = *item.label2;
            const auto inPane = [paneTop, paneBottom](double y, double height) {
                // std::clamp needs its lower bound not to exceed the upper one. The inner max
                // ensures that when the pane is shorter than the label, which then sits at the
                // pane's top.
                return std::clamp(y, paneTop + 1.5, std::max(paneTop + 1.5, paneBottom - height - 1.5));
            };
            const double pad = (yBottom - yTop < label1.height() + label2.height() + 6) ? 1.5 : 2.5;
            const QPointF t1(left + 6, inPane(yTop + pad, label1.height()));
            const QRectF box1(t1.x() - 3.5, t1.y() - 1.5, label1.width() + 7, label1.height() + 3);
            bool drew1 = false;
            // A label without room leaves box1 unset, and painting skips it; the zone's box stays
            // in the plan either way.
            if (!overlapsAny(box1, placed)) {
                placed.append(box1);
                item.text1 = t1;
                item.box1 = box1;
                drew1 = true;
            }
            // Compares the printed prices, not the numbers: at two decimals 10.001 and 10.004 both
            // read 10.00, and the second label would only repeat the first.
            if (formatFixed(z.bottom, l.decimals) != formatFixed(z.top, l.decimals)) {
                double y2 = yBottom - label2.height() - pad;
                // Two units are just enough: box2 starts 1.5 above its text, which leaves the 0.5
                // gap that overlapsAny accepts. If inPane then pushes the label back up, the
                // overlap test drops it.
                if (drew1 && y2 < box1.bottom() + 2)
                    y2 = box1.bottom() + 2;
                y2 = inPane(y2, label2.height());
                const QPointF t2(right - label2.width() - 6, y2);
                const QRectF box2(t2.x() - 3.5, t2.y() - 1.5, label2.width() + 7, label2.height() + 3);
                if (!overlapsAny(box2, placed)) {
                    placed.append(box2);
                    item.text2 = t2;
                    item.box2 = box2;
                }
            }
        }
        plan.items.push_back(std::move(item));
    }
    return plan;
}

// Label boxes can stick out of a thin zone, so the area to repaint has to include them.
QRectF FvgZonePlan::Item::extent() const
{
    QRectF r = box;
    if (box1)
        r |= *box1;
    if (box2)
        r |= *box2;
    return r;
}

bool FvgZonePlan::Item::sameAs(const Item& other, double dx) const
{
    // The has_value comparisons come before the dereferences, so other.box1 and other.box2 are
    // only read when set. Labels compare by pointer, not by their text.
    return zone == other.zone && sameRect(box, other.box, dx) && box1.has_value() == other.box1.has_value()
        && box2.has_value() == other.box2.has_value() && (!box1 || sameRect(*box1, *other.box1, dx))
        && (!box2 || sameRect(*box2, *other.box2, dx)) && label1 == other.label1 && label2 == other.label2;
}

QList<QRectF> FvgZonePlan::changesFrom(const FvgZonePlan& before, double dx) const
{
    // Both plans in plot coordinates: this one's x runs from originX, the earlier one's from its
    // own origin, moved by dx since.
    const double shift = before.originX + dx - originX;
    QList<QRectF> changed;
    size_t a = 0, b = 0;
    // A merge over two lists in ascending zone order: equal numbers are compared, the smaller
    // number otherwise exists in one plan only and its whole extent counts as changed.
    while (a < before.items.size() || b < items.size()) {
        const Item* old = a < before.items.size() ? &before.items[a] : nullptr;
        const Item* now = b < items.size() ? &items[b] : nullptr;
        if (old && now && old->zone == now->zone) {
            if (!old->sameAs(*now, shift)) {
                // Both areas are needed, the old one to erase what stood there and the new one to
                // draw.
                changed << old->extent().translated(before.originX + dx, 0) << now->extent().translated(originX, 0);
            }
            ++a;
            ++b;
        } else if (old && (!now || old->zone < now->zone)) {
            changed << old->extent().translated(before.originX + dx, 0);
            ++a;
        } else {
            changed << now->extent().translated(originX, 0);
            ++b;
        }
    }
    return changed;
}

void FvgZoneLayer::paintFinish(QPainter& p, const ChartLayout& l)
{
    const FvgZonePlan plan = planFvgZones(l);
    paintPlanned(p, l, plan);
}

void FvgZoneLayer::paintPlanned(QPainter& p, const ChartLayout& l, const FvgZonePlan& plan) const
{
    if (plan.items.empty())
        return;
    const double c = l.firstBarCenterX;
    p.save();
    // The clip starts at -c because the painter's origin is expected at the first bar's centre, as
    // in the plan.
    p.setClipRect(QRectF(-c, l.mainTop, l.plotWidth, l.mainHeight), Qt::IntersectClip);
    const PixelGrid grid(p);
    for (const FvgZonePlan::Item& item : plan.items) {
        // Skips items outside the region being repainted; the margin of 2 leaves room for edges
        // that move when snapped to the pixel grid.
        if (!reachesClip(p, item.extent().adjusted(-2, -2, 2, 2)))
            continue;
        const QRectF& b = item.box;
        fillRoundedBox(p,
            QRectF(QPointF(grid.edgeX(b.left()), grid.edgeY(b.top())), QPointF(grid.edgeX(b.right()), grid.edgeY(b.bottom()))), 2,
            colorWithAlpha(item.color, item.fillAlpha));
        if (!item.label1)
            continue;
        // On the chart's surface first, so that candles under a label do not show through it.
        const QColor surface = colorWithAlpha(l.style->isDark ? 0xFF18181B : 0xFFFFFFFF, 0.9);
        const QColor labelBg = colorWithAlpha(item.color, 0.16);
        p.setPen(Qt::NoPen);
        for (const auto& [labelBox, label, at] : {std::tuple{item.box1, item.label1.get(), item.text1},
                                                 std::tuple{item.box2, item.label2.get(), item.text2}}) {
            // Each label stands alone: either one may have found no room while the other is drawn.
            if (!labelBox || !label)
                continue;
            p.setBrush(surface);
            p.drawRoundedRect(*labelBox, 3, 3);
            p.setBrush(labelBg);
            p.drawRoundedRect(*labelBox, 3, 3);
            label->draw(p, at);
        }
    }
    p.restore();
}

} // namespace tavo
