/*
 * Paints the candle chart in two stacked pictures and works out how much of the previous composite
 * picture can be kept while the chart is dragged sideways. A full paint goes from date labels to
 * grids and layer backgrounds, then the clipped plot bar by bar, then the closing passes. For a
 * drag, paintInto asks reuseOf for a shift and a list of stale areas, scrolls the pixmap, and lets
 * paintReused clear and redraw those areas through the same paint routines. The zone and marker
 * plans are cached in each composite, because the next frame compares its own plans with them.
 */
#include "charts/ui/kline_composite_painter.h"

#include "charts/chart_redraw_ticker.h"
#include "charts/ui/chart_drawing.h"
#include "charts/ui/marker_layer.h"

#include <QPainter>
#include <QPixmap>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// The stateless layers are shared by every composite.
struct SharedLayers {
    FvgZoneLayer fvg;
    MainPaneLayer main;
    VolumePaneLayer volume;
    OscillatorGridLayer oscillator;
    MacdPaneLayer macd;
    BrickPaneLayer brick;
};

// Built on the first call and then kept. Layers are recognised by address in paintPlot, so the
// pointers in m_layers must come from this one instance.
SharedLayers& sharedLayers()
{
    static SharedLayers layers;
    return layers;
}

// The same pointer, or equal values behind two pointers. Two null styles count as equal, one null
// and one set as different.
bool sameStyle(const ChartLayout& a, const ChartLayout& b)
{
    return a.style == b.style || (a.style && b.style && *a.style == *b.style);
}

enum class Pane { Main, Volume, Macd, Brick };

// The rows a pane's drawing covers: its own, and where its marks or lines pass its edges.
std::pair<double, double> paneRows(const ChartLayout& l, Pane pane)
{
    // The candle list is dereferenced unchecked here; reuseOf and paintPlot get this far only for
    // layouts with visible candles.
    const CandleVector& v = *l.visibleCandles;
    switch (pane) {
    case Pane::Main: {
        // The rows start from the pane's lower edge or the lowest mark, whichever is further down,
        // and then grow to take in wicks that run past them.
        double bottom = std::max(l.mainTop + l.mainHeight, MarkerLayer::marksBottom(l));
        double top = 0;
        for (const CandlePtr& c : v) {
            const double yl = l.priceToY(c->low), yh = l.priceToY(c->high);
            // A price without a finite y is skipped, so it cannot stretch the rows without limit.
            if (std::isfinite(yl))
                bottom = std::max(bottom, yl + 1);
            if (std::isfinite(yh))
                top = std::min(top, yh - 1);
        }
        return {top, bottom + 1};
    }
    case Pane::Volume: {
        double top = l.volumeTop, bottom = l.volumeTop + l.volumeHeight;
        const ChartStyle& s = *l.style;
        auto widen = [&](double v) {
            // These values share the volume pane but use the oscillator's scale, so their y can
            // fall outside the volume rows. A non-finite y leaves the rows alone.
            const double y = oscillatorToY(l, v);
            if (std::isfinite(y)) {
                top = std::min(top, y - 1);
                bottom = std::max(bottom, y + 1);
            }
        };
        // With both heights at zero nothing widens the range, so it stays empty and reuseOf can
        // take the pane for hidden.
        if (l.volumeHeight > 0 || l.oscillatorHeight > 0)
            for (const CandlePtr& c : v) {
                widen(c->j);
                if (s.showRsi)
                    widen(c->r1);
                if (s.showShortWashout)
                    widen(c->zl);
            }
        return {top, bottom};
    }
    case Pane::Macd:
        return {l.macdTop, l.macdTop + l.macdHeight};
    case Pane::Brick:
        return {l.brickTop, l.brickTop + l.brickHeight};
    }
    // Reached by no named pane; it gives the function a defined result after the switch.
    return {0, 0};
}

// Focus first, then the last candle, then the last visible one, and null when there is none. The
// crosshair plays no part, since chartLegendsDiffer is used while the overlay is inactive.
const CandleData* legendSource(const ChartLayout& l)
{
    if (l.focusCandle)
        return l.focusCandle.get();
    if (l.lastCandle)
        return l.lastCandle.get();
    return l.visibleCount() > 0 ? l.visibleCandles->back().get() : nullptr;
}

// Past this share of the plot a frame is painted from scratch: nearly everything in parts
// costs more than everything at once.
constexpr double kReuseLimit = 0.85;

} // namespace

