/*
 * Maps each tab key to its page key, margins and body widget. The board bodies get their data
 * pushed from the shared state on each changed signal and send refresh requests back to it. Bodies
 * are created without a parent, so the caller must take ownership, and the state must outlive
 * their use of it.
 */
#include "market/ui/market_tab_bodies.h"

#include "market/boards/ui/dragon_tiger_panel.h"
#include "market/boards/ui/limit_up_board.h"
#include "market/boards/ui/theme_tier_matrix_dialog.h"
#include "market/overview/market_page_state.h"
#include "market/ui/daily_wrap_panel.h"
#include "market/ui/money_flow_tab.h"

#include <QVBoxLayout>

namespace tavo {

QString marketPageKey(const QString& tabKey)
{
    return QStringLiteral("tab_") + tabKey;
}

QMargins marketTabMargins(const QString& tabKey)
{
    if (tabKey == QLatin1String("market_limit_ladder") || tabKey == QLatin1String("market_dragon_tiger"))
        return QMargins(16, 0, 16, 16);
    return {};
}

QWidget* createMarketTabBody(const QString& tabKey, MarketPageState& state)
{
    if (tabKey == QLatin1String("market_money_flow"))
        return createMoneyFlowTabBody(state);
    if (tabKey == QLatin1String("market_limit_ladder"))
        return createLimitLadderTabBody(state);
    if (tabKey == QLatin1String("market_dragon_tiger"))
        return createDragonTigerTabBody(state);
    if (tabKey == QLatin1String("market_daily_wrap"))
        return createDailyWrapTabBody(state);
    // An unknown key still yields an empty widget, so callers need no null check.
    return new QWidget;
}

QWidget* createMoneyFlowTabBody(MarketPageState& state)
{
    return new MoneyFlowTab(state);
}

QWidget* createLimitLadderTabBody(MarketPageState& state)
{
    auto* board = new LimitUpBoard;
    board->setOnRefresh([&state] { state.fetchLimitPool(false); });
    // The callback delivers symbol before name while the dialog call passes name first; both are
    // strings, so the compiler would not notice a swap. The history date is read when the theme is
    // opened.
    board->setOnOpenTheme([board, &state](const QString& symbol, const QString& name) {
        showThemeTierMatrixDialog(board, name, symbol, state.historyDate());
    });
    const auto sync = [board, &state] { board->setData(state.limitPool(), state.limitPoolLoading()); };
    // With the board as context, the connection ends when the board is destroyed, so the captured
    // pointer is not used afterwards.
    QObject::connect(&state, &MarketPageState::changed, board, sync);
    sync();
    return board;
}

QWidget* createDragonTigerTabBody(MarketPageState& state)
{
    auto* panel = new DragonTigerPanel;
    panel->setOnRefresh([&state] { state.fetchDragonTiger(false); });
    const auto sync = [panel, &state] { panel->setData(state.dragonTiger(), state.dragonTigerLoading()); };
    QObject::connect(&state, &MarketPageState::changed, panel, sync);
    // Fills the panel with what the state already holds, since the signal only reports later
    // changes.
    sync();
    return panel;
}

QWidget* createDailyWrapTabBody(MarketPageState& state)
{
    // The constructor takes the starting date, so no first sync is needed.
    auto* panel = new DailyWrapPanel(state.historyDate(), [&state](const std::optional<QString>& date) { state.setHistoryDate(date); });
    QObject::connect(&state, &MarketPageState::changed, panel, [panel, &state] { panel->setHistoryDate(state.historyDate()); });
    return panel;
}

} // namespace tavo
