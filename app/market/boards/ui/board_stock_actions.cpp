/*
 * Builds a K-line dialog or a popup menu for one stock, parented to the board's widget, and gives
 * null when that widget is gone. The two named menus set a source tag on their own copy of the
 * context and go through the common menu, whose full-screen entry leads back to the dialog
 * function. The highlighted code in the board state is shared: the dialog's callbacks write it for
 * as long as both board and state live.
 */
#include "market/boards/ui/board_stock_actions.h"

#include "base/toast.h"
#include "market/boards/board_view_state.h"
#include "stocks/ui/stock_context_menu.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/favorites_service.h"
#include "widgets/ui/material_icon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

namespace tavo {

StockKlineDialog* openBoardStockKline(const BoardStockContext& board, const QString& code, const QString& name, bool select)
{
    if (!board.board)
        return nullptr;
    if (select && board.state)
        board.state->setSelectedCode(code);
    const QList<StockRef> walk = board.walkList ? board.walkList() : QList<StockRef>{};
    // The callbacks outlive this call and the reference to the context, so they hold copies of the
    // guarded pointers, which turn null when their object dies.
    QPointer<QWidget> screen = board.board;
    QPointer<BoardViewState> state = board.state;
    StockKlineDialogOptions options;
    options.onStockChanged = [screen, state](const QString& now) {
        if (screen && state)
            state->setSelectedCode(now);
    };
    return showStockKlineDialog(board.board, code, name, walk, std::move(options), [screen, state] {
        if (screen && state)
            state->setSelectedCode(std::nullopt);
    });
}

QMenu* showBoardStockMenu(const BoardStockContext& board, const QPoint& globalPos, const QString& code, const QString& name)
{
    if (!board.board)
        return nullptr;
    const ThemeTokens& t = ThemeTokens::current();
    auto* menu = new QMenu(board.board);
    // Without this, each closed menu would stay a child of the board until the board itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    buildStockMenuItem(
        board.board, *menu, materialIcon("content_copy", t.text), QStringLiteral("复制股票代码"),
        [code] {
            QGuiApplication::clipboard()->setText(code);
            showSuccessToast(localizeText(QStringLiteral("股票代码 ") + code + QStringLiteral(" 已复制")));
        },
        QStringLiteral("copy"));
    const QString tag = board.sourceTag;
    buildStockMenuItem(
        board.board, *menu, materialIcon("favorite_border", QColor::fromRgba(kStockHeartColor)), QStringLiteral("加入自选股"),
        [code, name, tag] { FavoritesService::instance().addFavorite(code, QStringLiteral("A股"), name, tag); },
        QStringLiteral("favorite"));
    // This builder takes no key, so the key is put on the action it returns.
    buildBacktestMenuItem(board.board, *menu, code, name)->setData(QStringLiteral("backtest"));
    // Copied whole because the entry runs after this function has returned, when the caller's
    // context may no longer exist.
    const BoardStockContext copy = board;
    buildStockMenuItem(
        board.board, *menu, materialIcon("fullscreen", t.primary), QStringLiteral("全屏独立看盘"),
        [copy, code, name] { openBoardStockKline(copy, code, name, false); }, QStringLiteral("fullscreen"));
    // Returns at once, before a choice is made, so the lambdas above capture by value.
    menu->popup(globalPos);
    return menu;
}

QMenu* showDragonTigerStockMenu(BoardStockContext board, const QPoint& globalPos, const QString& code, const QString& name)
{
    board.sourceTag = QStringLiteral("龙虎榜");
    return showBoardStockMenu(board, globalPos, code, name);
}

QMenu* showLimitUpStockMenu(BoardStockContext board, const QPoint& globalPos, const QString& code, const QString& name)
{
    board.sourceTag = QStringLiteral("超短连板");
    return showBoardStockMenu(board, globalPos, code, name);
}

void paintBoardSummaryDivider(QPainter& p, const QPointF& centre, bool dark)
{
    // Half the size on each side: a centre of (100, 40) fills x 99.6 to 100.4 and y 25 to 55.
    p.fillRect(QRectF(centre.x() - 0.4, centre.y() - 15, 0.8, 30), withOpacity(borderColor(dark), 0.4));
}

} // namespace tavo
