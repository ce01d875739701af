#pragma once
// The body of each market tab, made in one place: one factory per tab, chosen by the tab's key.
// A body is made once, when its page first comes into view, and follows the page state's
// changed() from then on.
#include <QMargins>
#include <QString>

class QWidget;

namespace tavo {

class MarketPageState;

// "tab_" and the tab key: the object name of the tab's kept-alive page.
QString marketPageKey(const QString& tabKey);
// Room around a body inside its page: the two board tabs stand 16 px off the sides and bottom.
QMargins marketTabMargins(const QString& tabKey);
// The body of a tab of the table; an empty widget for an unknown key.
QWidget* createMarketTabBody(const QString& tabKey, MarketPageState& state);

// 资金全景: the toolbar (with the sector directory's chip), the breadth card, the money-flow area, the disclaimer.
QWidget* createMoneyFlowTabBody(MarketPageState& state);
// 连板天梯: the limit-up ladder board.
QWidget* createLimitLadderTabBody(MarketPageState& state);
// 龙虎榜: the dragon-tiger panel.
QWidget* createDragonTigerTabBody(MarketPageState& state);
// 收盘复盘: the daily close review.
QWidget* createDailyWrapTabBody(MarketPageState& state);

} // namespace tavo
