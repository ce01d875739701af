#pragma once
// The trades a list shows, one row each in the order the server sent them: the result's own list
// (shared, never copied), and the code that decides the price decimals.
#include "backtest/backtest_result.h"

#include <QAbstractListModel>
#include <QString>

namespace tavo {

class BacktestTradeModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // A new list (a reset of the model).
    void setTrades(QList<BacktestTrade> trades, QString code);
    const QList<BacktestTrade>& trades() const { return m_trades; }
    const BacktestTrade& trade(int row) const { return m_trades[row]; }
    const QString& code() const { return m_code; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the trade's `created` text.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<BacktestTrade> m_trades;
    QString m_code;
};

} // namespace tavo
