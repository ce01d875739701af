/*
 * Computes the quick ranges of a backtest and holds a chosen range within bounds. The presets
 * derive from the caller's clock value, and clamping treats each end separately.
 */
#include "backtest/backtest_date_range.h"

#include "text/localization.h"

#include <algorithm>

namespace tavo {

QDateTime backtestFirstDate()
{
    return QDateTime(QDate(2010, 1, 1), QTime(0, 0));
}

QList<DateRangePreset> dateRangePresets(const QDateTime& now)
{
    const QDateTime today(now.toLocalTime().date(), QTime(0, 0));
    constexpr qint64 kDay = 24 * 60 * 60;
    // From 10 March 2025, 365 days back is 10 March 2024.
    const auto back = [&](qint64 days) { return today.addSecs(-days * kDay); };
    return {
        {localizeText(QStringLiteral("今年以来")), {QDateTime(QDate(today.date().year(), 1, 1), QTime(0, 0)), today}},
        {localizeText(QStringLiteral("最近一年")), {back(365), today}},
        {localizeText(QStringLiteral("最近二年")), {back(730), today}},
        {localizeText(QStringLiteral("最近三年")), {back(1095), today}},
        {localizeText(QStringLiteral("最近五年")), {back(1825), today}},
    };
}

DateRange clampDateRange(const DateRange& range, const QDateTime& first, const QDateTime& last)
{
    const auto clamp = [&](const QDateTime& t) {
        // An unset end becomes the latest moment, for the start as well.
        if (!t.isValid())
            return last;
        // std::clamp requires ordered bounds; if last precedes first, valid times become first.
        return std::clamp(t, first, std::max(first, last));
    };
    return {clamp(range.start), clamp(range.end)};
}

} // namespace tavo
