#pragma once
// The last chart layer: per candle the highlight columns, the single-needle diamond, the
// signal-tag dots with their connectors and pulse, the 0AMV badge; in its closing pass the
// holding-period lines and the trade-marker boxes.
#include "charts/trade_marker.h"
#include "charts/ui/kline_composite_painter.h"
#include "charts/ui/kline_layer_painter.h"

#include <QBrush>
#include <QHash>
#include <QPen>
#include <memory>

namespace tavo {

class ChartRedrawTicker;

class MarkerLayer : public KlineLayerPainter {
public:
    MarkerLayer(HighlightDates highlightDates, TradeMarkerList markers, const ChartRedrawTicker* trigger);

    void paintCandle(QPainter& p, const ChartLayout& l, int i) override;
    void paintFinish(QPainter& p, const ChartLayout& l) override;

    // The visible candle a marker date lands on: the same date, else the last bar before it when
    // within 10 days; -1 for none (also for dates before the first visible bar).
    static int matchDate(const ChartLayout& l, const QString& date);
    // The y of a tag bit's dot on a candle (hidden bits still take their room); none when the
    // candle lacks the bit or hides it.
    static std::optional<double> tagY(const ChartLayout& l, const CandleData& c, int bit);

    // One holding-period line: an exit and the entry it pairs with (its paired date, else the
    // nearest earlier buy), both on visible candles.
    struct HoldingSegment {
        int entryIndex;
        int exitIndex;
        double entryPrice;
        double exitPrice;
        double returnRate;
        std::optional<int> holdDays;
    };
    static QList<HoldingSegment> holdingSegments(const ChartLayout& l, const QList<TradeMarker>& markers);
    // The text of a marker box; compact below 7 px per bar.
    static QString markerText(const TradeMarker& m, bool compact, int decimals);

    using ClosingPlan = MarkerClosingPlan;
    static ClosingPlan planClosing(const ChartLayout& l, const QList<TradeMarker>& markers);
    // This layer's plan for the layout it paints (worked out once).
    const ClosingPlan& closingPlan(const ChartLayout& l);
    // The lowest y the per-candle marks of the visible candles reach (the main pane's bottom when
    // they stay above it).
    static double marksBottom(const ChartLayout& l);

    static KlineCompositePainter::MarkerLayerFactory factory();

private:
    // The pens and brushes of one tag's marks.
    struct TagInk {
        QRgb color = 0;
        QPen glow, line, dash;
        QBrush pulse, dot;
    };
    const TagInk& ink(int bit);
    void paintHoldingLines(QPainter& p, const ClosingPlan& plan);
    void paintMarkerBoxes(QPainter& p, const ClosingPlan& plan);

    HighlightDates m_highlightDates;
    TradeMarkerList m_markers;
    const ChartRedrawTicker* m_trigger;
    QHash<int, double> m_previousTagY;
    QHash<int, double> m_currentTagY;
    int m_lastIndex = -1;
    bool m_isDark = false;
    std::optional<ClosingPlan> m_plan;
    QHash<int, TagInk> m_inks;
    const ChartLayout* m_planLayout = nullptr;
    const ChartLayout* m_lastLayout = nullptr;
};

} // namespace tavo
