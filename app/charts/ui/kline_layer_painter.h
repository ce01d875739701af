#pragma once
// The layers of the composite K-line painter. Each implements any of four passes; the
// composite calls them in a fixed order (backgrounds, then every layer per candle, then the
// closing passes); the overlay calls the legends.
#include "charts/chart_layout.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tavo {

class LaidOutText;

class KlineLayerPainter {
public:
    virtual ~KlineLayerPainter() = default;
    // Before clipping and translation; x runs from 0 to plotWidth.
    virtual void paintBackground(QPainter&, const ChartLayout&) const {}
    // Clipped to the plot and translated by firstBarCenterX: candle i is centred at i × barWidth.
    virtual void paintCandle(QPainter&, const ChartLayout&, int) {}
    // After all candles, same coordinates.
    virtual void paintFinish(QPainter&, const ChartLayout&) {}
    // Overlay only, untranslated.
    virtual void paintLegend(QPainter&, const ChartLayout&) const {}
};

class MainPaneLayer : public KlineLayerPainter {
public:
    void paintCandle(QPainter& p, const ChartLayout& l, int i) override;
    void paintFinish(QPainter& p, const ChartLayout& l) override;
};

class VolumePaneLayer : public KlineLayerPainter {
public:
    void paintCandle(QPainter& p, const ChartLayout& l, int i) override;
    void paintFinish(QPainter& p, const ChartLayout& l) override;
    void paintLegend(QPainter& p, const ChartLayout& l) const override;
};

class OscillatorGridLayer : public KlineLayerPainter {
public:
    void paintBackground(QPainter& p, const ChartLayout& l) const override;
};

class MacdPaneLayer : public KlineLayerPainter {
public:
    void paintBackground(QPainter& p, const ChartLayout& l) const override;
    void paintCandle(QPainter& p, const ChartLayout& l, int i) override;
    void paintFinish(QPainter& p, const ChartLayout& l) override;
    void paintLegend(QPainter& p, const ChartLayout& l) const override;
};

class BrickPaneLayer : public KlineLayerPainter {
public:
    void paintBackground(QPainter& p, const ChartLayout& l) const override;
    void paintCandle(QPainter& p, const ChartLayout& l, int i) override;
    void paintLegend(QPainter& p, const ChartLayout& l) const override;
};

// What the zone layer draws in one frame, in its translated coordinates: each zone's box and
// the labels that found room.
struct FvgZonePlan {
    struct Item {
        int zone = 0; // index in the layout's zone list
        QRectF box;
        QRgb color = 0;
        double fillAlpha = 0;
        std::shared_ptr<const LaidOutText> label1, label2; // labelled zones only
        std::optional<QRectF> box1, box2;                  // the labels drawn
        QPointF text1, text2;
        QRectF extent() const;
        bool sameAs(const Item& other, double dx) const;
    };
    double originX = 0; // the layout's firstBarCenterX
    std::vector<Item> items;
    // Areas of the plot where this plan draws otherwise than `before` moved right by dx.
    QList<QRectF> changesFrom(const FvgZonePlan& before, double dx) const;
};
// avoid: what is written over the zones (the trade markers' boxes, translated coordinates); a
// zone's label that would meet one of them is left out.
FvgZonePlan planFvgZones(const ChartLayout& l, const QRectF* avoid = nullptr, int avoidCount = 0);

// What the closing pass draws, in translated coordinates: holding lines with their labels,
// then the marker boxes.
struct MarkerClosingPlan {
    struct Line {
        QPointF from, to;
        QRgb color = 0;
        std::shared_ptr<const LaidOutText> label; // none when the segment is too short
        QRectF labelBox;
    };
    struct Box {
        double x = 0, yPrice = 0, tip = 0, base = 0;
        QRgb color = 0;
        std::shared_ptr<const LaidOutText> text; // none: no room for the box, the dot alone
        QRectF box;
    };
    double originX = 0; // the layout's firstBarCenterX
    QList<Line> lines;
    QList<Box> boxes;
    // Each line's and box's area in plot coordinates.
    QList<QRectF> extents() const;
    // Draws as `before` moved right by dx.
    bool sameAs(const MarkerClosingPlan& before, double dx) const;
};

class FvgZoneLayer : public KlineLayerPainter {
public:
    void paintFinish(QPainter& p, const ChartLayout& l) override;
    void paintPlanned(QPainter& p, const ChartLayout& l, const FvgZonePlan& plan) const;
};

// Value-to-y mappings of the sub-panes (each keeps a 20 px legend row at its top).
double oscillatorToY(const ChartLayout& l, double v);
double macdToY(const ChartLayout& l, double v);
double brickToY(const ChartLayout& l, double v);

// The candle the legends show: under the crosshair, else the focus, else the last candle.
const CandleData* legendCandle(const ChartLayout& l, int* visibleIndex = nullptr);

// The read-outs of the sub-pane legends, in order, for the legend candle; empty when the pane
// draws no legend.
struct ChartLegendItem {
    QString text;
    QRgb color;
};
QList<ChartLegendItem> volumeLegendItems(const ChartLayout& l);
QList<ChartLegendItem> macdLegendItems(const ChartLayout& l);
QList<ChartLegendItem> brickLegendItems(const ChartLayout& l);

// Volume bar colour before opacity: fall, rise, orange for a strong rise, grey when unchanged.
QRgb volumeBarColor(const ChartStyle& s, const CandleData& c);

} // namespace tavo
