#pragma once
// The ranking of the stocks of a backtest: a header and one row per stock in set-up order (never
// sorted by a metric), the chosen stock tinted; a click on a row chooses that stock.
#include "backtest/backtest_metrics.h"
#include "base/refresh_hub.h"

#include <QHash>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class QPainter;

namespace tavo {

struct StockRankingRow {
    QString code;
    QString name; // empty while it loads
    std::array<RankingCell, 7> cells;
};

struct StockRankingPainter {
    BacktestLayout layout = BacktestLayout::Editor;
    QStringList headers;
    QList<StockRankingRow> rows;
    int selectedRow = -1;
    int hoveredRow = -1;
    bool dark = false;

    static constexpr double kRowHeight = 50;
    static constexpr double kRadius = 12;
    static constexpr double kPaddingX = 12;
    static constexpr double kMinHeaderSize = 9; // the smallest a header label shrinks to

    double headerHeight() const;
    double height() const;
    QRectF rowRect(int row, double width) const;
    // The cell's box in a row box; column 0 is the stock.
    QRectF cellRect(const QRectF& row, int column) const;
    // The row under a point, or -1.
    int rowAt(const QPointF& point, double width) const;
    void paint(QPainter& p, const QRectF& rect) const;
};

class StockRankingTable : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit StockRankingTable(BacktestLayout layout, QWidget* parent = nullptr);

    // One row per code, in that order; a code without a result shows "--".
    void setRows(const QStringList& codes, const QHash<QString, QString>& names, const BacktestResultList& results,
                 const std::optional<QString>& selectedCode);
    const StockRankingPainter& painter() const { return m_painter; }
    QStringList rowCodes() const;
    // As drawn; the stock column shows the name ("加载中..." without one).
    QString cellText(int row, int column) const;
    QRectF rowRect(int row) const { return m_painter.rowRect(row, width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void refresh() override;

Q_SIGNALS:
    void stockChosen(const QString& code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(int row);

    QStringList m_codes;
    QHash<QString, QString> m_names;
    BacktestResultList m_results;
    std::optional<QString> m_selected;
    StockRankingPainter m_painter;
    int m_pressedRow = -1;
};

} // namespace tavo
