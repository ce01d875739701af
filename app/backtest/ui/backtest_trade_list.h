#pragma once
// The chosen stock's trades, one row each in the order the server sent them, with the reason of
// each and the jump from a row to its day on the K-line review. The editor shows it as its trades
// tab (rows that wrap, the reason in a sheet), the workbench under its review chart (a header with
// the count, rows on one line, the reason under the pointer).
#include "backtest/backtest_result.h"
#include "backtest/backtest_view_state.h"
#include "base/refresh_hub.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavo {

class TradeReasonToolTip;

// The small "理由" chip: a tap opens the sheet in the editor; in the workbench it is the anchor of
// the reason card and a tap on it is a tap on the row.
class TradeReasonChip : public QWidget {
    Q_OBJECT
public:
    TradeReasonChip(BacktestLayout layout, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    TradeReasonToolTip* toolTip() const { return m_toolTip; }
    void setToolTipSource(std::function<QString()> text);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BacktestLayout m_layout;
    TradeReasonToolTip* m_toolTip = nullptr;
};

class BacktestTradeRow : public QWidget {
    Q_OBJECT
public:
    BacktestTradeRow(const BacktestTrade& trade, const QString& code, BacktestLayout layout, QWidget* parent = nullptr);
    const BacktestTrade& trade() const { return m_trade; }
    // Null when the row offers no reason.
    TradeReasonChip* reasonChip() const { return m_reasonChip; }
    // The texts as shown, for reading back: badge, created, quantity, hold, price, amount, rate, caption.
    QStringList texts() const;
    QColor holdColor() const;
    QColor amountColor() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();
    void reasonRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Piece {
        QWidget* widget;
        int gapAfter;
    };
    int place(int width, bool apply) const;

    BacktestTrade m_trade;
    QString m_code;
    BacktestLayout m_layout;
    QLabel* m_badge = nullptr;
    QLabel* m_created = nullptr;
    TradeReasonChip* m_reasonChip = nullptr;
    QLabel* m_quantity = nullptr;
    QWidget* m_rule = nullptr;
    QLabel* m_hold = nullptr;
    QLabel* m_price = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_rate = nullptr;
    QLabel* m_caption = nullptr;
    QColor m_holdColor;
    QColor m_amountColor;
    bool m_pressed = false;
};

class BacktestTradeList : public QWidget, public Refreshable {
    Q_OBJECT
public:
    BacktestTradeList(BacktestViewState& state, QWidget* parent = nullptr);

    // The listed trades: the chosen stock's, none without a choice or a result.
    QList<BacktestTrade> listedTrades() const;
    QList<BacktestTradeRow*> rows() const { return m_rows; }
    QLabel* header() const { return m_header; } // workbench only
    QLabel* emptyText() const { return m_empty; }
    int rowBuilds() const { return m_rowBuilds; }

    // A row's tap: the editor shows the K-line review with the set-up collapsed; then the candle of
    // the trade's day is centred on the chart.
    void focusTradeOnKline(const BacktestTrade& trade);
    // What the editor's reason chip and the review's trade chip open.
    void showTradeReasonSheet(const BacktestTrade& trade);

    void refresh() override;

private:
    void sync();
    void rebuildRows();

    BacktestViewState& m_state;
    QLabel* m_header = nullptr;
    QLabel* m_headerIcon = nullptr;
    QWidget* m_headerBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listBody = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_empty = nullptr;
    QList<BacktestTradeRow*> m_rows;
    // What the rows were built from.
    std::optional<QString> m_builtCode;
    const BacktestTrade* m_builtData = nullptr;
    qsizetype m_builtCount = -1;
    bool m_built = false;
    int m_rowBuilds = 0;
};

// Runs fn once the anchor's window has painted its next frame and the reports posted while it
// painted have been handled; without a frame (a hidden window) it runs after a short wait.
void runAfterNextFrame(QWidget* anchor, std::function<void()> fn);

} // namespace tavo
