/*
 * Serves a list of trades to Qt views, replacing rows and code together inside one model reset so
 * that a view never sees one without the other.
 */
#include "backtest/backtest_trade_model.h"

namespace tavo {

void BacktestTradeModel::setTrades(QList<BacktestTrade> trades, QString code)
{
    beginResetModel();
    m_trades = std::move(trades);
    m_code = std::move(code);
    endResetModel();
}

int BacktestTradeModel::rowCount(const QModelIndex& parent) const
{
    // Children of a row do not exist, and the size is capped to what an int holds.
    return parent.isValid() ? 0 : int(std::min<qsizetype>(m_trades.size(), std::numeric_limits<int>::max()));
}

QVariant BacktestTradeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_trades.size() || role != Qt::DisplayRole)
        return {};
    return m_trades[index.row()].created;
}

} // namespace tavo