bool chartLayoutsDiffer(const ChartLayout& a, const ChartLayout& b)
{
    return a.visibleCount() != b.visibleCount() || a.size != b.size || a.barWidth != b.barWidth
        || a.scrollOffset != b.scrollOffset || a.firstBarCenterX != b.firstBarCenterX || a.firstIndex != b.firstIndex
        || a.fvgZones != b.fvgZones || a.decimals != b.decimals || a.maxPrice != b.maxPrice
        || a.minPrice != b.minPrice || a.maxVolume != b.maxVolume || a.minVolume != b.minVolume || a.maxJ != b.maxJ
        || a.minJ != b.minJ || a.maxMacd != b.maxMacd || a.minMacd != b.minMacd || a.maxBrick != b.maxBrick
        || a.minBrick != b.minBrick || a.crosshairActive != b.crosshairActive || a.pointer != b.pointer
        || a.candleBeforeFirst != b.candleBeforeFirst || a.candleAfterEnd != b.candleAfterEnd || !sameStyle(a, b)
        || a.focusCandle != b.focusCandle || a.lastCandle != b.lastCandle;
}

bool chartLegendsDiffer(const ChartLayout& a, const ChartLayout& b)
{
    // Only whether there are visible bars matters, not how many: going from 80 to 81 bars with the
    // same source candle leaves the legends as they are.
    return (a.visibleCount() == 0) != (b.visibleCount() == 0) || a.size != b.size || a.decimals != b.decimals
        || !sameStyle(a, b) || a.volumeTop != b.volumeTop || a.volumeHeight != b.volumeHeight
        || a.macdTop != b.macdTop || a.macdHeight != b.macdHeight || a.brickTop != b.brickTop
        || a.brickHeight != b.brickHeight || legendSource(a) != legendSource(b)
        || a.previousCandle != b.previousCandle;
}

KlineCompositePainter::KlineCompositePainter(const ChartRedrawTicker* trigger, ChartLayout layout,
    DateLabel dateLabel, PriceLabel priceLabel, HighlightDates highlightDates, TradeMarkerList markers,
    std::function<void()> activityStamp, const MarkerLayerFactory& markerLayer)
    : m_trigger(trigger), m_layout(std::move(layout)), m_dateLabel(std::move(dateLabel)),
      m_priceLabel(std::move(priceLabel)), m_highlightDates(std::move(highlightDates)), m_markers(std::move(markers)),
      m_activityStamp(std::move(activityStamp))
{
    // Null inputs become empty containers, so later code can dereference both members without a
    // check.
    if (!m_highlightDates)
        m_highlightDates = std::make_shared<const QHash<QString, QString>>();
    if (!m_markers)
        m_markers = std::make_shared<const QList<TradeMarker>>();
    SharedLayers& s = sharedLayers();
    // This order decides what lies on top within each pass: a later layer covers an earlier one.
    m_layers = {&s.fvg, &s.main, &s.volume, &s.oscillator, &s.macd, &s.brick};
    if (markerLayer) {
        // The factory gets the members, not the parameters, which have been moved from by now.
        m_markerLayer = markerLayer(m_highlightDates, m_markers, m_trigger);
        // The marker layer goes last and so draws over the others. The list holds a plain pointer;
        // m_markerLayer keeps the ownership.
        if (m_markerLayer)
            m_layers.push_back(m_markerLayer.get());
    }
}

bool KlineCompositePainter::shouldRepaint(const KlineCompositePainter& previous) const
{
    if (chartLayoutsDiffer(m_layout, previous.m_layout))
        return true;
    // The pointer test spares the value comparison when both painters share one table. Separate
    // tables with equal contents do not cause a repaint.
    if (m_highlightDates != previous.m_highlightDates && *m_highlightDates != *previous.m_highlightDates)
        return true;
    return m_markers != previous.m_markers && *m_markers != *previous.m_markers;
}

void KlineCompositePainter::paint(QPainter& p)
{
    const ChartLayout& l = m_layout;
    // An empty layout leaves before the stamp and before the pulse is recorded, so m_pulseValue
    // keeps its earlier value.
    if (l.visibleCount() == 0)
        return;
    if (m_activityStamp)
        m_activityStamp();
    // Recorded so that reuseOf can tell whether the ticker has moved on since this picture was
    // painted.
    m_pulseValue = m_trigger ? m_trigger->lastValue() : -1;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    paintDateLabels(p);
    paintGrids(p);
    paintPlot(p, nullptr);
}

