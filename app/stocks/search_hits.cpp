/*
 * Picks the highlighted and opened entry of a combined board-and-stock list, and runs that list's
 * searches and refreshes. The two pickers are pure index arithmetic. The two asynchronous helpers
 * hold their context weakly and pass the caller's callbacks along until the stock half and the
 * board half are both done.
 */
#include "stocks/search_hits.h"

#include "base/toast.h"
#include "platform/logger.h"
#include "stocks/stock_library_updater.h"
#include "text/localization.h"

#include <QPointer>
#include <memory>

namespace tavo {

int initialHitHighlight(qsizetype stocks, qsizetype boards)
{
    if (stocks == 0 && boards > 0)
        return 0;
    // With 2 boards and 1 stock the result is 2, because the boards take indexes 0 and 1.
    if (stocks == 1)
        return int(boards); // 0 without boards
    return -1;
}

int hitToActivate(int highlight, qsizetype boards, qsizetype shownStocks)
{
    const qsizetype n = boards + shownStocks;
    if (n == 0)
        return -1;
    // A highlight kept from a longer list can lie past the end: with 2 boards, 3 stocks and
    // highlight 7 the result is 2, the first stock.
    if (highlight >= 0 && highlight < n)
        return highlight;
    return shownStocks > 0 ? int(boards) : 0;
}

void reportStockSearchFailure(const QString& error)
{
    Log::error(QStringLiteral("StockSearch"), QStringLiteral("股票搜索失败: ") + error);
    showErrorToast(localizeText(QStringLiteral("股票搜索失败，请稍后重试")));
}

void searchStocksAndBoards(StockLibraryUpdater& updater, const QString& query, QObject* context,
                           std::function<bool()> isCurrent,
                           std::function<void(QObject* context, std::function<void()> then)> whenBoardsReady,
                           std::function<void(const QList<StockCode>& stocks)> done)
{
    QPointer<QObject> guard(context);
    updater.searchStocks(query, context,
                         [guard, isCurrent = std::move(isCurrent), whenBoardsReady = std::move(whenBoardsReady),
                          done = std::move(done)](const DbResult<QList<StockCode>>& r) {
                             if (!guard)
                                 return;
                             QList<StockCode> stocks;
                             // A failed search leaves the list empty but still goes on, so the
                             // caller's done is reached for it too.
                             if (r.ok())
                                 stocks = r.value();
                             else if (isCurrent())
                                 reportStockSearchFailure(r.error()); // the view shows no stocks
                             // whenBoardsReady may call back much later, so the guard is tested
                             // again inside.
                             whenBoardsReady(guard, [guard, done, stocks] {
                                 if (guard)
                                     done(stocks);
                             });
                         });
}

void refreshLibraryAndBoards(StockLibraryUpdater& updater, const std::function<void(std::function<void()>)>& refreshBoards,
                             QObject* context, std::function<void(bool libraryOk)> done)
{
    struct Join {
        int pending = 2;
        bool libraryOk = false;
    };
    // Counting from 2 before either half starts keeps a half that ends at once from calling done
    // early.
    auto join = std::make_shared<Join>();
    QPointer<QObject> guard(context);
    auto finish = [join, guard, done = std::move(done)] {
        if (--join->pending > 0 || !guard)
            return;
        done(join->libraryOk);
    };
    updater.refreshStockList(true, true, context, [join, finish](bool ok) {
        join->libraryOk = ok;
        finish();
    });
    if (refreshBoards)
        refreshBoards(finish);
    else
        finish();
}

} // namespace tavo
