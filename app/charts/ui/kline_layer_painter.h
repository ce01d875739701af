#pragma once
// The layers of the composite K-line painter. Each implements any of four passes; the
// composite calls them in a fixed order (backgrounds, then every layer per candle, then the
// closing passes); the overlay calls the legends.
#include "charts/chart_layout.h"

#include <QList>
#include <QString>

class QPainter;

namespace tavo {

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

class FvgZoneLayer : public KlineLayerPainter {
public:
    void paintFinish(QPainter& p, const ChartLayout& l) override;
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
