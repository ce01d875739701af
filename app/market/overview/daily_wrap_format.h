#pragma once
// What the close review shows of a review, as values: the index entries with the active market
// value always among them, how the index section lays them out, the thermometer's level colour
// and the compass chips. Amounts are in 亿 as the server sends them.
#include "market/overview/daily_wrap.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QDate>
#include <QString>
#include <optional>

namespace tavo {

inline constexpr QRgb kWrapRise = 0xFFEF4444;
inline constexpr QRgb kWrapFall = 0xFF10B981;

// The review's indices in order, with 活跃市值 (0AMV, close 0, the market's total turnover)
// appended when none is the active market value.
QList<WrapIndexQuote> wrapIndexEntries(const DailyWrap& wrap);
// (code, name) per entry, canonical codes, with one 0AMV at most.
QList<QPair<QString, QString>> wrapIndexWalk(const QList<WrapIndexQuote>& entries);

struct WrapIndexGrid {
    int columns = 2;
    double aspect = 1.8;  // tile width / height
    int inGrid = 0;       // entries in the grid; the rest is the banner
    bool banner = false;  // the fifth entry stands below the grid at full width
    bool operator==(const WrapIndexGrid&) const = default;
};
WrapIndexGrid wrapIndexGrid(int width, int count);

// The thermometer's colour for a score: red from 75, orange from 60, slate from 45, cyan from
// 25, green below.
QColor thermometerLevelColor(int score);

// "主力净流向: ±x.x亿", or empty for 0.
QString netInflowChipText(double mainNetInflow);
// "放量 12.3亿 (+4.5%)" or "缩量 120.5亿 (-8.3%)", not localised.
QString turnoverChipText(double diff, double diffPct);
// The index tile's chip: the signed change for a quoted index, else "查看K线" (not localised).
QString indexChipText(const WrapIndexQuote& quote);
// The K-line base date of a review's `date`: yyyyMMdd or yyyy-MM-dd; none otherwise.
std::optional<QDate> wrapBaseDate(const QString& date);

} // namespace tavo
