/*
 * Turns a parsed review into what the screen shows, without keeping state. wrapIndexEntries and
 * wrapIndexWalk both ensure an active market value entry, so the tiles and the K-line walk agree;
 * the rest maps numbers to a layout, a colour or a chip text.
 */
#include "market/overview/daily_wrap_format.h"

#include "base/stock_code_helpers.h"
#include "text/formatters.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
const QString kAmv = QStringLiteral("0AMV");
const QString kAmvName = QStringLiteral("活跃市值");

bool isAmv(const WrapIndexQuote& q)
{
    // Compares the canonical code, so an entry whose raw code is written differently is still
    // recognised and no second one is added.
    return canonicalIndexCode(q.code, q.name) == kAmv;
}
} // namespace

QList<WrapIndexQuote> wrapIndexEntries(const DailyWrap& wrap)
{
    QList<WrapIndexQuote> out = wrap.indices;
    if (std::none_of(out.cbegin(), out.cend(), isAmv))
        out << WrapIndexQuote{kAmvName, kAmv, 0, 0, wrap.stats.totalTurnover};
    return out;
}

QList<QPair<QString, QString>> wrapIndexWalk(const QList<WrapIndexQuote>& entries)
{
    QList<QPair<QString, QString>> out;
    bool amv = false;
    for (const WrapIndexQuote& q : entries) {
        const QString code = canonicalIndexCode(q.code, q.name);
        amv = amv || code == kAmv;
        out.append({code, q.name});
    }
    // Entries from wrapIndexEntries already contain it; this covers a list from elsewhere.
    if (!amv)
        out.append({kAmv, kAmvName});
    return out;
}

WrapIndexGrid wrapIndexGrid(int width, int count)
{
    // Five entries at width 700 make one row of five. At 680 they become four columns holding four
    // entries with the fifth as banner, and at 500 two columns with the same split. Six entries at
    // 700 give four columns and no banner.
    if (width > 680 && count == 5)
        return {5, 1.55, 5, false};
    WrapIndexGrid g;
    if (width > 500) {
        g.columns = 4;
        g.aspect = 1.6;
    }
    g.banner = count == 5;
    g.inGrid = g.banner ? 4 : count;
    return g;
}

QColor thermometerLevelColor(int score)
{
    if (score >= 75)
        return QColor::fromRgba(0xFFEF4444);
    if (score >= 60)
        return QColor::fromRgba(0xFFF97316);
    if (score >= 45)
        return QColor::fromRgba(0xFF94A3B8);
    if (score >= 25)
        return QColor::fromRgba(0xFF06B6D4);
    return QColor::fromRgba(0xFF10B981);
}

QString netInflowChipText(double mainNetInflow)
{
    if (mainNetInflow == 0)
        return {};
    return QStringLiteral("主力净流向: ") + (mainNetInflow >= 0 ? QStringLiteral("+") : QString())
        + formatFixed(mainNetInflow, 1) + QStringLiteral("亿");
}

QString turnoverChipText(double diff, double diffPct)
{
    const bool up = diff >= 0;
    // No "+" before a percentage that is itself negative.
    const QString plus = up && diffPct >= 0 ? QStringLiteral("+") : QString();
    return (up ? QStringLiteral("放量 ") : QStringLiteral("缩量 ")) + formatFixed(std::fabs(diff), 1) + QStringLiteral("亿 (")
        + plus + formatFixed(diffPct, 1) + QStringLiteral("%)");
}

QString indexChipText(const WrapIndexQuote& quote)
{
    if (quote.close > 0)
        return formatPercent(quote.pctChg, 2, true);
    return QStringLiteral("查看K线");
}

std::optional<QDate> wrapBaseDate(const QString& date)
{
    // An impossible day such as 20240230 fails both formats and gives none.
    const QString t = date.trimmed();
    for (const char* format : {"yyyyMMdd", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

} // namespace tavo
