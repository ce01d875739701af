#pragma once
// Paints the equity curves of a backtest: the grid, the selected stocks' thin curves, the
// strategy curve over its gradient area, the benchmark, the grid's value labels over them all on
// a backdrop of the chart's surface, and the highlighted step.
#include "charts/equity_curve_series.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace tavo {

struct EquityCurvePainter {
    EquityValues mainSeries;
    EquityValues benchmarkSeries;
    std::shared_ptr<const QList<QPair<QString, EquityValues>>> stockSeries;
    std::shared_ptr<const QStringList> visibleCodes;
    std::optional<int> hoverIndex;
    bool isDark = false;
    bool showPercent = true;
    QRgb accentColor = 0xFF2196F3;
    QHash<QString, QRgb> seriesColors;
    // What the chart stands on: the value labels' backdrop, so that a curve never runs through them.
    QRgb surfaceColor = 0xFFFFFFFF;

    static EquityCurvePainter from(const EquityDisplayed& shown, std::optional<int> hoverIndex, bool isDark, bool showPercent,
                                   QRgb accent);

    // The whole picture: the curves, then the highlighted step over them.
    void paint(QPainter& p, const QRectF& rect) const;
    // The grid, the curves and the value labels: what stays while the pointer moves.
    void paintCurves(QPainter& p, const QRectF& rect) const;
    // The highlighted step's line and dots; nothing without one.
    void paintHighlight(QPainter& p, const QRectF& rect) const;
    bool shouldRepaint(const EquityCurvePainter& previous) const;
    // Whether paintCurves draws the same picture as `other` does (the highlight aside).
    bool sameCurves(const EquityCurvePainter& other) const;

    // The value range over every displayed curve: {minimum, maximum}; 0..100 when there is none.
    QPair<double, double> valueRange() const;
    // y of a value on a canvas of height h.
    double yOf(double value, double h) const;
    // The five grid labels, top first.
    QStringList gridLabels() const;

private:
    const EquityValues* curveOf(const QString& code) const;
};

} // namespace tavo
