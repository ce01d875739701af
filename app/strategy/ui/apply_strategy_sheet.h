#pragma once
// The sheet "选择套用策略": the user's strategies for backtesting one stock. A plain list of their
// names for now; choosing one closes the sheet and opens that strategy's backtest of the stock,
// running at once. Closing it any other way opens nothing.
#include "base/refresh_hub.h"
#include "strategy/model/strategy_record.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tavo {

class AdaptiveSheetDialog;

class ApplyStrategySheet : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ApplyStrategySheet(QString code, QString name, QList<StrategyRecord> strategies, QWidget* parent = nullptr);

    const QList<StrategyRecord>& strategies() const { return m_strategies; }
    // One per strategy, in list order.
    QList<QAbstractButton*> rows() const { return m_rows; }
    QAbstractButton* closeButton() const { return m_close; }

    void refresh() override;

Q_SIGNALS:
    void chosen(int index);
    void dismissRequested();

private:
    QString m_code;
    QString m_name;
    QList<StrategyRecord> m_strategies;
    QLabel* m_title = nullptr;
    QLabel* m_stock = nullptr;
    QAbstractButton* m_close = nullptr;
    QList<QAbstractButton*> m_rows;
};

// Shows the sheet over the context's window and returns at once.
AdaptiveSheetDialog* showApplyStrategySheet(QWidget* context, const QString& code, const QString& name,
                                            const QList<StrategyRecord>& strategies);

} // namespace tavo
