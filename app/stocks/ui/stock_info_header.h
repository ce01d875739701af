#pragma once
// The quote strip above a stock's chart: the title chip (name and code), then the values of the
// bar the chart points at as small coloured chips (market cap, change, close, volume, the trend
// lines, the chosen moving averages, J, 异动, 倍量, the 0AMV hit and the bar's signal tags).
// Without a bar the value chips read "--". One row when the window is landscape, else two; a row
// wider than the strip scrolls sideways (wheel or drag) and fades at the edge that has more.
#include "base/refresh_hub.h"
#include "stocks/kline_bar.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <array>
#include <optional>

namespace tavo {

class StockInfoHeader : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Chip {
        QString label;
        QString value;
        QColor color;
        double opacity = 1; // of the chip's colour
        int row = 0;        // 0: first row, 1: second row
        bool operator==(const Chip&) const = default;
    };

    explicit StockInfoHeader(QWidget* parent = nullptr);
    // name: the stock's name as stored (drawn in the script in effect); code: the code shown beside
    // it (the bar's code when empty).
    void setStock(const QString& name, const QString& code, const std::optional<KlineBar>& bar,
                  std::optional<double> marketCap);
    void setTwoRows(bool twoRows);
    bool twoRows() const { return m_twoRows; }

    // The chips after the title chip, in order.
    QList<Chip> chips() const;
    const QString& name() const { return m_name; }
    const QString& code() const { return m_code; }
    // Narrower or lower than 600: smaller chips, closer together.
    bool isCompact() const;

    // Sideways scrolling of a row (0 or 1; the one row is 0).
    int rowCount() const { return m_twoRows ? 2 : 1; }
    double rowContentWidth(int row) const;
    double rowOffset(int row) const { return m_offset[row == 1 ? 1 : 0]; }
    double maxRowOffset(int row) const;
    // Returns whether the offset changed.
    bool scrollRowBy(int row, double dx);

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Placed {
        QRectF box; // in the row's own coordinates (before scrolling)
        Chip chip;
    };
    struct Row {
        QList<Placed> chips;
        double titleWidth = 0; // the title chip at the start of row 0
        double width = 0;
    };
    std::array<Row, 2> layoutRows() const;
    double chipHeight() const;
    QRectF rowBand(int row) const;
    int rowAt(const QPointF& pos) const;
    void clampOffsets();
    QString titleText() const;
    void paintTitle(QPainter& p, const QRectF& box) const;

    QString m_name;
    QString m_code;
    std::optional<KlineBar> m_bar;
    std::optional<double> m_marketCap;
    bool m_twoRows = false;
    std::array<double, 2> m_offset{0, 0};
    std::optional<QPointF> m_dragFrom;
    int m_dragRow = 0;
    bool m_dragging = false;
    double m_dragStartOffset = 0;
};

} // namespace tavo
