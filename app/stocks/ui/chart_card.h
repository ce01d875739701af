#pragma once
// The rounded card the stock screens set their chart on, and the veil they lay over the chart
// while the next stock loads.
#include <QWidget>

namespace tavo {

// The card colour (the surface where the theme's card is clear), a 1 px border, radius 12.
class ChartCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The surface colour at the given opacity over the whole widget.
class ChartLoadingVeil : public QWidget {
public:
    ChartLoadingVeil(double opacity, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity;
};

} // namespace tavo