void KlineCompositePainter::paintDateLabels(QPainter& p)
{
    // Centred in the 16 px band under the plot.
    const ChartLayout& l = m_layout;
    // Written as a negated comparison so that a NaN width is turned away along with zero and
    // negative ones, before the division below.
    if (!m_dateLabel || !(l.barWidth > 0))
        return;
    // One label per full 180 px, evenly spaced: a 900 px plot gets five, at 150, 300, 450, 600 and
    // 750. Under 180 px there are none.
    const int count = int(l.plotWidth / 180);
    for (int k = 1; k <= count; ++k) {
        const double x = l.plotWidth * k / (count + 1);
        // Finds the bar whose slot holds x. With bars 10 wide, a half width of 5 and the first
        // centre at 5, x = 150 gives index 15, whose slot runs from 150 to 160.
        const int i = int((x - l.firstBarCenterX + l.halfBarWidth) / l.barWidth);
        const CandleData* c = l.visibleAt(i);
        if (!c)
            continue;
        const auto t = layoutText(m_dateLabel(*c), l.style->smallLabelStyle);
        t->draw(p, QPointF(x - t->width() / 2, l.plotHeight + (ChartLayout::kTimeAxisHeight - t->height()) / 2));
    }
}

void KlineCompositePainter::paintGrids(QPainter& p)
{
    // The price grid over five levels with its labels over the price axis, then the panes' grids.
    const ChartLayout& l = m_layout;
    const ChartStyle& s = *l.style;
    const PixelGrid grid(p);
    // A patch of the plot repainted during a drag does not reach the labels over the axis.
    const bool labels = m_priceLabel && reachesClip(p, l.axisColumn());
    // Lines are drawn even when labels are not, because each patch has to get back its part of the
    // grid.
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0})
        drawGridLine(p, grid.lineY(l.priceToY(l.minPrice + (l.maxPrice - l.minPrice) * f)), l.plotWidth, s.gridColor);
    if (labels) {
        // The high and the low first; in a short pane the levels between give way.
        AxisLabelPlacer placer(0, l.plotHeight);
        for (double f : {1.0, 0.0, 0.5, 0.25, 0.75}) {
            const double price = l.minPrice + (l.maxPrice - l.minPrice) * f;
            const auto t = layoutText(m_priceLabel(price), s.axisLabelStyle);
            if (const auto top = placer.place(l.priceToY(price), t->height()))
                t->draw(p, QPointF(l.plotWidth + 4, *top));
        }
    }
    // Runs for every layer whatever the patch; the painter's clip keeps the result inside it.
    for (KlineLayerPainter* layer : m_layers)
        layer->paintBackground(p, l);
}

