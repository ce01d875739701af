#pragma once
// The backtest equity chart's data: the host's input, the curves it displays in either value mode
// (summed over the selected stocks), the series colours, the pointer-to-step rule and the tooltip.
#include <QHash>
#include <QList>
#include <QPair>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tavo {

using EquityValues = std::shared_ptr<const std::vector<double>>;

struct EquityCurveInput {
    std::vector<double> portfolioValues; // merged over all stocks of the run
    QStringList dateLabels;
    bool isDark = false;
    QList<QPair<QString, std::vector<double>>> stockSeries; // in the host's stock order
    QHash<QString, std::vector<double>> stockBenchmarks;
    QHash<QString, QString> stockNames;
    double initialCapital = 200000;
    QStringList selectedCodes; // a set in insertion order
    // The codes the run split the capital over; 0: the stocks with a series.
    int sentCodeCount = 0;

    QString nameOf(const QString& code) const;
    const std::vector<double>* seriesOf(const QString& code) const;
};

// Ten colours, by the code's position among the keys of stockSeries; grey for any other code.
inline constexpr QRgb kEquitySeriesPalette[10] = {0xFFFFAB40, 0xFFE040FB, 0xFF64FFDA, 0xFFFF4081, 0xFF69F0AE,
                                                  0xFF18FFFF, 0xFFFFFF00, 0xFF536DFE, 0xFFFF6E40, 0xFFFFD740};
inline constexpr QRgb kEquityUnknownColor = 0xFF9E9E9E;
QRgb equitySeriesColor(const EquityCurveInput& input, const QString& code);
QRgb equityBenchmarkColor(bool dark);

struct EquityDisplayed {
    EquityValues mainSeries;
    EquityValues benchmarkSeries;
    // Only selected codes with a curve, in the selection's order.
    std::shared_ptr<const QList<QPair<QString, EquityValues>>> stockSeries;
    std::shared_ptr<const QStringList> visibleCodes;
    std::vector<double> sumPercent;
    double share = 0;          // the capital share of one stock
    double visibleCapital = 0; // share × number of selected stocks
    QHash<QString, QRgb> seriesColors;

    const std::vector<double>& main() const { return *mainSeries; }
};

EquityDisplayed computeEquitySeries(const EquityCurveInput& input, bool showPercent);

// The highlighted step for a pointer x over a plot `width` wide; nothing without steps.
std::optional<int> equityHoverIndex(double x, double width, int stepCount);
double equityStepWidth(double width, int stepCount);
// The tooltip card's left edge: right of the highlight up to x 240, else left of it.
double equityTooltipLeft(double hoverX);

struct EquityTooltipRow {
    QRgb dot = 0;
    QString label;       // shown through localizeText
    QString value;
    QRgb valueColor = 0;
    bool stockRow = false; // the label is a stock name (cut at 70 px)
};

struct EquityTooltip {
    QString date;
    EquityTooltipRow strategy;
    std::optional<QPair<QString, double>> profit; // amount mode: "收益: x%" and its sign
    std::optional<EquityTooltipRow> benchmark;
    QList<EquityTooltipRow> stocks;
};

// Nothing when the step is outside the displayed curve or the date labels.
std::optional<EquityTooltip> equityTooltip(const EquityCurveInput& input, const EquityDisplayed& shown, bool showPercent,
                                           int hoverIndex, QRgb accent);

// "+12.5%" / "-3.0%" (percent mode) or "¥200000" (amount mode): the grid label of a value.
QString equityAxisLabel(double value, bool showPercent);

} // namespace tavo
