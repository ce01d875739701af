#include "market/ui/market_tab_bodies.h"

#include "market/boards/ui/dragon_tiger_panel.h"
#include "market/boards/ui/limit_up_board.h"
#include "market/boards/ui/theme_tier_matrix_dialog.h"
#include "market/overview/market_page_state.h"
#include "market/ui/daily_wrap_panel.h"
#include "market/ui/market_breadth_panel.h"
#include "market/ui/market_tab_placeholder.h"
#include "widgets/ui/disclaimer_banner.h"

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
    return new QWidget;
}

QWidget* createMoneyFlowTabBody(MarketPageState& state)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("MoneyFlowTab"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 0, 16, 10);
    col->setSpacing(12);
    auto* breadth = new MarketBreadthPanel(body);
    const auto sync = [breadth, &state] { breadth->setData(state.upDownStats(), state.upDownLoading()); };
    QObject::connect(&state, &MarketPageState::changed, breadth, sync);
    sync();
    col->addWidget(breadth);
    col->addWidget(new MarketTabPlaceholder(QStringLiteral("MoneyFlowArea"), QStringLiteral("资金多空分时追踪"),
                                            QStringLiteral("主力资金分时走势与净流入、净流出板块排行即将在这里展示。"),
                                            "waterfall_chart", body),
                   1);
    auto* disclaimer = new DisclaimerBanner(body);
    col->addWidget(disclaimer);
    return body;
}

QWidget* createLimitLadderTabBody(MarketPageState& state)
{
    auto* board = new LimitUpBoard;
    board->setOnRefresh([&state] { state.fetchLimitPool(false); });
    board->setOnOpenTheme([board, &state](const QString& symbol, const QString& name) {
        showThemeTierMatrixDialog(board, name, symbol, state.historyDate());
    });
    const auto sync = [board, &state] { board->setData(state.limitPool(), state.limitPoolLoading()); };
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
    sync();
    return panel;
}

QWidget* createDailyWrapTabBody(MarketPageState& state)
{
    auto* panel = new DailyWrapPanel(state.historyDate(), [&state](const std::optional<QString>& date) { state.setHistoryDate(date); });
    QObject::connect(&state, &MarketPageState::changed, panel, [panel, &state] { panel->setHistoryDate(state.historyDate()); });
    return panel;
}

} // namespace tavo
