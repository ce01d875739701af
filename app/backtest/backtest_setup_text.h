#pragma once
// The set-up panel's texts that are more than a fixed label: the strategy's name, the period,
// and the summary bar's line of stocks.
#include "strategy/model/strategy_record.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tavo {

// The name as a name, or "未命名策略" when it is empty (localised).
QString setupStrategyName(const StrategyRecord& strategy);
// Both days as yyyy-MM-dd joined by the separator (" ~ " in the panel, "~" in the summary bar).
QString setupPeriodText(const QDateTime& start, const QDateTime& end, const QString& separator);
// "未选股"; the first stock's name as a name (its code without one); with more, " 等" + n + "只".
QString setupStocksText(const QStringList& codes, const QHash<QString, QString>& names);

} // namespace tavo
