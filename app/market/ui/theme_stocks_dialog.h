#pragma once
// The constituents view of one board, shown in its own general dialog. Until the board pages are
// built the view is a plain list of the constituents; showThemeStocksDialog is the one
// opener every page uses, and the view it shows is replaced through setThemeStocksViewFactory.
#include "market/overview/money_flow_timeline.h"
#include "widgets/ui/barrier_dialog.h"

#include <functional>

namespace tavo {

using ThemeStocksViewFactory = std::function<QWidget*(const ThemeFlowSeries& series, std::function<void()> close)>;
void setThemeStocksViewFactory(ThemeStocksViewFactory factory);

class ThemeStocksDialog : public BarrierDialog {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 240;
    ThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series);
    const ThemeFlowSeries& series() const { return m_series; }
    QWidget* view() const { return m_view; }

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    ThemeFlowSeries m_series;
    QWidget* m_view = nullptr;
    bool m_boxed = false; // the built-in list: a box that follows the window
};

// Opens the dialog labelled "ThemeStocksDialog_<symbol>" over a black barrier at 55 %; closed
// (when given) runs once it has gone.
ThemeStocksDialog* showThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series, std::function<void()> closed = {});

} // namespace tavo