void KlineCompositePainter::paintPlot(QPainter& p, const QRectF* area)
{
    const ChartLayout& l = m_layout;
    SharedLayers& shared = sharedLayers();
    const int n = l.visibleCount();
    // Without an area the whole visible range is drawn, as is every layer.
    int from = 0, to = n;
    // Which layers can draw into the area: the pane layers only into their own panes.
    auto reaches = [area](const std::pair<double, double>& band) {
        return !area || (area->top() < band.second && area->bottom() > band.first);
    };
    bool drawMain = true, drawVolume = true, drawMacd = true, drawBrick = true, drawFvg = true;
    if (area) {
        // A candle's marks reach one bar to its left (the tag link) and a badge's width around it.
        const double reach = std::max(l.barWidth, 24.0) + 2;
        // A width of zero would divide by zero, so the full range is kept then.
        if (l.barWidth > 0) {
            // The range is half open and widened by reach on both sides. For bars 10 wide with the
            // first centre at 5 and an area from 300 to 400, reach is 26, from is 26 and to is 44,
            // so bars 26 to 43 are drawn.
            from = std::max(0, int(std::floor((area->left() - reach - l.firstBarCenterX) / l.barWidth)));
            to = std::min(n, int(std::ceil((area->right() + reach - l.firstBarCenterX) / l.barWidth)) + 1);
        }
        drawMain = drawFvg = reaches(paneRows(l, Pane::Main));
        drawVolume = reaches(paneRows(l, Pane::Volume));
        drawMacd = reaches(paneRows(l, Pane::Macd));
        drawBrick = reaches(paneRows(l, Pane::Brick));
    }
    auto wanted = [&](KlineLayerPainter* layer) {
        if (layer == &shared.main)
            return drawMain;
        if (layer == &shared.fvg)
            return drawFvg;
        if (layer == &shared.volume)
            return drawVolume;
        if (layer == &shared.macd)
            return drawMacd;
        if (layer == &shared.brick)
            return drawBrick;
        // The marks sit in the main pane's rows; highlighted dates are columns through every pane.
        if (layer == m_markerLayer.get())
            return drawMain || !m_highlightDates->isEmpty();
        return true;
    };
    // The zone and oscillator layers have no candle pass, and the oscillator grid has no closing
    // pass either, so they are left out of those lists.
    QVarLengthArray<KlineLayerPainter*, 8> perCandle, closing;
    for (KlineLayerPainter* layer : m_layers) {
        if (!wanted(layer))
            continue;
        if (layer != &shared.fvg && layer != &shared.oscillator)
            perCandle.append(layer);
        if (layer != &shared.oscillator)
            closing.append(layer);
    }

    p.save();
    // Set before the translation, so the rectangle is in plot coordinates. Intersecting keeps the
    // patch clip set by paintReused; replacing it would let the drawing spill onto pixels that
    // were not cleared.
    p.setClipRect(QRectF(0, 0, l.plotWidth, l.plotHeight), Qt::IntersectClip);
    p.translate(l.firstBarCenterX, 0);
    // Bars are filled on whole device pixels without antialiasing; what needs it turns it on.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Bars are the outer loop, so a later bar's drawing lands over marks that reach out from an
    // earlier one.
    for (int i = from; i < to; ++i)
        for (KlineLayerPainter* layer : perCandle)
            layer->paintCandle(p, l, i);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (KlineLayerPainter* layer : closing) {
        // Zones are drawn from the cached plan, which knows the marker boxes, instead of through
        // the layer's own paintFinish.
        if (layer == &shared.fvg)
            shared.fvg.paintPlanned(p, l, fvgPlan());
        else
            layer->paintFinish(p, l);
    }
    p.restore();
}

const FvgZonePlan& KlineCompositePainter::fvgPlan()
{
    // Asking for this plan also builds the marker plan. Both are derived from m_layout and kept,
    // so the layout must not change after the first call.
    if (!m_fvgPlan) {
        // The trade markers are written over the zones: the zones' labels give way to them.
        QVarLengthArray<QRectF, 32> markers;
        const MarkerClosingPlan& plan = markerPlan();
        for (const MarkerClosingPlan::Line& line : plan.lines)
            if (line.label)
                markers.append(line.labelBox);
        for (const MarkerClosingPlan::Box& box : plan.boxes)
            if (box.text)
                markers.append(box.box);
        m_fvgPlan = planFvgZones(m_layout, markers.constData(), int(markers.size()));
    }
    return *m_fvgPlan;
}

const MarkerClosingPlan& KlineCompositePainter::markerPlan()
{
    if (!m_markerPlan) {
        // The cast gives null both for a missing marker layer and for one of another type; either
        // way an empty plan is cached and the zones have no marker boxes to avoid.
        if (auto* markers = dynamic_cast<MarkerLayer*>(m_markerLayer.get()))
            m_markerPlan = markers->closingPlan(m_layout);
        else
            m_markerPlan = MarkerClosingPlan{};
    }
    return *m_markerPlan;
}

