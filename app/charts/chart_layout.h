#pragma once
// The geometry and value ranges of one chart frame, shared by every painter of that frame. Made
// once per build; the derived pane geometry is computed when it is made.
#include "charts/candle_data.h"
#include "charts/chart_style.h"
#include "charts/fvg_zone.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tavo {

struct ChartLayout {
    // Inputs.
    CandleList visibleCandles; // never null once made
    std::shared_ptr<const ChartStyle> style; // never null once made
    QSizeF size;
    double barWidth = 0;
    double scrollOffset = 0;
    FvgZoneList fvgZones;
    int firstIndex = 0;
    double maxPrice = 1, minPrice = 0;
    double maxVolume = 1, minVolume = 0;
    double maxJ = 100, minJ = 0;
    double maxMacd = 1, minMacd = -1;
    double maxBrick = 1, minBrick = -1;
    CandlePtr focusCandle;
    CandlePtr lastCandle;
    CandlePtr previousCandle;
    double firstBarCenterX = 0;
    std::optional<QPointF> pointer;
    CandlePtr candleBeforeFirst;
    CandlePtr candleAfterEnd;
    double volumeLabelReserve = 20.0;
    bool crosshairActive = false;
    int decimals = 2;

    // Derived (see finish()).
    double plotWidth = 0;
    double plotHeight = 0;
    double halfBarWidth = 0;
    double volumeHeight = 0, oscillatorHeight = 0, macdHeight = 0, brickHeight = 0;
    double mainTop = 32;
    double mainHeight = 0;
    double volumeTop = 0, oscillatorTop = 0, macdTop = 0, brickTop = 0;
    double priceSpan = 1;
    double volumeScale = 0;
    double jSpan = 0, macdSpan = 0, brickSpan = 0;

    static constexpr double kPriceAxisWidth = 50;
    static constexpr double kTimeAxisHeight = 16;
    static constexpr double kMainTop = 32;

    // Computes the derived fields from the inputs; fills a missing list, zone list or style.
    ChartLayout& finish();

    int visibleCount() const { return visibleCandles ? int(visibleCandles->size()) : 0; }
    const CandleData* visibleAt(int i) const
    {
        return (i >= 0 && i < visibleCount()) ? (*visibleCandles)[size_t(i)].get() : nullptr;
    }

    // The column right of the plot that holds the axis labels.
    QRectF axisColumn() const { return QRectF(plotWidth, 0, size.width() - plotWidth, size.height()); }
    double priceToY(double price) const;
    double volumeToY(double volume) const;
    // Index into visibleCandles (callers check the range); -1 without a bar width.
    int indexAtX(double x) const;
    // Index into the whole series.
    int globalIndexAtX(double x) const;
    QString priceText(double value) const;

    // The same layout with the crosshair at p (the overlay's copy).
    ChartLayout withPointer(QPointF p) const;

    // b when t >= 1 or both are the same; a when t <= 0; else b with the ten range bounds
    // interpolated (a NaN bound takes b's value).
    static ChartLayout lerp(const ChartLayout& a, const ChartLayout& b, double t);
};

} // namespace tavo
