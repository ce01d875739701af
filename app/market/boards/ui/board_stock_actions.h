#pragma once
// What a tap or a right click on a board row does: the stock K-line dialog on the board's walk
// list with the board's highlight following the dialog, and the board's stock menu (copy the code,
// add to the watchlist, backtest, the K-line dialog without selecting first). Anything that comes
// back after the board has gone is ignored.
#include "stocks/ui/stock_kline_dialog.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class QMenu;
class QPainter;

namespace tavo {

class BoardViewState;

struct BoardStockContext {
    QPointer<QWidget> board;
    QPointer<BoardViewState> state;
    // The stocks of the list shown now, in display order; made afresh for each dialog.
    std::function<QList<StockRef>()> walkList;
    QString sourceTag; // the watchlist's shape: "龙虎榜" or "超短连板"
};

// Selects the row (the dialog plays the light haptic), opens the dialog on the walk list and
// follows its walking; its closing clears the selection. select false: the dialog alone.
StockKlineDialog* openBoardStockKline(const BoardStockContext& board, const QString& code, const QString& name,
                                      bool select = true);

// The board's menu at a global position; it deletes itself when closed. The selection stays.
QMenu* showBoardStockMenu(const BoardStockContext& board, const QPoint& globalPos, const QString& code, const QString& name);
QMenu* showDragonTigerStockMenu(BoardStockContext board, const QPoint& globalPos, const QString& code, const QString& name);
QMenu* showLimitUpStockMenu(BoardStockContext board, const QPoint& globalPos, const QString& code, const QString& name);

// The vertical rule between two summary cards: 0.8 wide, 30 high, 4 px free on either side, in the
// border colour at 40 %.
inline constexpr qreal kBoardSummaryDividerWidth = 0.8 + 2 * 4;
void paintBoardSummaryDivider(QPainter& painter, const QPointF& centre, bool dark);

} // namespace tavo
