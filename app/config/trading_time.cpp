/*
 * Decides whether a moment lies in the market's trading windows, testing the weekday, then the
 * holiday set held by AppConfigStore, then the time of day. The overload without arguments
 * converts the clock's time to local time; the other one takes the date and time fields as they
 * stand, so its caller must pass local time.
 */
#include "config/trading_time.h"

#include "config/app_config_store.h"
#include "platform/clock.h"

namespace tavo {

HolidaySet defaultMarketHolidays()
{
    return {QStringLiteral("01-01"), QStringLiteral("05-01"), QStringLiteral("05-02"), QStringLiteral("10-01"),
            QStringLiteral("10-02"), QStringLiteral("10-03"), QStringLiteral("10-04"), QStringLiteral("10-05")};
}

bool isMarketHoliday(const QDate& date)
{
    const HolidaySet& set = AppConfigStore::instance().holidays();
    // Zero padding is needed to match the set's texts: 1 May must read 05-01.
    const QString md = QStringLiteral("%1-%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString ymd = QStringLiteral("%1-%2").arg(date.year(), 4, 10, QLatin1Char('0')).arg(md);
    return set.contains(ymd) || set.contains(md);
}

bool isMarketHoliday(const QDateTime& date)
{
    return isMarketHoliday(date.date());
}

bool isTradingTime(const QDateTime& localNow)
{
    const QDate day = localNow.date();
    if (day.dayOfWeek() >= 6)
        return false;
    if (isMarketHoliday(day))
        return false;
    const QTime t = localNow.time();
    // 9:45 becomes 945 and 13:15 becomes 1315, which compare in time order. Seconds are dropped,
    // so 11:46:59 is still 1146 and inside the window.
    const int hhmm = t.hour() * 100 + t.minute();
    return (hhmm >= 945 && hhmm <= 1146) || (hhmm >= 1315 && hhmm <= 1516);
}

bool isTradingTime()
{
    return isTradingTime(Clock::instance().now().toLocalTime());
}

} // namespace tavo
