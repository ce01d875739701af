#pragma once
// The backtest period's quick ranges and bounds. The ranges count whole days back from today
// 00:00 (365, 730, ... × 24 hours), not calendar years, so a span over 29 February starts one
// calendar day later than the same date of the earlier year.
#include <QDateTime>
#include <QList>
#include <QString>

namespace tavo {

struct DateRange {
    QDateTime start;
    QDateTime end;
    bool operator==(const DateRange&) const = default;
};

struct DateRangePreset {
    QString label; // localised
    DateRange range;
};

// The earliest selectable moment: 1 January 2010, 00:00.
QDateTime backtestFirstDate();
// "今年以来", "最近一年", "最近二年", "最近三年", "最近五年", all ending today 00:00.
QList<DateRangePreset> dateRangePresets(const QDateTime& now);
// Both ends held within first .. last (a stored or server set-up may lie outside).
DateRange clampDateRange(const DateRange& range, const QDateTime& first, const QDateTime& last);

} // namespace tavo