std::optional<KlineCompositePainter::Reuse> KlineCompositePainter::reuseOf(KlineCompositePainter& previous, double dpr)
{
    const ChartLayout& a = previous.m_layout;
    const ChartLayout& b = m_layout;
    // Each of these differences could alter pixels all over the plot, or leave nothing to keep, so
    // the frame is painted from scratch.
    if (a.visibleCount() == 0 || b.visibleCount() == 0 || a.size != b.size || a.barWidth != b.barWidth
        || !(b.barWidth > 0) || a.fvgZones != b.fvgZones || a.decimals != b.decimals || !sameStyle(a, b)
        || a.lastCandle != b.lastCandle)
        return std::nullopt;
    if (m_highlightDates != previous.m_highlightDates && *m_highlightDates != *previous.m_highlightDates)
        return std::nullopt;
    if (m_markers != previous.m_markers && *m_markers != *previous.m_markers)
        return std::nullopt;
    // A pulse dot painted at another position would survive in the scrolled pixels, so the ticker
    // must still stand where the previous picture recorded it.
    if (m_trigger != previous.m_trigger || (m_trigger ? m_trigger->lastValue() : -1) != previous.m_pulseValue)
        return std::nullopt;
    // The content moves by whole device pixels, and stays in view in part.
    const double dx = a.scrollOffset - b.scrollOffset;
    // At a ratio of 1.5 a move of 2 becomes 3 device pixels and passes, while a move of 1 becomes
    // 1.5 and is refused. A move of three quarters of the plot or more is refused as well.
    const double deviceDx = dx * dpr;
    if (!(std::abs(deviceDx - std::round(deviceDx)) < 1e-6) || std::abs(dx) >= b.plotWidth * 0.75)
        return std::nullopt;
    // The same candles where the two frames overlap.
    const CandleVector& va = *a.visibleCandles;
    const CandleVector& vb = *b.visibleCandles;
    const int offset = b.firstIndex - a.firstIndex; // b's index k is a's k + offset
    // Candles are compared by pointer. If the previous frame began at index 100 and this one
    // begins at 90, offset is -10 and the comparison starts with this frame's candle 10 against
    // the previous candle 0.
    for (int k = std::max(0, -offset); k < int(vb.size()) && k + offset < int(va.size()); ++k)
        if (vb[size_t(k)] != va[size_t(k + offset)])
            return std::nullopt;

    Reuse reuse;
    // Rounding takes out floating-point noise, so the areas line up with the pixels that paintInto
    // scrolls.
    reuse.dx = std::round(deviceDx) / dpr;
    const double w = b.barWidth;
    // Must match the reach in paintPlot, or a patch could be cleared wider than the bars drawn
    // again for it.
    const double reach = std::max(w, 24.0) + 2;
    const double plotW = b.plotWidth;
    const double plotH = b.plotHeight;
    auto column = [&](double x0, double x1) {
        x0 = std::clamp(x0, 0.0, plotW);
        x1 = std::clamp(x1, 0.0, plotW);
        if (x1 > x0)
            reuse.areas.append(QRectF(x0, 0, x1 - x0, plotH));
    };
    // The first and the last visible bar draw otherwise than inner ones (no brick, no tag link,
    // the lines end there), in this frame and in the previous one moved by dx; beyond them the
    // move uncovers the plot's edge.
    const double firstB = b.firstBarCenterX, firstA = a.firstBarCenterX + reuse.dx;
    const double lastB = b.firstBarCenterX + (b.visibleCount() - 1) * w;
    const double lastA = a.firstBarCenterX + (a.visibleCount() - 1) * w + reuse.dx;
    // With bars 10 wide, both first centres at 5 and a move of 20, the moved first bar is at 25,
    // so columns 0 to 51 are repainted. In an 800 px plot with 80 bars in both frames, the
    // right-hand strip runs from 769 to 800.
    column(0, std::max({firstA, firstB, reuse.dx}) + reach);
    column(std::min({lastA, lastB, plotW + reuse.dx}) - reach, plotW);

    // A pane whose value range changed is painted again across the plot.
    bool rangeChanged = false;
    auto rows = [&](Pane pane, bool changed) {
        if (!changed)
            return;
        // Both frames' rows are needed: the old ones to wipe what was drawn there, the new ones to
        // draw.
        const auto ra = paneRows(a, pane), rb = paneRows(b, pane);
        // A hidden pane has no rows: its values may change, nothing of it is drawn.
        if (!(ra.second > ra.first) && !(rb.second > rb.first))
            return;
        rangeChanged = true;
        const double top = std::clamp(std::min(ra.first, rb.first) - 1, 0.0, plotH);
        const double bottom = std::clamp(std::max(ra.second, rb.second) + 1, 0.0, plotH);
        if (bottom > top)
            reuse.areas.append(QRectF(0, top, plotW, bottom - top));
    };
    // A changed range moves the y of every value in the pane, so scrolled pixels there no longer
    // fit the scale.
    rows(Pane::Main, a.maxPrice != b.maxPrice || a.minPrice != b.minPrice);
    rows(Pane::Volume, a.maxVolume != b.maxVolume || a.minVolume != b.minVolume || a.maxJ != b.maxJ || a.minJ != b.minJ);
    rows(Pane::Macd, a.maxMacd != b.maxMacd || a.minMacd != b.minMacd);
    rows(Pane::Brick, a.maxBrick != b.maxBrick || a.minBrick != b.minBrick);
    reuse.axisColumn = rangeChanged;

    // Zones and trade markers that slid, lost or won a label, or met the plot's edge.
    for (const QRectF& r : fvgPlan().changesFrom(previous.fvgPlan(), reuse.dx))
        reuse.areas.append(r.adjusted(-2, -2, 2, 2));
    const MarkerClosingPlan& markers = markerPlan();
    const MarkerClosingPlan& before = previous.markerPlan();
    // One difference repaints the areas of every line and box, in both plans. The old extents are
    // moved by dx because their pixels will already have been scrolled.
    if (!markers.sameAs(before, reuse.dx)) {
        for (const QRectF& r : markers.extents())
            reuse.areas.append(r.adjusted(-2, -2, 2, 2));
        for (const QRectF& r : before.extents())
            reuse.areas.append(r.translated(reuse.dx, 0).adjusted(-2, -2, 2, 2));
    }

    // On device pixels and inside the plot. Panes painted across the plot take in whatever
    // lies in their rows; the other areas are joined where they meet (one pass each is
    // cheaper than many small ones) and keep only their rows outside those panes.
    const QRectF plot(0, 0, plotW, plotH);
    // Rounds outwards, so that no area ends inside a device pixel. At a ratio of 1.5 a left edge
    // of 10.5 is device pixel 15.75 and moves out to 15, which is 10.
    auto onPixels = [dpr](const QRectF& c) {
        return QRectF(QPointF(std::floor(c.left() * dpr) / dpr, std::floor(c.top() * dpr) / dpr),
            QPointF(std::ceil(c.right() * dpr) / dpr, std::ceil(c.bottom() * dpr) / dpr));
    };
    QList<std::pair<double, double>> rowBands;
    QList<QRectF> patches;
    for (const QRectF& r : std::as_const(reuse.areas)) {
        const QRectF c = r & plot;
        if (c.isEmpty())
            continue;
        const QRectF px = onPixels(c);
        if (px.left() <= 0 && px.right() >= plotW)
            rowBands.append({px.top(), px.bottom()});
        else
            patches.append(px);
    }
    // Sorted by top edge, bands can be joined in one pass: 0–100, 90–150 and 200–250 become 0–150
    // and 200–250.
    std::sort(rowBands.begin(), rowBands.end());
    QList<std::pair<double, double>> bands;
    for (const auto& b : std::as_const(rowBands)) {
        if (!bands.isEmpty() && b.first <= bands.back().second)
            bands.back().second = std::max(bands.back().second, b.second);
        else
            bands.append(b);
    }
    // The search restarts after each join, because the grown rectangle may now meet one that was
    // passed over before. Each join removes a patch, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (qsizetype i = 0; i < patches.size() && !merged; ++i)
            for (qsizetype j = i + 1; j < patches.size() && !merged; ++j)
                if (patches[i].intersects(patches[j])) {
                    patches[i] |= patches[j];
                    patches.removeAt(j);
                    merged = true;
                }
    }
    QList<QRectF> areas;
    double covered = 0;
    for (const auto& b : std::as_const(bands)) {
        areas.append(QRectF(QPointF(0, b.first), QPointF(plotW, b.second)));
        covered += plotW * (b.second - b.first);
    }
    // Cuts each patch around the bands. A patch over rows 50–300 with bands at 100–150 and 200–250
    // leaves the pieces 50–100, 150–200 and 250–300. This relies on the bands being sorted and
    // disjoint.
    for (const QRectF& patch : std::as_const(patches)) {
        double top = patch.top();
        for (const auto& b : std::as_const(bands)) {
            if (b.second <= top || b.first >= patch.bottom())
                continue;
            if (b.first > top)
                areas.append(QRectF(QPointF(patch.left(), top), QPointF(patch.right(), b.first)));
            top = std::max(top, b.second);
        }
        if (top < patch.bottom())
            areas.append(QRectF(QPointF(patch.left(), top), QPointF(patch.right(), patch.bottom())));
    }
    // The bands stand first in the list and are already counted, so only the patch pieces are
    // added. The areas do not overlap, so no surface is counted twice.
    for (qsizetype k = qsizetype(bands.size()); k < areas.size(); ++k)
        covered += areas[k].width() * areas[k].height();
    // For an 800 by 400 plot the limit is 272000, which is a full-width band 340 px high; anything
    // beyond that is painted whole.
    if (covered > kReuseLimit * plotW * plotH)
        return std::nullopt;
    reuse.areas = areas;
    return reuse;
}

