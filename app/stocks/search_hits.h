#pragma once
// Rules the two board-and-stock search views (the top search box and the lookup view) share:
// their entries are numbered boards first, then the shown stocks.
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
// The no-match link: the whole stock list (its messages shown) and the board catalogue, forced,
// side by side; done(libraryOk) once both have ended, unless context is gone.
void refreshLibraryAndBoards(StockLibraryUpdater& updater, const std::function<void(std::function<void()>)>& refreshBoards,
                             QObject* context, std::function<void(bool libraryOk)> done);

} // namespace tavo
