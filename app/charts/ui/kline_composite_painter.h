#pragma once
// The two stacked chart painters. The composite draws everything that depends only on the
// layout (date labels, price grid, the seven layers); the overlay draws what follows the
// crosshair (pane legends, crosshair). Moving the crosshair repaints only the overlay.
#include "charts/chart_layout.h"
#include "charts/trade_marker.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/kline_layer_painter.h"

#include <QHash>
#include <functional>
#include <memory>

class QPainter;

namespace tavo {

class ChartRedrawTicker;

using HighlightDates = std::shared_ptr<const QHash<QString, QString>>;

// True when two layouts paint differently: counts, size, viewport, zones (identity), ranges,
// crosshair, edge candles (identity), style (value), focus and last candle (identity).
bool chartLayoutsDiffer(const ChartLayout& a, const ChartLayout& b);
// True when the pane legends would read differently.
bool chartLegendsDiffer(const ChartLayout& a, const ChartLayout& b);

class KlineCompositePainter {
public:
    using DateLabel = std::function<QString(const CandleData&)>;
    using PriceLabel = std::function<QString(double)>;
    // Builds the marker layer for a painter; null gives a composite without markers.
    using MarkerLayerFactory
        = std::function<std::unique_ptr<KlineLayerPainter>(HighlightDates, TradeMarkerList, const ChartRedrawTicker*)>;

    KlineCompositePainter(const ChartRedrawTicker* trigger, ChartLayout layout, DateLabel dateLabel,
        PriceLabel priceLabel, HighlightDates highlightDates, TradeMarkerList markers,
        std::function<void()> activityStamp, const MarkerLayerFactory& markerLayer = {});

    void paint(QPainter& p);
    bool shouldRepaint(const KlineCompositePainter& previous) const;

    const ChartLayout& layout() const { return m_layout; }
    const ChartRedrawTicker* repaintTrigger() const { return m_trigger; }
    // The layers in paint order (six shared ones and this painter's marker layer, when any).
    const std::vector<KlineLayerPainter*>& layers() const { return m_layers; }

private:
    const ChartRedrawTicker* m_trigger;
    ChartLayout m_layout;
    DateLabel m_dateLabel;
    PriceLabel m_priceLabel;
    HighlightDates m_highlightDates;
    TradeMarkerList m_markers;
    std::function<void()> m_activityStamp;
    std::unique_ptr<KlineLayerPainter> m_markerLayer;
    std::vector<KlineLayerPainter*> m_layers;
};

class KlineOverlayPainter {
public:
    KlineOverlayPainter(ChartLayout layout, bool crosshairActive, std::optional<QPointF> position,
        std::shared_ptr<const CrosshairPainter> crosshair);

    void paint(QPainter& p) const;
    bool shouldRepaint(const KlineOverlayPainter& previous) const;

private:
    ChartLayout m_layout;
    bool m_active;
    std::optional<QPointF> m_position;
    std::shared_ptr<const CrosshairPainter> m_crosshair;
};

} // namespace tavo