bool KlineCompositePainter::paintInto(QPixmap& layer, KlineCompositePainter* previous)
{
    const double dpr = layer.devicePixelRatio();
    const std::optional<Reuse> reuse = previous ? reuseOf(*previous, dpr) : std::nullopt;
    if (!reuse) {
        // The full paint does not clear, so old pixels have to go first. This also leaves an empty
        // picture when there are no candles.
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        paint(p);
        return false;
    }
    // QPixmap scrolls in device pixels, hence the scaling. Limiting it to the plot keeps the price
    // axis and the date band in place.
    const QRect plot(0, 0, int(std::lround(m_layout.plotWidth * dpr)), int(std::lround(m_layout.plotHeight * dpr)));
    // Must come before the painter is opened, as a pixmap cannot be scrolled while it is being
    // painted on. The uncovered strip keeps its old pixels until the edge columns in reuse.areas
    // are repainted.
    layer.scroll(int(std::lround(reuse->dx * dpr)), 0, plot);
    QPainter p(&layer);
    paintReused(p, *reuse);
    return true;
}

void KlineCompositePainter::paintReused(QPainter& p, const Reuse& reuse)
{
    const ChartLayout& l = m_layout;
    if (m_activityStamp)
        m_activityStamp();
    m_pulseValue = m_trigger ? m_trigger->lastValue() : -1;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Source mode replaces pixels, where painting transparent in the normal mode would leave them
    // unchanged. The clip stays set afterwards and bounds the drawing that follows, so callers
    // wrap this in save and restore.
    auto clear = [&p](const QRectF& r) {
        p.setClipRect(r);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        fillPixelRect(p, r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    };
    // The date labels follow the bars; only the bottom grid line's edge shares their band.
    p.save();
    clear(QRectF(0, l.plotHeight, l.plotWidth, l.size.height() - l.plotHeight));
    paintDateLabels(p);
    paintGrids(p);
    p.restore();
    if (reuse.axisColumn) {
        // Only the grids' labels (and their lines' ends) draw over the price axis.
        p.save();
        clear(l.axisColumn());
        paintGrids(p);
        p.restore();
    }
    // Same order as a full paint, grids below the plot. Date labels are not needed here, since the
    // areas end at the plot's lower edge.
    for (const QRectF& area : reuse.areas) {
        p.save();
        clear(area);
        paintGrids(p);
        paintPlot(p, &area);
        p.restore();
    }
}

KlineOverlayPainter::KlineOverlayPainter(ChartLayout layout, bool crosshairActive, std::optional<QPointF> position,
    std::shared_ptr<const CrosshairPainter> crosshair)
    : m_layout(std::move(layout)), m_active(crosshairActive), m_position(position), m_crosshair(std::move(crosshair))
{
}

bool KlineOverlayPainter::shouldRepaint(const KlineOverlayPainter& previous) const
{
    if (m_active != previous.m_active)
        return true;
    // Without a crosshair only the legends are drawn, so scrolling that leaves their source candle
    // alone needs no repaint.
    if (!m_active)
        return chartLegendsDiffer(m_layout, previous.m_layout);
    if (m_position != previous.m_position)
        return true;
    return chartLayoutsDiffer(m_layout, previous.m_layout);
}

void KlineOverlayPainter::paint(QPainter& p) const
{
    if (m_layout.visibleCount() == 0)
        return;
    // Both are required: a position left over while the crosshair is inactive is ignored.
    const bool withPointer = m_active && m_position;
    // Works on a local layout, so m_layout stays as it was given and shouldRepaint compares
    // layouts without the pointer added here.
    const ChartLayout l = withPointer ? m_layout.withPointer(*m_position) : m_layout;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    SharedLayers& s = sharedLayers();
    s.volume.paintLegend(p, l);
    s.oscillator.paintLegend(p, l);
    s.macd.paintLegend(p, l);
    s.brick.paintLegend(p, l);
    // Drawn last, over the legends; without a crosshair painter the legends still follow the
    // pointer.
    if (withPointer && m_crosshair)
        m_crosshair->paint(p, l);
}

} // namespace tavo
