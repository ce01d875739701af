#pragma once
// The eight metric tiles of a backtest under its equity curve: 8, 4 or 2 per row by the width
// given, 72 high and 12 apart; a tile's text is scaled down as a whole when it does not fit,
// never cut.
#include "backtest/backtest_metrics.h"
#include "base/refresh_hub.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>
#include <array>

class QPainter;

namespace tavo {

struct MetricTilePainter {
    MetricTileText tile;
    bool dark = false;
    QColor labelColor;
    QColor captionColor;
    QFont labelFont;
    QFont valueFont;
    QFont captionFont;

    static MetricTilePainter make(const MetricTileText& tile, bool dark);

    // The stack's natural size: label, 4, value, 2, caption.
    QSizeF stackSize() const;
    // At most 1: what the stack is scaled by to fit a tile of that size inside its padding.
    double scaleFor(const QSizeF& tileSize) const;
    void paint(QPainter& p, const QRectF& rect) const;

    static constexpr double kPaddingX = 12;
    static constexpr double kPaddingY = 9;
};

struct MetricsGridPainter {
    std::array<MetricTileText, 8> tiles;
    BacktestLayout layout = BacktestLayout::Editor;
    bool dark = false;

    // The tile's box in a grid of that width, from its top left corner.
    QRectF tileRect(int index, double width) const;
    void paint(QPainter& p, const QRectF& rect) const;
};

class BacktestMetricsGrid : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit BacktestMetricsGrid(BacktestLayout layout, QWidget* parent = nullptr);

    void setSummary(const BacktestSummary& summary);
    const BacktestSummary& summary() const { return m_summary; }
    const std::array<MetricTileText, 8>& tiles() const { return m_painter.tiles; }
    int tilesPerRow() const { return metricTilesPerRow(width(), m_painter.layout); }
    QRectF tileRect(int index) const { return m_painter.tileRect(index, width()); }
    double tileScale(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BacktestSummary m_summary;
    MetricsGridPainter m_painter;
    int m_perRow = 0;
};

} // namespace tavo
