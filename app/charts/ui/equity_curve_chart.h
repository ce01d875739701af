#pragma once
// The equity curve chart of a backtest's overview: value-mode toggle, legend chips that switch
// each stock's curve on and off, the plot and a tooltip card for the highlighted step. The editor's
// layout also follows presses and drags and clears the highlight 3 s after the last pointer event;
// the workbench's layout follows hover only and keeps the highlight until the pointer leaves.
#include "base/refresh_hub.h"
#include "charts/equity_curve_series.h"
#include "charts/ui/equity_curve_painter.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QScrollArea;

namespace tavo {

class EquityCurvePlot;

class EquityCurveChart : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class Layout { Editor, Workbench };
    using SelectionChanged = std::function<void(const QStringList& codes)>;

    static constexpr std::int64_t kHoverClearMs = 3000;
    static constexpr double kTooltipWidth = 170;

    explicit EquityCurveChart(Layout layout, QWidget* parent = nullptr);
    ~EquityCurveChart() override;

    // The host's input, set anew on every host rebuild; the chart's own state stays.
    void setInput(EquityCurveInput input, SelectionChanged onSelectedCodesChanged);
    const EquityCurveInput& input() const { return m_input; }

    bool showPercent() const { return m_showPercent; }
    void setShowPercent(bool on);
    std::optional<int> hoverIndex() const { return m_hoverIndex; }
    std::optional<double> hoverX() const { return m_hoverX; }
    // The pointer at x over the plot (as a hover or, in the editor's layout, a press or drag).
    void pointerAt(double x);
    void clearHover();

    const EquityDisplayed& displayed() const { return m_shown; }
    EquityCurvePainter painter() const;
    std::optional<EquityTooltip> tooltip() const;
    // In plot coordinates; empty when no card is shown.
    QRectF tooltipRect() const;
    QWidget* plot() const;
    QList<QWidget*> legendChips() const;
    QWidget* modeOption(bool percent) const;
    bool headerShown() const;
    // How often the plot has drawn its curves into its kept image (tests).
    int curveImagesMade() const;

    void refresh() override;

private:
    void rebuild();
    void rebuildLegend();
    void toggleCode(const QString& code);
    void restartHoverTimer();

    Layout m_layout;
    EquityCurveInput m_input;
    SelectionChanged m_onSelectionChanged;
    EquityDisplayed m_shown;
    bool m_showPercent = true;
    std::optional<int> m_hoverIndex;
    std::optional<double> m_hoverX;
    std::uint64_t m_hoverTimer = 0;

    QWidget* m_header = nullptr;
    QWidget* m_percentOption = nullptr;
    QWidget* m_amountOption = nullptr;
    QWidget* m_divider = nullptr;
    QScrollArea* m_legendScroll = nullptr;
    QWidget* m_legend = nullptr;
    QHBoxLayout* m_legendRow = nullptr;
    QList<QWidget*> m_chips;
    EquityCurvePlot* m_plot = nullptr;
};

} // namespace tavo
