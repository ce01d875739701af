#pragma once
// Rules the two board-and-stock search views (the top search box and the lookup view) share:
// their entries are numbered boards first, then the shown stocks.
#include "base/stock_code.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace tavo {

class StockLibraryUpdater;

// The entry highlighted when hits arrive: the first board when only boards came, the one stock
// when exactly one came (after the boards), else none (-1).
int initialHitHighlight(qsizetype stocks, qsizetype boards);
// The entry Enter opens: the highlighted one when in range, else the first stock, else the
// first board; -1 without entries.
int hitToActivate(int highlight, qsizetype boards, qsizetype shownStocks);
// The search layer leaves database failures to its caller: logged and said once.
void reportStockSearchFailure(const QString& error);
// One search of such a view: the stocks found, handed to done once the boards are ready to search
// too (whenBoardsReady runs its argument at once or after loading them). A failed search gives no
// stocks and is reported while isCurrent() still holds. Nothing runs once context is gone.
void searchStocksAndBoards(StockLibraryUpdater& updater, const QString& query, QObject* context,
                           std::function<bool()> isCurrent,
                           std::function<void(QObject* context, std::function<void()> then)> whenBoardsReady,
                           std::function<void(const QList<StockCode>& stocks)> done);
// The no-match link: the whole stock list (its messages shown) and the board catalogue, forced,
// side by side; done(libraryOk) once both have ended, unless context is gone.
void refreshLibraryAndBoards(StockLibraryUpdater& updater, const std::function<void(std::function<void()>)>& refreshBoards,
                             QObject* context, std::function<void(bool libraryOk)> done);

} // namespace tavo
