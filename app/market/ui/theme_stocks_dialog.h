#pragma once
// The constituents view of one board in its own general dialog; showThemeStocksDialog is the one
// opener every page uses.
#include "market/overview/money_flow_timeline.h"
#include "widgets/ui/barrier_dialog.h"

#include <functional>

namespace tavo {

class ThemeStocksView;

class ThemeStocksDialog : public BarrierDialog {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 240;
    ThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series);
    const ThemeFlowSeries& series() const { return m_series; }
    ThemeStocksView* view() const { return m_view; }
    // The view's box for a window: 72 % of its width within 760..1020, 76 % of its height within 520..750.
    static QSize boxSize(const QSize& window);

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;
    void showEvent(QShowEvent* event) override;

private:
    ThemeFlowSeries m_series;
    ThemeStocksView* m_view = nullptr;
};

// Opens the dialog labelled "ThemeStocksDialog_<symbol>" over a black barrier at 55 %; closed
// (when given) runs once it has gone.
ThemeStocksDialog* showThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series, std::function<void()> closed = {});

} // namespace tavo
