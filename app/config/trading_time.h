#pragma once
// Whether the A-share market trades now, on the device's local clock (read through the Clock seam).
#include <QDateTime>
#include <QSet>
#include <QString>

namespace tavo {

using HolidaySet = QSet<QString>;

// The built-in holidays: month-day texts that mark the same day in every year.
HolidaySet defaultMarketHolidays();

// True when the date, as "yyyy-MM-dd" or as "MM-dd", is in the holiday set in force.
bool isMarketHoliday(const QDateTime& date);
bool isMarketHoliday(const QDate& date);

// Monday to Friday, no holiday, and hh*100+mm within 945..1146 or 1315..1516 (ends included).
// The windows start 15 minutes after each half-day opens and end 16 minutes after it closes,
// so the last quotes of a session are still fetched.
bool isTradingTime();
bool isTradingTime(const QDateTime& localNow);

} // namespace tavo
