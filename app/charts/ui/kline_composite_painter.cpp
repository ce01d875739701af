#include "charts/ui/kline_composite_painter.h"

#include "charts/ui/chart_drawing.h"

#include <QPainter>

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

SharedLayers& sharedLayers()
{
    static SharedLayers layers;
    return layers;
}

bool sameStyle(const ChartLayout& a, const ChartLayout& b)
{
    return a.style == b.style || (a.style && b.style && *a.style == *b.style);
}

const CandleData* legendSource(const ChartLayout& l)
{
    if (l.focusCandle)
        return l.focusCandle.get();
    if (l.lastCandle)
        return l.lastCandle.get();
    return l.visibleCount() > 0 ? l.visibleCandles->back().get() : nullptr;
}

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
    if (!m_highlightDates)
        m_highlightDates = std::make_shared<const QHash<QString, QString>>();
    if (!m_markers)
        m_markers = std::make_shared<const QList<TradeMarker>>();
    SharedLayers& s = sharedLayers();
    m_layers = {&s.fvg, &s.main, &s.volume, &s.oscillator, &s.macd, &s.brick};
    if (markerLayer) {
        m_markerLayer = markerLayer(m_highlightDates, m_markers, m_trigger);
        if (m_markerLayer)
            m_layers.push_back(m_markerLayer.get());
    }
}

bool KlineCompositePainter::shouldRepaint(const KlineCompositePainter& previous) const
{
    if (chartLayoutsDiffer(m_layout, previous.m_layout))
        return true;
    if (m_highlightDates != previous.m_highlightDates && *m_highlightDates != *previous.m_highlightDates)
        return true;
    return m_markers != previous.m_markers && *m_markers != *previous.m_markers;
}

void KlineCompositePainter::paint(QPainter& p)
{
    const ChartLayout& l = m_layout;
    if (l.visibleCount() == 0)
        return;
    if (m_activityStamp)
        m_activityStamp();
    const ChartStyle& s = *l.style;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Date labels, centred in the 16 px band under the plot.
    if (m_dateLabel && l.barWidth > 0) {
        const int count = int(l.plotWidth / 180);
        for (int k = 1; k <= count; ++k) {
            const double x = l.plotWidth * k / (count + 1);
            const int i = int((x - l.firstBarCenterX + l.halfBarWidth) / l.barWidth);
            const CandleData* c = l.visibleAt(i);
            if (!c)
                continue;
            const auto t = layoutText(m_dateLabel(*c), s.smallLabelStyle);
            t->draw(p, QPointF(x - t->width() / 2, l.plotHeight + (ChartLayout::kTimeAxisHeight - t->height()) / 2));
        }
    }

    // Price grid over five levels, with the labels over the price axis.
    {
        const PixelGrid grid(p);
        const QPen pen(QColor::fromRgba(s.gridColor), 0.2);
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const double price = l.minPrice + (l.maxPrice - l.minPrice) * f;
            const double y = l.priceToY(price);
            const double gy = grid.lineY(y);
            p.setPen(pen);
            p.drawLine(QPointF(0, gy), QPointF(l.plotWidth, gy));
            if (m_priceLabel) {
                const auto t = layoutText(m_priceLabel(price), s.axisLabelStyle);
                t->draw(p, QPointF(l.plotWidth + 4, y - t->height() / 2));
            }
        }
    }

    for (KlineLayerPainter* layer : m_layers)
        layer->paintBackground(p, l);

    p.save();
    p.setClipRect(QRectF(0, 0, l.plotWidth, l.plotHeight), Qt::IntersectClip);
    p.translate(l.firstBarCenterX, 0);
    const int n = l.visibleCount();
    for (int i = 0; i < n; ++i)
        for (KlineLayerPainter* layer : m_layers)
            layer->paintCandle(p, l, i);
    for (KlineLayerPainter* layer : m_layers)
        layer->paintFinish(p, l);
    p.restore();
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
    const bool withPointer = m_active && m_position;
    const ChartLayout l = withPointer ? m_layout.withPointer(*m_position) : m_layout;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    SharedLayers& s = sharedLayers();
    s.volume.paintLegend(p, l);
    s.oscillator.paintLegend(p, l);
    s.macd.paintLegend(p, l);
    s.brick.paintLegend(p, l);
    if (withPointer && m_crosshair)
        m_crosshair->paint(p, l);
}

} // namespace tavo
