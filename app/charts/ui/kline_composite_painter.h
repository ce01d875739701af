#pragma once
// The two stacked chart painters. The composite draws everything that depends only on the
// layout (date labels, price grid, the seven layers); the overlay draws what follows the
// crosshair (pane legends, crosshair). Moving the crosshair repaints only the overlay.
#include "charts/chart_layout.h"
#include "charts/trade_marker.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/kline_layer_painter.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPixmap;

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

    // What a frame keeps of the previous composite when only the viewport moved sideways by whole
    // device pixels over the same series, style, bar width and zones: the plot's content moves
    // right by dx, and these areas are painted again (plot coordinates, on device pixels).
    struct Reuse {
        double dx = 0;
        QList<QRectF> areas;
        bool axisColumn = false; // a value range changed: the price-axis labels too
    };
    // Nothing when the previous picture cannot be reused (then the whole composite is painted).
    std::optional<Reuse> reuseOf(KlineCompositePainter& previous, double dpr);
    // After the caller moved the plot's pixels by reuse.dx: the date band, the axis column when
    // asked and every area, each cleared and painted as a full paint would paint it.
    void paintReused(QPainter& p, const Reuse& reuse);
    // Paints into `layer` (the composite's own layer, transparent where nothing is drawn), which
    // holds `previous`'s picture when given: kept where it is still right, otherwise the whole
    // picture from scratch. Returns whether part of the previous picture was kept.
    bool paintInto(QPixmap& layer, KlineCompositePainter* previous);

    const ChartLayout& layout() const { return m_layout; }
    const ChartRedrawTicker* repaintTrigger() const { return m_trigger; }
    // The layers in paint order (six shared ones and this painter's marker layer, when any).
    const std::vector<KlineLayerPainter*>& layers() const { return m_layers; }

private:
    void paintDateLabels(QPainter& p);
    void paintGrids(QPainter& p);
    // The clipped, translated plot: every candle, or those that can reach `area`.
    void paintPlot(QPainter& p, const QRectF* area);
    const FvgZonePlan& fvgPlan();
    const MarkerClosingPlan& markerPlan();

    const ChartRedrawTicker* m_trigger;
    ChartLayout m_layout;
    DateLabel m_dateLabel;
    PriceLabel m_priceLabel;
    HighlightDates m_highlightDates;
    TradeMarkerList m_markers;
    std::function<void()> m_activityStamp;
    std::unique_ptr<KlineLayerPainter> m_markerLayer;
    std::vector<KlineLayerPainter*> m_layers;
    // Worked out once per composite, for its paint and for the next frame's comparison.
    std::optional<FvgZonePlan> m_fvgPlan;
    std::optional<MarkerClosingPlan> m_markerPlan;
    double m_pulseValue = -1; // the pulse position the picture shows (-1: no pulse dot)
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
