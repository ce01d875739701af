#pragma once
// The crosshair tooltip's rows for a candle, and the date badge's text.
#include "charts/candle_data.h"

#include <QList>
#include <QPair>
#include <QString>

namespace tavo {

using TooltipEntries = QList<QPair<QString, QString>>;

// 日期 涨 开 高 低 收 量 换手; prices with the chart key's decimals.
TooltipEntries crosshairTooltipEntries(const CandleData& candle, const QString& chartKey);
// "yyyy年MM月dd日 星期X" in local time.
QString crosshairDateBadgeText(qint64 timeMs);

} // namespace tavo
