/*
 * Formats a candle as localized label and value pairs in display order, and a timestamp as a date
 * with its weekday. Both functions read the time in the local zone, so one timestamp can show
 * different days on machines in different zones.
 */
#include "charts/crosshair_tooltip.h"

#include "text/formatters.h"
#include "text/localization.h"

#include <QDateTime>

namespace tavo {

TooltipEntries crosshairTooltipEntries(const CandleData& c, const QString& chartKey)
{
    const int decimals = priceDecimals(chartKey);
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(c.time);
    // A bar at local midnight shows its date alone; one at 09:30 shows the time as well.
    const bool timeOfDay = t.time().hour() != 0 || t.time().minute() != 0;
    const QString date = t.toString(timeOfDay ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
    // inc and turnover are already percentages and get only a sign. Volume is shown in units of
    // 10,000, so 125000 appears as 12.5 with two decimals.
    return {
        {localizeText(QStringLiteral("日期")), date},
        {localizeText(QStringLiteral("涨")), formatFixed(c.inc, 2) + QStringLiteral("%")},
        {localizeText(QStringLiteral("开")), formatFixed(c.open, decimals)},
        {localizeText(QStringLiteral("高")), formatFixed(c.high, decimals)},
        {localizeText(QStringLiteral("低")), formatFixed(c.low, decimals)},
        {localizeText(QStringLiteral("收")), formatFixed(c.close, decimals)},
        {localizeText(QStringLiteral("量")), formatFixed(c.volume / 10000, 2) + localizeText(QStringLiteral("万"))},
        {localizeText(QStringLiteral("换手")), formatFixed(c.turnover, 2) + QStringLiteral("%")},
    };
}

QString crosshairDateBadgeText(qint64 timeMs)
{
    static const QString weekdays[] = {
        QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(timeMs);
    const QString date = t.toString(localizeText(QStringLiteral("yyyy年MM月dd日")));
    // Qt numbers Monday to Sunday 1 to 7; the remainder moves Sunday to 0, the table's first
    // entry.
    return date + QLatin1Char(' ') + localizeText(QStringLiteral("星期")) + localizeText(weekdays[t.date().dayOfWeek() % 7]);
}

} // namespace tavo
