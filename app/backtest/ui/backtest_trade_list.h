#pragma once
// The chosen stock's trades, one row each in the order the server sent them, with the reason of
// each and the jump from a row to its day on the K-line review. The editor shows it as its trades
// tab (rows that wrap, the reason in a sheet), the workbench under its review chart (a header with
// the count, rows on one line, the reason under the pointer). The rows are a model and a view
// that paints only the rows in sight, so a run of a million trades costs what a screenful does.
#include "backtest/backtest_result.h"
#include "backtest/backtest_view_state.h"
#include "base/refresh_hub.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QLabel;

namespace tavo {

class BacktestTradeModel;
class TradeListView;
class TradeReasonToolTip;

// One row as it is painted: its texts (localised when made), its colours and whether it offers
// its "理由" chip.
struct TradeRowLook {
    QString badge;
    QString created;
    QString quantity;
    QString hold;
    QString price;
    QString amount;
    QString rate; // empty for a buy
    QString caption;
    QColor kindColor;
    QColor holdColor;
    QColor amountColor;
    bool buy = false;
    bool cleared = false;
    bool reason = false;

    static TradeRowLook of(const BacktestTrade& trade, const QString& code);
    // badge, created, quantity, hold, price, amount, rate, caption.
    QStringList texts() const;
};

class BacktestTradeList : public QWidget, public Refreshable {
    Q_OBJECT
public:
    BacktestTradeList(BacktestViewState& state, QWidget* parent = nullptr);
    ~BacktestTradeList() override;

    // The listed trades: the chosen stock's, none without a choice or a result.
    QList<BacktestTrade> listedTrades() const;
    BacktestTradeModel* model() const { return m_model; }
    int rowCount() const;
    const BacktestTrade& tradeAt(int row) const;
    TradeRowLook rowLook(int row) const;
    // A row's box and its chip's, in rowsViewport() as it is scrolled now.
    QRect rowRect(int row) const;
    std::optional<QRect> reasonChipRect(int row) const;
    QAbstractScrollArea* rowsView() const;
    QWidget* rowsViewport() const;
    void scrollToRow(int row);
    // The rows the last paint drew.
    int paintedRowCount() const;
    // The workbench's reason card under the pointer; null in the editor.
    TradeReasonToolTip* reasonToolTip() const;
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
    BacktestTradeModel* m_model = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_headerIcon = nullptr;
    QWidget* m_headerBar = nullptr;
    TradeListView* m_view = nullptr;
    QLabel* m_empty = nullptr;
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
